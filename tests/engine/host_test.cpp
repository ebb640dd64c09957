/*
 * Runs the engine's hosts end to end: screenshots without a window, the mapping from window points
 * to the screen, and a real SDL window on a virtual X display. Scenes are loaded through the frame
 * loop fixture, SDL events are pushed into the queue, and window.Step or RunFor turns them into
 * input, frames and pictures that the tests read back. Tests that open a window skip themselves
 * when no virtual display is available. Later tests cover partial repaints, opening ahead of time,
 * frame pacing, and waiting without running frames. Screen size, clock and engine are shared
 * global state, so the fixture resets them after each test.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "engine/core/awaitables.h"
#include "engine/core/clock.h"
#include "engine/core/input.h"
#include "engine/core/screen.h"
#include "engine/driver/automation_driver.h"
#include "engine/host/headless_host.h"
#include "engine/host/letterbox.h"
#include "engine/host/window_host.h"
#include "engine/render/cairo_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/util/json_record.h"
#include "frame_loop_test.h"
#include "support/virtual_display.h"
#include "temp_folder.h"

namespace engine::test {
namespace {

using testsupport::VirtualDisplay;

// Supplies the common test picture and restores the global screen settings. The picture is chosen
// so that a few sampled pixels tell its parts apart: opaque red, half-transparent blue and
// uncovered background.
class HostTest : public FrameLoopTest {
 protected:
  // The base class clears the engine but not the screen, and tests here change both the size and
  // the target rate. Without these lines the next test would start with the last one's values.
  void TearDown() override {
    FrameLoopTest::TearDown();
    Screen::Set(460, 959, 160);
    Screen::targetFrameRate = 60;
  }

  // A red top half, and a half-transparent blue square below it.
  static void BuildScreen(Scene& scene) {
    auto* canvas = scene.AddRoot(GameObject::Create("Canvas"));
    canvas->AddComponent<Canvas>();
    auto* top = canvas->AddChild("Top");
    // Anchored to the upper half at full width with no extra size, so it scales with the canvas.
    top->rect = RectTransform{{0, 0.5f}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
    top->AddComponent<Image>()->color = {1, 0, 0, 1};
    auto* square = canvas->AddChild("Square");
    // The offset is in canvas units with y up, so -200 puts the square's centre 200 units below
    // the middle of the screen.
    square->rect = RectTransform::Centered({100, 100}, {0, -200});
    // The group's alpha, not the image's colour, makes the square half transparent, so a later
    // change of colour keeps it at half strength.
    square->AddComponent<CanvasGroup>()->alpha = 0.5f;
    square->AddComponent<Image>()->color = {0, 0, 1, 1};
  }
  static void LoadScreen() { Load(BuildScreen); }
  // The screen of BuildScreen loaded; its square's image, for a test to change.
  static Image* LoadScreenWithSquare() {
    Image* square = nullptr;
    // The builder writes to a local through a reference. That works because Load runs a frame that
    // builds the scene before it returns.
    Load([&](Scene& scene) {
      BuildScreen(scene);
      square = scene.Find("Canvas/Square")->GetComponent<Image>();
    });
    return square;
  }
};

TEST_F(HostTest, ScreenshotCommandWritesThePngOfWhatTheWindowShows) {
  TempFolder folder;
  LoadScreen();
  AutomationDriver driver;
  // The second size is the first scaled by 1.5, which shows that the picture is drawn at the new
  // size and not just at the reference one.
  for (auto [width, height] : {std::pair{460, 959}, std::pair{690, 1438}}) {
    Screen::Set(width, height, 160);
    const std::string file = folder / ("shot-" + std::to_string(width) + ".png");
    const Json answer = driver.Execute(Json{{"cmd", "screenshot"}, {"file", file}});
    // The default of false makes an answer without an "ok" field count as a failure; the refusals
    // below default to true for the same reason.
    ASSERT_TRUE(answer.value("ok", false)) << answer.dump();
    EXPECT_EQ(answer["width"], width);
    EXPECT_EQ(answer["height"], height);

    const Bitmap png = Bitmap::Decode(file);
    ASSERT_EQ(png.width, width);
    ASSERT_EQ(png.height, height);
    EXPECT_EQ(png.pixels, HeadlessHost::Shared().Capture().pixels) << "the same pixels as the window's frame";
    // A quarter of the way down lies well inside the red top half.
    EXPECT_EQ(png.At(width / 2, height / 4), 0xFFFF0000u);
    // The square ends 250 units below the middle, about 76% of the way down, so a point at 90% is
    // covered by nothing.
    EXPECT_EQ(png.At(width / 2, height * 9 / 10), 0xFF000000u) << "uncovered is black, as on the screen";
    // Bitmap rows count downwards, so the square's centre is below the middle by 200 units scaled
    // to pixels. At height 1438 that is 719 + 299 = 1018.
    const std::uint32_t half = png.At(width / 2, height / 2 + height * 200 / 959);
    EXPECT_EQ(Bitmap::Alpha(half), 255);
    EXPECT_NEAR(Bitmap::Blue(half), 128, 1) << "half-transparent blue over black";
  }
  EXPECT_EQ(folder.Contents(), (std::vector<std::string>{"shot-460.png", "shot-690.png"})) << "no temporary left";

  // The parent of this path is the screenshot just written, a plain file, so no folder can be made
  // there.
  const Json blocked = driver.Execute(Json{{"cmd", "screenshot"}, {"file", folder / "shot-460.png/inside.png"}});
  EXPECT_FALSE(blocked.value("ok", true)) << "a file where its folder should be";
  EXPECT_FALSE(driver.Execute(Json{{"cmd", "screenshot"}}).value("ok", true)) << "no file named";
}

TEST_F(HostTest, WindowPointsMapThroughTheBarsToTheScreenAtAnySize) {
  struct Case {
    const char* name;
    Vec2 window, drawable;
    Rect screen;   // drawable pixels
    Vec2 click;    // window coordinates
    Vec2 logical;  // canvas units, y up; x < 0 when the click is on a bar
  };
  const std::vector<Case> cases = {
      {"as opened", {460, 959}, {460, 959}, {0, 0, 460, 959}, {115, 240}, {115, 719}},
      {"a pixel off the shape: no hairline bar",
       {287, 600},
       {287, 600},
       {0, 0, 287, 600},
       {143.5f, 300},
       {229.7f, 480.2f}},
      {"square: bars left and right", {1000, 1000}, {1000, 1000}, {260, 0, 480, 1000}, {500, 500}, {230, 479.5f}},
      {"top left of a square", {1000, 1000}, {1000, 1000}, {260, 0, 480, 1000}, {260, 0}, {0, 959}},
      {"on the left bar", {1000, 1000}, {1000, 1000}, {260, 0, 480, 1000}, {100, 500}, {-1, 0}},
      {"tall and thin: bars above and below",
       {300, 1200},
       {300, 1200},
       {0, 287, 300, 625},
       {150, 599.5f},
       {230, 479.5f}},
      {"below the screen", {300, 1200}, {300, 1200}, {0, 287, 300, 625}, {150, 1000}, {-1, 0}},
      {"maximised on a full HD display", {1920, 1043}, {1920, 1043}, {710, 0, 500, 1043}, {960, 521.5f}, {230, 479.5f}},
      {"high density: two pixels a point", {500, 1000}, {1000, 2000}, {20, 0, 959, 2000}, {250, 500}, {230, 479.5f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The box keeps the 460 by 959 shape in whole pixels. In a 1000 by 1000 window the width is
    // 1000 * 460 / 959, rounded to 480, which leaves a bar of 260 on each side.
    const Letterbox box = Letterbox::Fit({460, 959}, c.window, c.drawable);
    EXPECT_EQ((Rect{float(box.x), float(box.y), float(box.width), float(box.height)}), c.screen);
    // Window coordinates are first scaled to drawable pixels, then made relative to the box. In
    // the high density case the click (250, 500) becomes (500, 1000), and less the bar of 20 it is
    // (480, 1000).
    const Vec2 at = box.ToScreen(c.click);
    if (c.logical.x < 0) {
      // A click on a bar has no canvas position, so the case ends before a scene is loaded and
      // needs no reset.
      EXPECT_FALSE(box.OnScreen(at));
      continue;
    }
    ASSERT_TRUE(box.OnScreen(at));
    // The engine's screen is the box: a canvas over it has the reference size in units.
    Screen::Set(box.width, box.height, 160);
    GameObject* canvas = nullptr;
    Load([&](Scene& scene) {
      canvas = scene.AddRoot(GameObject::Create("Canvas"));
      canvas->AddComponent<Canvas>();
    });
    const Vec2 logical = Layout::ScreenToCanvas(*canvas, at);
    // The tolerance absorbs the rounding of the box to whole pixels, which shifts the canvas scale
    // slightly.
    EXPECT_NEAR(logical.x, c.logical.x, 0.6f);
    EXPECT_NEAR(logical.y, c.logical.y, 0.6f);
    // Clears the loaded scene so that the next case starts from an empty engine.
    ResetEngine();
  }
}

// Queues one SDL event. The window and key parts share storage in SDL_Event, so each is filled
// only for its own type and the rest stays zero. SDL copies the event, so the local may go out of
// scope.
void Push(Uint32 type, Uint8 windowEvent = 0, SDL_Keycode key = 0) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_WINDOWEVENT) e.window.event = windowEvent;
  if (type == SDL_KEYUP) e.key.keysym.sym = key;
  SDL_PushEvent(&e);
}

TEST_F(HostTest, WindowOpensScaledToTheDisplayRendersFramesAndCloses) {
  // Declared before the window so that it is destroyed after it; the window needs its display
  // until it is closed.
  VirtualDisplay display(800, 600);
  if (!display.Ready()) GTEST_SKIP() << "Xvfb is not installed";
  bool backSeen = false;
  std::vector<PointerSample> pointer;
  std::vector<TextEdit> edits;
  Load([&](Scene& scene) {
    BuildScreen(scene);
    auto* probe = Rec(scene.AddRoot(GameObject::Create("Probe")), "Probe");
    probe->on["Update"] = [&] {
      // Or-ing keeps the result once the key was seen, since input holds for one frame and a later
      // Update would otherwise clear it.
      backSeen = backSeen || Input::BackKeyUp();
      for (const auto& p : Input::PointerSamples()) pointer.push_back(p);
      for (const auto& e : Input::TextEdits()) edits.push_back(e);
    };
  });

  WindowHost window;
  window.Open("Orvessa test");
  ASSERT_TRUE(window.IsOpen());
  // The fixture set virtual time, so this shows that opening the window switched the clock.
  EXPECT_EQ(Time::CurrentMode(), Time::Mode::Real);
  // On a display 600 high the width should come to about 600 * 460 / 959 = 288. The looser bounds
  // leave room for rounding.
  const Vec2 size = window.WindowSize();
  EXPECT_LE(size.y, 600) << "fits the display";
  EXPECT_GT(size.y, 590) << "as large as fits";
  EXPECT_NEAR(size.x / size.y, 460.0 / 959.0, 0.005) << "portrait, proportions kept";

  // Each step runs the engine, but only the first has a changed picture to send, so five steps
  // give one frame shown.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(window.Step());
  EXPECT_EQ(window.FramesShown(), 1) << "a screen that does not change is shown once";
  EXPECT_EQ(Screen::width(), static_cast<int>(window.PixelSize().x)) << "the engine draws at the window's pixels";
  EXPECT_EQ(Screen::height(), static_cast<int>(window.PixelSize().y));

  journal.clear();
  Push(SDL_KEYUP, 0, SDLK_ESCAPE);
  // Focus loss is queued before minimising, and the journal must show the callbacks in that same
  // order. Restoring below goes the other way: pause ends first, then focus returns.
  Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
  Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED);
  // The step is still handled while minimised: the probe's Update sees the key and the callbacks
  // run, though nothing is drawn.
  ASSERT_TRUE(window.Step());
  EXPECT_TRUE(backSeen) << "Escape is the back key";
  EXPECT_EQ(Only(journal, {"OnApplicationPause(true)", "OnApplicationFocus(false)"}),
            (Journal{"OnApplicationFocus(false) Probe", "OnApplicationPause(true) Probe"}));
  EXPECT_EQ(window.FramesShown(), 1) << "nothing is drawn while minimised";

  journal.clear();
  Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED);
  Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
  ASSERT_TRUE(window.Step());
  EXPECT_EQ(Only(journal, {"OnApplicationPause(false)", "OnApplicationFocus(true)"}),
            (Journal{"OnApplicationPause(false) Probe", "OnApplicationFocus(true) Probe"}));
  EXPECT_EQ(window.FramesShown(), 2) << "shown again on restoring";

  // The mouse is the touch: a left-button drag, in the window's pixels.
  auto mouse = [](Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    // Motion and button events use different members of the event union, so the coordinates must
    // go in the one that matches the type.
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.button = button;
      e.button.x = x;
      e.button.y = y;
    }
    SDL_PushEvent(&e);
  };
  // No button is down yet, so this motion is hover and must give no sample. The right-button press
  // below must not disturb the left-button drag either.
  mouse(SDL_MOUSEMOTION, 10, 10);
  mouse(SDL_MOUSEBUTTONDOWN, 100, 200);
  mouse(SDL_MOUSEMOTION, 120, 260);
  mouse(SDL_MOUSEBUTTONDOWN, 50, 50, SDL_BUTTON_RIGHT);
  mouse(SDL_MOUSEBUTTONUP, 130, 280);
  ASSERT_TRUE(window.Step());
  // Five events went in, and the hover and the right button drop out, leaving down, move and up in
  // the order they were pushed.
  ASSERT_EQ(pointer.size(), 3u) << "hover and other buttons are not touches";
  EXPECT_EQ(pointer[0].phase, PointerSample::Phase::Down);
  EXPECT_EQ(pointer[0].position, (Vec2{100, 200}));
  EXPECT_EQ(pointer[1].phase, PointerSample::Phase::Move);
  EXPECT_EQ(pointer[2].phase, PointerSample::Phase::Up);
  EXPECT_EQ(pointer[2].position, (Vec2{130, 280}));

  // Typing reaches the input layer, and the system's text input follows a focused field.
  EXPECT_FALSE(SDL_IsTextInputActive());
  // The wish alone changes nothing in SDL; the next step passes it on, which is why the active
  // state is checked only after stepping.
  Input::SetWantsTextInput(true);
  SDL_Event typed{};
  typed.type = SDL_TEXTINPUT;
  // The event holds its text in a fixed array, so it is copied in with a bound. This word is 12
  // bytes in UTF-8, which tests that multi-byte text arrives intact.
  std::snprintf(typed.text.text, sizeof typed.text.text, "%s", "Привет");
  SDL_PushEvent(&typed);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_BACKSPACE;
  SDL_PushEvent(&key);
  key.key.keysym.sym = SDLK_RETURN;
  SDL_PushEvent(&key);
  ASSERT_TRUE(window.Step());
  EXPECT_TRUE(SDL_IsTextInputActive());
  // Text and keys arrive by different SDL event types but must land in one list, in the order they
  // were typed.
  ASSERT_EQ(edits.size(), 3u);
  EXPECT_EQ(edits[0].text, "Привет");
  EXPECT_EQ(edits[1].kind, TextEdit::Kind::Backspace);
  EXPECT_EQ(edits[2].kind, TextEdit::Kind::Enter);
  Input::SetWantsTextInput(false);
  ASSERT_TRUE(window.Step());
  EXPECT_FALSE(SDL_IsTextInputActive());

  // A step that returns false means quitting was asked for; the window itself stays open until
  // Close.
  Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_CLOSE);
  EXPECT_FALSE(window.Step()) << "closing the window quits";
  EXPECT_TRUE(Engine::Instance().QuitRequested());
  window.Close();
  EXPECT_FALSE(window.IsOpen());
}

TEST_F(HostTest, ResizedWindowKeepsThePortraitScreenCentredAtItsOwnPixels) {
  VirtualDisplay display(1280, 1024);
  if (!display.Ready()) GTEST_SKIP() << "Xvfb is not installed";
  std::vector<PointerSample> pointer;
  std::vector<ScrollSample> wheel;
  Load([&](Scene& scene) {
    BuildScreen(scene);
    auto* probe = Rec(scene.AddRoot(GameObject::Create("Probe")), "Probe");
    probe->on["Update"] = [&] {
      for (const auto& p : Input::PointerSamples()) pointer.push_back(p);
      for (const auto& w : Input::ScrollSamples()) wheel.push_back(w);
    };
  });
  WindowHost window;
  window.Open("Orvessa test");
  window.Resize(1000, 800);
  ASSERT_TRUE(window.Step());
  EXPECT_EQ(window.PixelSize(), (Vec2{1000, 800}));
  // At height 800 the width is 800 * 460 / 959, rounded to 384, and the rest splits into two bars
  // of (1000 - 384) / 2 = 308.
  EXPECT_EQ(window.ScreenArea(), (Rect{308, 0, 384, 800})) << "portrait, centred between bars";
  EXPECT_EQ(Screen::width(), 384) << "drawn at the pixels it is shown at";
  EXPECT_EQ(Screen::height(), 800);

  SDL_Event e{};
  // Starts from a zeroed event each time so that nothing from the previous one remains in the
  // shared variable.
  auto button = [&e](Uint32 type, int x, int y) {
    e = SDL_Event{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  };
  button(SDL_MOUSEBUTTONDOWN, 100, 400);  // on the left bar
  button(SDL_MOUSEBUTTONUP, 100, 400);
  // The press is inside the screen, 318 - 308 = 10 pixels from its left edge. Its release at 700
  // is beyond the right edge at 692 but must still arrive, or the drag would never end.
  button(SDL_MOUSEBUTTONDOWN, 318, 20);
  button(SDL_MOUSEBUTTONUP, 700, 30);
  e = SDL_Event{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = -1;
  e.wheel.preciseY = -0.25f;  // a touchpad's fraction of a notch
  e.wheel.preciseX = 0.5f;
  e.wheel.mouseX = 500;
  e.wheel.mouseY = 400;
  SDL_PushEvent(&e);
  // Everything but the pointer's x stays as in the event before, so only its place over the bar
  // can explain why it is dropped.
  e.wheel.mouseX = 900;  // over the right bar
  SDL_PushEvent(&e);
  ASSERT_TRUE(window.Step());
  ASSERT_EQ(pointer.size(), 2u) << "a press on a bar is no touch";
  EXPECT_EQ(pointer[0].position, (Vec2{10, 20}));
  EXPECT_EQ(pointer[1].position, (Vec2{392, 30})) << "a drag may leave the screen";
  ASSERT_EQ(wheel.size(), 1u);
  // The position is relative to the screen area, 500 - 308 = 192, just as for touches.
  EXPECT_EQ(wheel[0].position, (Vec2{192, 400}));
  EXPECT_EQ(wheel[0].delta, (Vec2{0.5f, -0.25f})) << "the precise delta";

  // Wide and low, as when maximised on a landscape display.
  window.Resize(1280, 700);
  ASSERT_TRUE(window.Step());
  // The same rule at height 700: the width is 336, and each bar is (1280 - 336) / 2 = 472.
  EXPECT_EQ(window.ScreenArea(), (Rect{472, 0, 336, 700}));
  EXPECT_EQ(Screen::height(), 700);
  window.Close();
}

// Keeps a copy of each frame it draws, to compare with what the window shows.
class KeepingRenderer : public Renderer {
 public:
  // Returns the copy, whose pixels equal the inner renderer's, so the window and the test look at
  // the same frame.
  const Bitmap& Render() override {
    last = inner.Render();
    return last;
  }
  // Passed straight through so that the window still learns which parts changed; without it
  // partial repaints would not be tested.
  const std::vector<Rect>& Damage() const override { return inner.Damage(); }
  void SetIncremental(bool incremental) override { inner.SetIncremental(incremental); }
  CairoRenderer inner;
  Bitmap last;
};

// A window drawing with a KeepingRenderer, which it owns.
WindowHost WindowKeepingFrames(KeepingRenderer*& renderer) {
  auto owned = std::make_unique<KeepingRenderer>();
  // Taken before ownership moves away. The pointer stays good only as long as the window keeps the
  // renderer.
  renderer = owned.get();
  return WindowHost(std::move(owned));
}

// Pixels of the window that differ from the last frame drawn over black, in the screen's area, with
// black bars beside it; -1 when the window's picture is not of its pixel size.
int MismatchesWithTheLastFrame(const WindowHost& window, const Bitmap& last) {
  const Bitmap shown = window.Shown();
  const Rect area = window.ScreenArea();
  // A size mismatch returns -1, which no count of pixels can equal, so a comparison with 0 fails
  // and the message tells the two cases apart.
  if (Vec2{float(shown.width), float(shown.height)} != window.PixelSize()) return -1;
  int wrong = 0;
  for (int y = 0; y < shown.height; ++y) {
    for (int x = 0; x < shown.width; ++x) {
      // Converts a window pixel to the frame's own coordinates; negative or too large values fall
      // on a bar.
      const int sx = x - int(area.x), sy = y - int(area.y);
      const bool inside = sx >= 0 && sy >= 0 && sx < last.width && sy < last.height;
      // For premultiplied pixels, keeping the colour bits and forcing full alpha is the same as
      // drawing over black: 0x80000080 becomes 0xFF000080.
      const std::uint32_t expected = inside ? 0xFF000000u | (last.At(sx, sy) & 0xFFFFFFu) : 0xFF000000u;
      wrong += shown.At(x, y) != expected ? 1 : 0;
    }
  }
  return wrong;
}

TEST_F(HostTest, TheWindowShowsEachFrameBetweenBlackBarsAlsoWhenOnlyAPartChanged) {
  VirtualDisplay display(1280, 1024);
  if (!display.Ready()) GTEST_SKIP() << "Xvfb is not installed";
  Image* square = LoadScreenWithSquare();
  KeepingRenderer* renderer = nullptr;
  WindowHost window = WindowKeepingFrames(renderer);
  window.Open("Orvessa test");
  window.Resize(1000, 800);
  // The lambda reads the renderer's last frame at each call, so it compares with the newest one.
  auto mismatches = [&] { return MismatchesWithTheLastFrame(window, renderer->last); };
  ASSERT_TRUE(window.Step());
  EXPECT_EQ(mismatches(), 0) << "the first frame";
  // x = 500 is inside the screen area from 308 to 692, in its red top half, so the picture is not
  // just black matching black.
  EXPECT_EQ(window.Shown().At(500, 100), 0xFFFF0000u);

  square->color = {0, 1, 0, 1};
  ASSERT_TRUE(window.Step());
  const long shown = window.FramesShown();
  ASSERT_EQ(renderer->Damage().size(), 1u) << "only the square changed";
  // The square is 100 units wide, about 83 pixels at this size, while a full repaint would report
  // the whole 384.
  EXPECT_LT(renderer->Damage()[0].width, 200);
  EXPECT_EQ(mismatches(), 0) << "the square repainted alone";
  ASSERT_TRUE(window.Step());
  // The count taken after the recolouring is the baseline, so the test does not depend on how many
  // frames came before.
  EXPECT_EQ(window.FramesShown(), shown) << "nothing changed, nothing sent";

  window.Resize(1280, 700);
  ASSERT_TRUE(window.Step());
  EXPECT_EQ(mismatches(), 0) << "shown whole again at the new size";
  // This point belonged to a bar before the resize too, and x = 100 is still left of the screen,
  // which now begins at 472.
  EXPECT_EQ(window.Shown().At(100, 350), 0xFF000000u) << "the new bars are black";
  window.Close();
}

// The display opens on its thread while frames run unseen: the frame drawn meanwhile is shown
// whole on opening, with what changed after it; opened ahead but never shown, SDL is left as it was.
TEST_F(HostTest, AWindowOpenedAheadShowsWholeTheFrameDrawnWhileItOpened) {
  VirtualDisplay display(1280, 1024);
  if (!display.Ready()) GTEST_SKIP() << "Xvfb is not installed";
  {
    // The inner block destroys this host without ever calling Open, so its destructor has to
    // finish the opening and shut SDL's video down.
    WindowHost unused;
    unused.OpenAhead("Orvessa test");
  }
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "never shown: the display is closed again";

  Image* square = LoadScreenWithSquare();
  KeepingRenderer* renderer = nullptr;
  WindowHost window = WindowKeepingFrames(renderer);
  window.OpenAhead("Orvessa test");
  Engine::Instance().Frame();
  // Draws the frame with the blue square before the window is ready. The recolouring that follows
  // is a later, partial change, and the first picture shown must contain both.
  window.DrawAhead();
  square->color = {0, 1, 0, 1};
  Engine::Instance().Frame();
  window.Open("Orvessa test");
  ASSERT_TRUE(window.Step());
  EXPECT_EQ(window.FramesShown(), 1);
  const Bitmap shown = window.Shown();
  const Rect area = window.ScreenArea();
  ASSERT_EQ(renderer->last.width, int(area.width));
  const int wrong = MismatchesWithTheLastFrame(window, renderer->last);
  EXPECT_EQ(wrong, 0) << "the whole frame, bars included";
  // The square's centre in window pixels: the middle of the screen area, plus 200 units scaled by
  // its height over 959.
  const std::uint32_t centre =
      shown.At(int(area.x + area.width / 2), int(area.y + area.height / 2 + 200 * area.height / 959));
  // Shifting by 8 picks out green. Green at half strength over black is about 0x80, while the old
  // blue square has none, so 0x40 separates the two.
  EXPECT_GT((centre >> 8) & 0xFF, 0x40u) << "the square's change after the drawing ahead is shown";
  window.Close();
}

TEST_F(HostTest, WindowRunKeepsTheTargetFrameRate) {
  VirtualDisplay display(1280, 1024);
  if (!display.Ready()) GTEST_SKIP() << "Xvfb is not installed";
  Load([&](Scene& scene) {
    auto* probe = Rec(scene.AddRoot(GameObject::Create("Probe")), "Probe");
    probe->on["Update"] = [] {
      // Quitting ends Run, which hands back the code given here, 3.
      if (Time::frameCount() >= 16) Engine::Instance().Quit(3);
    };
  });
  WindowHost window;
  window.Open("Orvessa test");
  EXPECT_EQ(window.WindowSize().y, 959) << "full size where it fits";
  // This global setting is put back by the fixture's TearDown.
  Screen::targetFrameRate = 30;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(window.Run(), 3);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // About fifteen frames at 30 per second.
  EXPECT_GT(seconds, 0.4);
  // Load already ran a frame, so about 15 remain, or 0.5 seconds at 30 per second. The lower bound
  // catches a loop that does not wait, and the upper one leaves room for a slow machine.
  EXPECT_LT(seconds, 2.0);
  EXPECT_EQ(Time::frameCount(), 16) << "a component stepping every frame keeps the loop at the rate";
  EXPECT_EQ(window.FramesShown(), 1) << "the screen never changed: shown once";
}

// Stands in for a screen element that changes once, some time after the page opened.
Routine RecolourAfter(double seconds, Image* image) {
  // The image is held by plain pointer across the wait, so it must still exist when the routine
  // resumes.
  co_await WaitSeconds(seconds);
  image->color = {0, 1, 0, 1};
}

TEST_F(HostTest, FrameWorkTellsWhenTheLoopMayWaitAndUntilWhen) {
  Recorder* stepper = nullptr;
  GameObject* holder = nullptr;
  Load([&](Scene& scene) {
    BuildScreen(scene);
    holder = scene.AddRoot(GameObject::Create("Holder"));
    holder->AddComponent<Image>();
    stepper = Rec(scene.AddRoot(GameObject::Create("Stepper")), "Stepper");
  });
  auto& engine = Engine::Instance();
  // Lets the new scene start and settle before its work is judged.
  Frames(2);
  EXPECT_TRUE(engine.HasFrameWork()) << "a component with an Update";
  // The stepper holds the only Update in this scene, so switching its object off leaves the loop
  // with nothing that needs frames.
  stepper->gameObject()->SetActive(false);
  Frames(2);
  EXPECT_FALSE(engine.HasFrameWork()) << "a still screen";
  EXPECT_EQ(engine.NextTimedWake(), std::numeric_limits<double>::infinity());
  auto* image = holder->GetComponent<Image>();
  image->StartRoutine(RecolourAfter(2, image));
  Frames(1);
  EXPECT_FALSE(engine.HasFrameWork()) << "a timed wait needs no frames until it ends";
  // The wait was counted from the time before the last frame, and that frame moved the clock on by
  // VirtualFrame, so the step is taken off again. Virtual time makes the sum exact up to rounding.
  EXPECT_NEAR(engine.NextTimedWake(), Time::time() + 2 - Time::VirtualFrame, 1e-6);
}

// Polls for the back key every frame, as a screen's faders do; at rest until the key comes.
class BackKeyPoller : public Component {
 public:
  int backKeys = 0;
  // Counts Update calls, so a test can tell how many frames the window really ran.
  long frames = 0;

 protected:
  void Update() override {
    ++frames;
    if (Input::BackKeyUp()) ++backKeys;
  }
  // Tells the loop that this Update alone is no reason to keep running frames; it still runs
  // whenever a frame does.
  bool AtRest() const override { return true; }
};

TEST_F(HostTest, WindowWaitsWhenOnlyComponentsAtRestPollAndTheScreenIsStill) {
  VirtualDisplay display(1280, 1024);
  if (!display.Ready()) GTEST_SKIP() << "Xvfb is not installed";
  BackKeyPoller* poller = nullptr;
  Load([&](Scene& scene) {
    BuildScreen(scene);
    poller = scene.AddRoot(GameObject::Create("Poller"))->AddComponent<BackKeyPoller>();
  });
  // HasFrameWork counts every listed Update, even one at rest, so the window must look further
  // than this answer before it decides to wait.
  EXPECT_TRUE(Engine::Instance().HasFrameWork()) << "listed for Update";
  WindowHost window;
  window.Open("Orvessa test");
  ASSERT_TRUE(window.RunFor(1.0));
  // One second at the target of 60 would be about 60 frames. The limit of 12 allows for a few
  // while the window settles.
  EXPECT_LT(poller->frames, 12) << "not sixty frames for a poller at rest";
  EXPECT_GE(window.IdleWaits(), 1);

  // The back key wakes the window, and the poller sees it.
  SDL_Event press{};
  press.type = SDL_KEYDOWN;
  press.key.keysym.sym = SDLK_ESCAPE;
  SDL_PushEvent(&press);
  // The back key counts on release, so both halves of the key stroke are sent and the poller must
  // count it exactly once.
  SDL_Event release = press;
  release.type = SDL_KEYUP;
  SDL_PushEvent(&release);
  ASSERT_TRUE(window.RunFor(0.3));
  EXPECT_EQ(poller->backKeys, 1);
  window.Close();
}

TEST_F(HostTest, WindowWaitsWithNothingToRunAndWakesForATimerAndForInput) {
  VirtualDisplay display(1280, 1024);
  if (!display.Ready()) GTEST_SKIP() << "Xvfb is not installed";
  Image* square = LoadScreenWithSquare();
  WindowHost window;
  window.Open("Orvessa test");
  // Started after Open, when the clock is already real, so the 0.3 seconds fall within the one
  // second run below.
  square->StartRoutine(RecolourAfter(0.3, square));
  const long framesBefore = Time::frameCount();
  ASSERT_TRUE(window.RunFor(1.0));
  // A frame to start, one or two more while the window settles, one when the timer ends: not sixty.
  EXPECT_LT(Time::frameCount() - framesBefore, 12);
  EXPECT_GE(window.IdleWaits(), 1) << "waited instead of running frames";
  EXPECT_EQ(square->color, (Color{0, 1, 0, 1})) << "the timer woke the loop";
  EXPECT_GE(window.FramesShown(), 2) << "the first frame and the recoloured one";
  const long shown = window.FramesShown();

  // Input wakes it at once: a press on the bars reaches no element but runs a frame.
  const long framesBeforeInput = Time::frameCount();
  SDL_Event press{};
  press.type = SDL_KEYDOWN;
  // One key-down that changes nothing on the screen is enough to run a frame, which separates
  // waking from drawing.
  press.key.keysym.sym = SDLK_a;
  SDL_PushEvent(&press);
  ASSERT_TRUE(window.RunFor(0.3));
  EXPECT_GE(Time::frameCount() - framesBeforeInput, 1);
  EXPECT_LT(Time::frameCount() - framesBeforeInput, 8);
  EXPECT_EQ(window.FramesShown(), shown) << "nothing changed on the screen";
  window.Close();
}

}  // namespace
}  // namespace engine::test
