/*
 * Picks a sky by the local hour and builds it as a child object. Start turns the hour into a set,
 * the set into its list of templates, and instantiates a random entry of that list. Each template
 * runs a drawing function that layers simple shapes from back to front: bands of sky, then the
 * moon or sun, then the hills. Create makes the frame that crops the shapes and fills the three
 * sets, which must be in place before Start runs.
 */
#include "app/pages/main_image.h"

#include <ctime>
#include <random>

#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/core/clock.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"

namespace app {
namespace {

// Hour from 0 to 23 in the device's time zone, read from the engine's clock rather than straight
// from the system's.
int LocalHour() {
  const std::time_t now = std::chrono::system_clock::to_time_t(engine::WallClock::Now());
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_hour;
}

// A sky of horizontal bands from the top colour down to the bottom colour.
engine::GameObject* Sky(engine::GameObject* root, engine::Color top, engine::Color bottom) {
  auto* sky = root->AddChild("Sky");
  sky->rect = engine::RectTransform::Stretch();
  // Thin enough that the steps of the gradient do not show.
  constexpr int Bands = 33;
  for (int i = 0; i < Bands; ++i) {
    // Dividing by Bands - 1 makes t run from exactly 0 to exactly 1, so the first band has the
    // pure top colour and the last the pure bottom one; band 16 lies halfway at 0.5. Bands must
    // therefore stay above 1.
    const float t = static_cast<float>(i) / (Bands - 1);
    const engine::Color c{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                          top.b + (bottom.b - top.b) * t, 1};
    // Anchors count from the bottom while the bands count from the top, hence the subtraction:
    // band 0 covers 32/33 to 1. The lower edge of a band is the same expression as the upper edge
    // of the next, so no gap opens between them.
    const float from = 1 - static_cast<float>(i + 1) / Bands;
    const float to = 1 - static_cast<float>(i) / Bands;
    PanelFrame::AddImage(sky, "Band", {{0, from}, {1, to}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, c)->raycastTarget = false;
  }
  return sky;
}

// Two large discs of which only the caps matter: their tops reach y = -230 + 160 = -70 and -290 +
// 210 = -80. The skies call this last, so the hills cover whatever hangs low behind them.
void Hills(engine::GameObject* root, engine::Color color) {
  PanelFrame::AddShape(root, "Hill", {320, 320}, {-120, -230}, color, 160);
  PanelFrame::AddShape(root, "Hill", {420, 420}, {170, -290}, color, 210);
}

// Wraps a drawing function as a template. The root is stretched, so the picture takes the size of
// the frame it is put into.
engine::ObjectTemplate Drawing(void (*draw)(engine::GameObject*)) {
  return engine::ObjectTemplate([draw] {
    auto root = engine::GameObject::Create("Picture");
    root->rect = engine::RectTransform::Stretch();
    draw(root.get());
    return root;
  });
}

void NightSky(engine::GameObject* root) {
  Sky(root, engine::Color::Rgb(10, 14, 40), engine::Color::Rgb(44, 30, 84));
  const engine::Vec2 stars[] = {{-150, 40}, {-90, 10}, {-40, 50}, {30, 30}, {90, 55}, {150, 20}, {-120, -10}, {60, -5}};
  for (const auto& at : stars) PanelFrame::AddShape(root, "Star", {3, 3}, at, theme::TextPrimary, 1.5f);
  // Glows have to stay within BodyBand. This one reaches left to x = 140 - 45 = 95; the morning's
  // goes furthest of the three, to 140 - 60 = 80.
  PanelFrame::AddShape(root, "MoonGlow", {90, 90}, {140, -4}, engine::Color{0.63f, 0.75f, 1, 0.12f}, 45);
  PanelFrame::AddShape(root, "Moon", {46, 46}, {140, -4}, theme::Accent, 23);
  // Turns the full disc into a crescent by covering its upper right. The colour is close to the
  // night gradient a little over a third of the way down, so the cover blends into the sky; a
  // change to the gradient needs a matching change here.
  PanelFrame::AddShape(root, "Shadow", {40, 40}, {154, 6}, engine::Color::Rgb(22, 20, 58), 20);
  Hills(root, engine::Color::Rgb(18, 16, 44));
}

void MorningSky(engine::GameObject* root) {
  Sky(root, engine::Color::Rgb(56, 60, 130), engine::Color::Rgb(238, 150, 130));
  // Rising behind the hills on the right, below and clear of the heading.
  PanelFrame::AddShape(root, "SunGlow", {120, 120}, {140, -40}, engine::Color{1, 0.86f, 0.6f, 0.25f}, 60);
  PanelFrame::AddShape(root, "Sun", {64, 64}, {140, -40}, engine::Color::Rgb(255, 214, 140), 32);
  Hills(root, engine::Color::Rgb(70, 50, 100));
}

void DaySky(engine::GameObject* root) {
  Sky(root, engine::Color::Rgb(60, 110, 190), engine::Color::Rgb(150, 190, 230));
  PanelFrame::AddShape(root, "SunGlow", {110, 110}, {140, 0}, engine::Color{1, 0.95f, 0.7f, 0.3f}, 55);
  PanelFrame::AddShape(root, "Sun", {52, 52}, {140, 0}, engine::Color::Rgb(255, 232, 160), 26);
  // Below the heading: white clouds behind its white letters would hide them.
  const engine::Color cloud{1, 1, 1, 0.8f};
  PanelFrame::AddShape(root, "Cloud", {90, 26}, {-90, -42}, cloud, 13);
  PanelFrame::AddShape(root, "Cloud", {44, 36}, {-100, -32}, cloud, 18);
  PanelFrame::AddShape(root, "Cloud", {70, 22}, {30, -34}, cloud, 11);
  Hills(root, engine::Color::Rgb(60, 96, 120));
}

}  // namespace

// Works on whole hours with both ends included: 10:59 is still morning and 17:59 still day. Hours
// 18 to 23 and 0 to 6 fall through to night.
MainImage::PictureSet MainImage::SetForHour(int hour) {
  if (hour >= 7 && hour <= 10) return PictureSet::Morning;
  if (hour >= 11 && hour <= 17) return PictureSet::Day;
  return PictureSet::Night;
}

const std::vector<engine::ObjectTemplate>& MainImage::Pictures(PictureSet set) const {
  switch (set) {
    case PictureSet::Morning: return morningImages;
    case PictureSet::Day: return dayImages;
    case PictureSet::Night: break;
  }
  return nightImages;
}

void MainImage::Start() {
  chosenSet = SetForHour(LocalHour());
  const auto& pictures = Pictures(chosenSet);
  // Must come before the pick, whose upper bound would be -1 for an empty list. chosenIndex then
  // stays at -1, while chosenSet already names the set.
  if (pictures.empty()) return;
  // Seeded once and shared by all objects of this class.
  static std::mt19937 random{std::random_device{}()};
  // Both bounds are inclusive, hence size - 1; a set of one picture always gives 0.
  std::uniform_int_distribution<int> pick(0, static_cast<int>(pictures.size()) - 1);
  chosenIndex = pick(random);
  // An unset template draws nothing, though chosenIndex keeps its number.
  if (pictures[chosenIndex]) pictures[chosenIndex].Instantiate(gameObject());
}

MainImage* MainImage::Create(engine::GameObject* parent, engine::RectTransform rect) {
  auto* frame = PanelFrame::AddImage(parent, "MainImage", rect, theme::Surface, theme::CornerRadius);
  frame->raycastTarget = false;
  // Crops the parts of the hills and glows that reach beyond the frame.
  frame->gameObject()->AddComponent<engine::RectMask>();
  auto* image = frame->gameObject()->AddComponent<MainImage>();
  image->nightImages = {Drawing(NightSky)};
  image->morningImages = {Drawing(MorningSky)};
  image->dayImages = {Drawing(DaySky)};
  return image;
}

}  // namespace app
