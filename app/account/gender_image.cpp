/*
 * Draws the meditating figure from plain rounded shapes and shows the variant that fits the user.
 * Build creates all four variants on top of each other, and the first OnEnable leaves one of them
 * active. All sizes and offsets are fractions of one side length, so the figure scales as a whole.
 */
#include "app/account/gender_image.h"

#include "app/state/app_user_settings_manager.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"

namespace app {
namespace {

engine::Color WithAlpha(engine::Color color, float alpha) {
  color.a = alpha;
  return color;
}

// A seated figure in meditation, centred in a square of side s: a soft halo,
// the head, the body, arms resting on crossed legs. The woman's has long hair
// behind the head; the heart variant holds a heart before the chest.
engine::GameObject* AddFigure(engine::GameObject* parent, const std::string& name, float s, bool woman, bool heart) {
  auto* figure = parent->AddChild(name);
  figure->rect = engine::RectTransform::Stretch();
  // Opaque, so that where the parts overlap no seams show.
  const engine::Color body = theme::Glow;
  // A corner radius of half the side makes a disc: with s = 200 the halo is 180 wide with radius
  // 90. It reaches past all the other parts.
  PanelFrame::AddShape(figure, "Halo", {0.9f * s, 0.9f * s}, {0, 0}, WithAlpha(theme::Glow, 0.12f), 0.45f * s);
  // Added before the head so that the head covers its middle.
  if (woman) {
    PanelFrame::AddShape(figure, "Hair", {0.28f * s, 0.34f * s}, {0, 0.17f * s}, engine::Color::Rgb(104, 124, 190),
                         0.13f * s);
  }
  PanelFrame::AddShape(figure, "Head", {0.19f * s, 0.19f * s}, {0, 0.23f * s}, body, 0.095f * s);
  // The arms below follow this width. With s = 200 they stand 30 units from the centre for the
  // woman (0.12 + 0.03) and 35 for the man (0.145 + 0.03).
  const float shoulders = woman ? 0.24f : 0.29f;
  PanelFrame::AddShape(figure, "Body", {shoulders * s, 0.3f * s}, {0, -0.02f * s}, body, 0.1f * s);
  for (const float side : {-1.0f, 1.0f}) {
    // The sign of side mirrors both the offset and the 28 degree tilt.
    PanelFrame::AddShape(figure, side < 0 ? "LeftArm" : "RightArm", {0.08f * s, 0.28f * s},
                         {side * (shoulders / 2 + 0.03f) * s, -0.05f * s}, body, 0.04f * s, side * 28);
  }
  PanelFrame::AddShape(figure, "Legs", {0.62f * s, 0.12f * s}, {0, -0.21f * s}, body, 0.06f * s);
  if (heart) {
    const engine::Color love = theme::DangerSoft;
    // Two discs of this width, 0.076 s apart, overlap to form the lobes; a square of the same side
    // turned by 45 degrees makes the point below them.
    const float h = 0.11f * s;
    PanelFrame::AddShape(figure, "HeartLeft", {h, h}, {-0.038f * s, 0.005f * s}, love, h / 2);
    PanelFrame::AddShape(figure, "HeartRight", {h, h}, {0.038f * s, 0.005f * s}, love, h / 2);
    PanelFrame::AddShape(figure, "HeartTip", {h, h}, {0, -0.03f * s}, love, 0.015f * s, 45);
  }
  return figure;
}

}  // namespace

void GenderImage::OnEnable() {
  // The choice is made once, so a gender changed later does not alter an element that has already
  // been shown.
  if (chosen) return;
  chosen = true;
  const bool man = AppUserSettingsManager::GetGender() == "male";
  // Any value other than "male", an empty one included, leads to the woman's figures.
  engine::GameObject* shown = man ? (isFavorite ? manHeart : manMed) : (isFavorite ? womanHeart : womanMed);
  for (engine::GameObject* variant : {manMed, womanMed, manHeart, womanHeart}) {
    if (variant) variant->SetActive(variant == shown);
  }
}

GenderImage* GenderImage::Build(engine::GameObject* parent, const std::string& name, engine::RectTransform rect,
                                float size, bool isFavorite) {
  auto* object = parent->AddChild(name);
  object->rect = rect;
  auto* image = object->AddComponent<GenderImage>();
  // OnEnable reads this flag and the four pointers, and it chooses only once, so they must all be
  // set before it first runs.
  image->isFavorite = isFavorite;
  image->manMed = AddFigure(object, "manMed", size, false, false);
  image->womanMed = AddFigure(object, "womanMed", size, true, false);
  image->manHeart = AddFigure(object, "manHeart", size, false, true);
  image->womanHeart = AddFigure(object, "womanHeart", size, true, true);
  return image;
}

}  // namespace app
