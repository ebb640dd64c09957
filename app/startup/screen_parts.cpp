/*
 * Small building blocks for screens: two functions turn a size and a distance from an edge into a
 * rect, the others create interface objects through PanelFrame. A disc and a button both start as
 * a shape; a button then gets a label stretched over it.
 */
#include "app/startup/screen_parts.h"

#include "app/ui/panel_frame.h"

#include "app/ui/theme.h"

namespace app {

engine::RectTransform ScreenParts::TopCentered(engine::Vec2 size, float top) {
  // Both anchors sit at the top centre and offsets grow upwards, so a size of 200 by 50 with top
  // 10 runs from (-100, -60) to (100, -10).
  return {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {-size.x / 2, -top - size.y}, {size.x / 2, -top}};
}

engine::RectTransform ScreenParts::BottomCentered(engine::Vec2 size, float bottom) {
  return {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {-size.x / 2, bottom}, {size.x / 2, bottom + size.y}};
}

engine::Text* ScreenParts::AddLabel(engine::GameObject* parent, const std::string& name, const std::string& text,
                                    engine::RectTransform rect, float fontSize, engine::Color color) {
  return PanelFrame::AddText(parent, name, text, rect, fontSize, color);
}

engine::Image* ScreenParts::AddShape(engine::GameObject* parent, const std::string& name, engine::RectTransform rect,
                                     engine::Color color, float cornerRadius) {
  return PanelFrame::AddImage(parent, name, rect, color, cornerRadius);
}

engine::Image* ScreenParts::AddDisc(engine::GameObject* parent, const std::string& name, float diameter,
                                    engine::Color color, engine::Vec2 position) {
  // A radius of half the side rounds the square into a circle.
  auto* image =
      AddShape(parent, name, engine::RectTransform::Centered({diameter, diameter}, position), color, diameter / 2);
  image->raycastTarget = false;
  return image;
}

engine::Button* ScreenParts::AddButton(engine::GameObject* parent, const std::string& name, const std::string& label,
                                       engine::RectTransform rect, engine::Color fill, engine::Color textColor) {
  // Half the height rounds the ends fully: a rect of height 48 from TopCentered gets radius 24.
  auto* object = AddShape(parent, name, rect, fill, rect.SizeDelta().y / 2)->gameObject();
  auto* button = object->AddComponent<engine::Button>();
  AddLabel(object, "Text", label, engine::RectTransform::Stretch(), theme::BodySize, textColor);
  return button;
}

}  // namespace app
