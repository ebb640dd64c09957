/*
 * Builds labels, shapes, discs and buttons on top of PanelFrame, and composes the start screens'
 * backdrop from them. AddDisc and AddButton both go through AddShape and differ in corner radius
 * and in what they add. The two rectangle helpers only compute offsets and touch no object.
 * Children are added from back to front, so the order of calls in AddStartBackdrop decides what
 * covers what.
 */
#include "app/ui/screen_parts.h"

#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "app/ui/translate.h"

namespace app {

engine::RectTransform ScreenParts::TopCentered(engine::Vec2 size, float top) {
  // Offsets count upwards from the top edge, hence the minus signs: size 200 by 50 with top 10
  // spans y from -60 to -10 and x from -100 to 100.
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
  auto* image =
      AddShape(parent, name, engine::RectTransform::Centered({diameter, diameter}, position), color, diameter / 2);
  image->raycastTarget = false;
  return image;
}

engine::Button* ScreenParts::AddButton(engine::GameObject* parent, const std::string& name, const std::string& label,
                                       engine::RectTransform rect, engine::Color fill, engine::Color textColor) {
  // Half the height as radius makes the ends half circles. SizeDelta is the height only when both
  // anchors share one y, so a vertically stretched rect would get a wrong radius.
  auto* object = AddShape(parent, name, rect, fill, rect.SizeDelta().y / 2)->gameObject();
  auto* button = object->AddComponent<engine::Button>();
  AddLabel(object, "Text", label, engine::RectTransform::Stretch(), theme::BodySize, textColor);
  return button;
}

void ScreenParts::AddStartBackdrop(engine::GameObject* parent) {
  AddShape(parent, "Background", engine::RectTransform::Stretch(), theme::SkyTop, 0);
  auto* dusk = AddDisc(parent, "Dusk", 900, WithAlpha(theme::SkyBottom, 0.9f));
  // Replaces the centred rectangle from AddDisc. With its bottom 660 below the parent's edge, the
  // 900 high disc shows only its top 240 units, as a low dome.
  dusk->gameObject()->rect = BottomCentered({900, 900}, -660);
  auto* stars = parent->AddChild("Stars");
  stars->rect = engine::RectTransform::Stretch();
  // Fixed places, so every start looks the same.
  static constexpr struct {
    float x, y, size, alpha;
  } Stars[] = {{0.08f, 0.93f, 3, 0.8f}, {0.21f, 0.85f, 2, 0.5f}, {0.33f, 0.96f, 2, 0.6f}, {0.47f, 0.89f, 3, 0.4f},
               {0.62f, 0.94f, 2, 0.7f}, {0.78f, 0.87f, 4, 0.9f}, {0.91f, 0.95f, 2, 0.5f}, {0.12f, 0.74f, 2, 0.6f},
               {0.86f, 0.72f, 3, 0.6f}, {0.05f, 0.58f, 2, 0.4f}, {0.94f, 0.55f, 2, 0.7f}, {0.17f, 0.44f, 3, 0.5f},
               {0.82f, 0.41f, 2, 0.5f}, {0.69f, 0.79f, 2, 0.4f}, {0.28f, 0.66f, 2, 0.3f}, {0.73f, 0.6f, 2, 0.3f}};
  for (const auto& star : Stars) {
    auto* dot = AddDisc(stars, "Star", star.size, WithAlpha(theme::TextPrimary, star.alpha));
    // Both anchors move to the star's fraction of the parent while the offsets stay centred on
    // them, so the first star sits at 8% across and 93% up and stays 3 units wide at any parent
    // size.
    dot->gameObject()->rect->anchorMin = dot->gameObject()->rect->anchorMax = {star.x, star.y};
  }

  auto* emblem = parent->AddChild("Emblem");
  emblem->rect = engine::RectTransform::Centered({180, 180}, {0, 190});
  // Largest first: each smaller disc lies over the one before, and the translucent glows add up
  // towards the centre.
  AddDisc(emblem, "OuterGlow", 180, WithAlpha(theme::Glow, 0.07f));
  AddDisc(emblem, "InnerGlow", 124, WithAlpha(theme::Glow, 0.15f));
  AddDisc(emblem, "Star", 72, theme::Accent);
  AddLabel(parent, "Title", "Orvessa", engine::RectTransform::Centered({400, 60}, {0, 50}), 46, theme::TextPrimary);
  auto* tagline = AddLabel(parent, "Tagline", "on your path through the universe",
                           engine::RectTransform::Centered({400, 30}, {0, 8}), theme::BodySize, theme::TextSecondary);
  // The English words show until the component's Start runs, and remain when the key has no
  // translation.
  tagline->gameObject()->AddComponent<Translate>("the_path_of_the_universe", "on your path through the universe");
}

}  // namespace app
