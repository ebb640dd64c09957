// One rendered frame at 460 x 959 on one core, as the window draws it: a
// screen like the main scene, drawn whole and unchanged (repainting nothing),
// and a listening screen of 200 glowing sprites.
// "budget" is the frame's share of 16.7 ms (60 frames per second); the target
// is under 0.25.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/render/cairo_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world/camera.h"
#include "engine/world/glow_settings.h"
#include "engine/world/sprite_renderer.h"

namespace {

using namespace engine;

// Measures what the renderer alone needs for one frame of a fixed scene. A builder function fills
// the scene, and RunFrames loads it, renders once to warm up, then times repeated renders and
// turns the mean into the budget counter. The scene logic does not run inside the timed loop, so
// the scene stays the same from one render to the next. Pictures and sprite positions come from
// fixed formulas, which keeps the work equal between runs. Each run ends by resetting the engine,
// since all of them load their scene under the same name.
constexpr double FrameBudgetSeconds = 1.0 / 60;

// Pictures like the application's: a full-screen background photo and a small icon.
struct Pictures {
  std::string background;
  std::string icon;
};

// The files are drawn and written on the first call only; later calls return the same paths. That
// first call comes while a scene is being built, before the timed loop.
const Pictures& MakePictures() {
  static const Pictures pictures = [] {
    const auto folder = std::filesystem::temp_directory_path() / "orvessa-render-bench";
    std::filesystem::create_directories(folder);
    Pictures p{(folder / "background.png").string(), (folder / "icon.png").string()};
    Bitmap sky(1080, 1920);
    for (int y = 0; y < sky.height; ++y) {
      for (int x = 0; x < sky.width; ++x) {
        // Integer steps from (11, 16, 38) in the top row to (35, 22, 65) in the last: for red, 25
        // * 1919 / 1920 gives 24.
        const std::uint32_t r = 11 + 25 * y / sky.height, g = 16 + 7 * y / sky.height, b = 38 + 28 * y / sky.height;
        // Scatters about one bright pixel in 1543, some 1,340 over the picture, in the same places
        // every run. The largest sum is about 210 million, well within an int.
        const std::uint32_t star = ((x * 7919 + y * 104729) % 1543 == 0) ? 180 : 0;
        // Packed as alpha, red, green, blue from the highest byte down. The brightest channel
        // reaches 65 + 180 = 245, so the limit of 255 matters only if the constants grow; a larger
        // value would spill into the next channel.
        sky.pixels[std::size_t(y) * sky.width + x] =
            0xFF000000u | (std::min(255u, r + star) << 16) | (std::min(255u, g + star) << 8) | std::min(255u, b + star);
      }
    }
    sky.WritePng(p.background);
    Bitmap icon(96, 96);
    for (int y = 0; y < 96; ++y) {
      for (int x = 0; x < 96; ++x) {
        // 47.5 is the middle of the pixel indices 0 to 95, so the disc is symmetric.
        const double d = std::hypot(x - 47.5, y - 47.5);
        // Opaque up to a radius of 40, then fading to nothing at 44: a distance of 42 gives 255 *
        // 2 / 4, cut to 127.
        const std::uint32_t a = d < 40 ? 255 : d < 44 ? std::uint32_t(255 * (44 - d) / 4) : 0;
        // The colour channels equal the alpha, which is white in premultiplied form.
        icon.pixels[std::size_t(y) * 96 + x] = (a << 24) | (a << 16) | (a << 8) | a;
      }
    }
    icon.WritePng(p.icon);
    return p;
  }();
  return pictures;
}

GameObject* AddElement(GameObject& parent, const std::string& name, RectTransform rect) {
  auto* o = parent.AddChild(name);
  o->rect = rect;
  return o;
}

Image* AddImage(GameObject& parent, RectTransform rect, Color color, float corner = 0, const std::string& source = "") {
  auto* image = AddElement(parent, "Image", rect)->AddComponent<Image>();
  image->color = color;
  image->cornerRadius = corner;
  image->source = source;
  return image;
}

Text* AddText(GameObject& parent, RectTransform rect, const std::string& text, float size, Color color,
              TextAlignment alignment = TextAlignment::Left) {
  auto* t = AddElement(parent, "Text", rect)->AddComponent<Text>(text);
  t->fontSize = size;
  t->color = color;
  t->alignment = alignment;
  return t;
}

// Both anchors and the pivot sit at the parent's bottom left corner, so a child's position counts
// from its own parent and moves with it. Box(24, 640, 412, 190) spans (24, 640) to (436, 830).
RectTransform Box(float x, float y, float w, float h) {
  // Canvas units from the bottom left.
  RectTransform r{{0, 0}, {0, 0}, {0, 0}, {x, y}, {x + w, y + h}};
  return r;
}

// The alpha of 235 leaves the cards slightly see-through, so they have to be blended with the
// background.
const Color Surface = Color::Rgb(28, 33, 68, 235);
const Color Accent = Color::Rgb(247, 196, 104);
const Color TextPrimary = Color::Rgb(240, 238, 250);
const Color TextSecondary = Color::Rgb(174, 176, 210);

// A main page: background, a header, a hero card with a progress ring, a
// two-column grid of category cards, and the bottom menu of five pages.
void BuildMainScreen(Scene& scene) {
  const Pictures& pictures = MakePictures();
  auto* cameraObject = scene.AddRoot(GameObject::Create("Camera"));
  cameraObject->AddComponent<Camera>()->backgroundColor = Color::Rgb(11, 16, 38);
  cameraObject->AddComponent<GlowSettings>();

  auto* canvasObject = scene.AddRoot(GameObject::Create("Canvas"));
  canvasObject->AddComponent<Canvas>();
  GameObject& canvas = *canvasObject;
  AddImage(canvas, RectTransform::Stretch(), {1, 1, 1, 1}, 0, pictures.background);         // 1
  AddText(canvas, Box(24, 880, 300, 40), "Good evening", 30, TextPrimary);                  // text 1
  AddText(canvas, Box(24, 850, 360, 28), "Take a minute for yourself", 17, TextSecondary);  // text 2
  AddImage(canvas, Box(392, 874, 44, 44), TextPrimary, 0, pictures.icon);                   // 2

  auto* hero = AddElement(canvas, "Hero", Box(24, 640, 412, 190));
  AddImage(*hero, RectTransform::Stretch(), Surface, 18);                         // 3
  AddText(*hero, Box(20, 120, 250, 50), "Calm and confidence", 24, TextPrimary);  // text 3
  AddText(*hero, Box(20, 60, 250, 60), "Today: 12 of 30 phrases. Keep going, you are doing well.", 15,
          TextSecondary);                                                      // text 4
  // A corner radius of half the side turns the square into a circle. The ring is made of three
  // such discs: this faint track, the partly filled accent disc, and a smaller one set in by 10
  // units that leaves a band 10 units wide.
  AddImage(*hero, Box(290, 45, 100, 100), Color::Rgb(255, 255, 255, 40), 50);  // 4
  auto* ring = AddImage(*hero, Box(290, 45, 100, 100), Accent, 50);            // 5
  ring->filled = true;
  ring->fillMethod = FillMethod::Radial360;
  // Matches the texts: 12 of 30 phrases is 40%.
  ring->fillAmount = 0.4f;
  AddImage(*hero, Box(300, 55, 80, 80), Surface, 40);                              // 6
  AddText(*hero, Box(300, 55, 80, 80), "40%", 20, Accent, TextAlignment::Center);  // text 5
  auto* play = AddElement(*hero, "Play", Box(20, 14, 140, 40));
  AddImage(*play, RectTransform::Stretch(), Accent, 20);                                                  // 7
  AddText(*play, RectTransform::Stretch(), "Listen", 17, Color::Rgb(30, 22, 40), TextAlignment::Center);  // text 6

  const char* names[] = {"Self-love", "Sleep", "Success", "Health", "Gratitude", "Courage"};
  for (int i = 0; i < 6; ++i) {
    // The remainder picks the column and the whole quotient the row: i = 3 gives x = 236 and y =
    // 280. The last row starts at y = 130, clear of the menu, which ends at 86.
    const float x = 24 + (i % 2) * 212;
    const float y = 430 - (i / 2) * 150;
    auto* card = AddElement(canvas, "Card", Box(x, y, 200, 136));
    card->AddComponent<CanvasGroup>()->alpha = 0.95f;
    AddImage(*card, RectTransform::Stretch(), Surface, 18);                                            // 8..13
    AddImage(*card, Box(14, 78, 44, 44), Accent, 0, pictures.icon);                                    // 14..19
    AddText(*card, Box(14, 40, 172, 30), names[i], 19, TextPrimary);                                   // text 7..12
    AddText(*card, Box(14, 14, 172, 24), std::to_string(20 + i * 5) + " phrases", 14, TextSecondary);  // text 13..18
  }

  auto* menu = AddElement(canvas, "Menu", Box(0, 0, 460, 86));
  AddImage(*menu, RectTransform::Stretch(), Color::Rgb(16, 20, 46, 245), 0);  // 20
  AddImage(*menu, Box(0, 85, 460, 1), Color::Rgb(255, 255, 255, 30));         // 21
  const char* pages[] = {"Home", "Music", "Favourites", "Articles", "Profile"};
  for (int i = 0; i < 5; ++i) {
    // Five items of 92 units fill the width of 460 exactly.
    auto* item = AddElement(*menu, "Item", Box(float(i) * 92, 0, 92, 86));
    AddImage(*item, Box(32, 38, 28, 28), i == 0 ? Accent : TextSecondary, 0, pictures.icon);                   // 22..26
    AddText(*item, Box(0, 10, 92, 22), pages[i], 12, i == 0 ? Accent : TextSecondary, TextAlignment::Center);  // 19..23
  }
  // Centred over the first item: 38 + 16 / 2 = 46, half of 92.
  AddImage(*menu, Box(38, 80, 16, 3), Accent, 1.5f);  // 27
  auto* side = AddElement(canvas, "SideMenuButton", Box(24, 792, 36, 36));
  for (int i = 0; i < 3; ++i) AddImage(*side, Box(6, 10 + i * 8.0f, 24, 3), TextPrimary, 1.5f);  // 28..30
}

// The listening screen's world: 200 glowing dots of several sizes over the sky.
void BuildGlowingSprites(Scene& scene) {
  auto* cameraObject = scene.AddRoot(GameObject::Create("Camera"));
  cameraObject->AddComponent<Camera>()->backgroundColor = Color::Rgb(11, 16, 38);
  cameraObject->AddComponent<GlowSettings>();
  // A fixed seed, so every run draws the same field.
  std::uint32_t rng = 12345;
  auto next = [&rng] {
    // Unsigned arithmetic wraps at 32 bits by definition, which the generator relies on. Dropping
    // the low 8 bits leaves 24, which a float holds exactly, so the result is at least 0 and below
    // 1.
    rng = rng * 1664525u + 1013904223u;
    return float(rng >> 8) / float(1u << 24);
  };
  for (int i = 0; i < 200; ++i) {
    auto* o = scene.AddRoot(GameObject::Create("Point"));
    // Spreads the points over -2.3 to 2.3 across and -4.8 to 4.8 up. The order of the next() calls
    // is part of the layout: an added or moved call shifts every value after it.
    o->transform.position = {next() * 4.6f - 2.3f, next() * 9.6f - 4.8f, 0};
    auto* sprite = o->AddComponent<SpriteRenderer>();
    const float size = 0.15f + next() * 0.45f;
    sprite->size = {size, size};
    sprite->color = i % 3 == 0 ? Accent : Color::Rgb(160, 190, 255);
    sprite->additive = true;
  }
}

// Whole frames, as when everything changed; or, repainting, the same frame
// again: what a frame costs the renderer when nothing on the screen changed.
void RunFrames(benchmark::State& state, const SceneManager::Builder& build, bool whole = true) {
  Time::SetMode(Time::Mode::Virtual);
  Screen::Set(460, 959, 160);
  SceneManager::Register("Bench", build);
  SceneManager::LoadSceneAsync("Bench");
  // The load is asynchronous, so one frame runs here to let the scene be built before the renderer
  // draws it.
  Engine::Instance().Frame();
  CairoRenderer renderer;
  renderer.SetIncremental(!whole);
  // The first frame decodes pictures and lays out texts; every later one is the steady state.
  renderer.Render();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const Bitmap& frame = renderer.Render();
    benchmark::DoNotOptimize(frame.pixels.data());
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Mean wall time of a frame over the budget: 3 ms gives 0.18. The lower limit of 1 prevents a
  // division by zero when no iteration ran.
  state.counters["budget"] =
      seconds / double(std::max<benchmark::IterationCount>(state.iterations(), 1)) / FrameBudgetSeconds;
  Engine::Instance().Reset();
}

void BM_MainSceneFrame(benchmark::State& state) { RunFrames(state, BuildMainScreen); }
void BM_MainSceneUnchangedFrame(benchmark::State& state) { RunFrames(state, BuildMainScreen, false); }
void BM_GlowingSpritesFrame(benchmark::State& state) { RunFrames(state, BuildGlowingSprites); }

// Real time makes the reported figure wall time, the same measure the budget counter uses.
BENCHMARK(BM_MainSceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MainSceneUnchangedFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GlowingSpritesFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
