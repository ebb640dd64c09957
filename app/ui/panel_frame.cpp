/*
 * Assembles panels and their controls as trees of game objects, each helper adding a named child,
 * giving it a rect and components, and returning the component for the caller to adjust. Frame
 * puts a "Card" under the root, with the title, the content area and, except on pages, the close
 * button inside it. The lookups find these parts again by path, so the names used when building
 * and when searching must change together. Title sizes are estimated from the character count
 * while a frame is built, and measured when a title is set later.
 */
#include "app/ui/panel_frame.h"

#include <algorithm>
#include <string_view>

#include "app/content/translations.h"
#include "app/ui/text_fit.h"
#include "app/ui/theme.h"
#include "app/ui/toggler.h"
#include "engine/render/text_measure.h"
#include "engine/ui/rect_mask.h"

namespace app {
namespace {

constexpr float DialogWidth = 400;
constexpr float DialogHeight = 300;
constexpr float HeaderHeight = 72;
constexpr float CloseSize = 44;
// The canvas width every layout is made for.
constexpr float ScreenWidth = theme::ScreenWidth;

// Anchored to the parent's top edge over its whole width: offsets from (inset, -height) to
// (-inset, 0) make a band of the given height, narrowed equally on both sides.
engine::RectTransform TopBand(float height, float inset = 0) {
  return {{0, 1}, {1, 1}, {0.5f, 1}, {inset, -height}, {-inset, 0}};
}

// Counts characters of UTF-8 rather than bytes: continuation bytes have the top bits 10 and are
// skipped, so a two-byte Cyrillic letter counts once.
size_t CodePoints(std::string_view text) {
  size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// Below this a title wraps rather than shrinking further.
constexpr float TitleSmallest = 20;

// A longer title (a longer language's words) gets a smaller size rather than a second line spilling out of
// its band; the average glyph is taken as 0.6 of the size, a Cyrillic one.
float TitleFontSize(std::string_view title, float bandWidth) {
  // For a band of 300, a title of 20 characters that is too wide at the full size gets 300 / (20 *
  // 0.6) = 25; from 25 characters on the result stays at 20. An empty title returns the full size
  // before the division.
  constexpr float GlyphWidth = 0.6f;
  const auto length = static_cast<float>(CodePoints(title));
  if (length * theme::TitleSize * GlyphWidth <= bandWidth) return theme::TitleSize;
  return std::max(TitleSmallest, bandWidth / (length * GlyphWidth));
}

}  // namespace

std::unique_ptr<engine::GameObject> PanelFrame::Frame(std::string name, Kind kind, const std::string& title) {
  auto root = engine::GameObject::Create(std::move(name));
  root->rect = engine::RectTransform::Stretch();
  root->AddComponent<engine::CanvasGroup>();
  // A page is left through the menu; the back key goes on to close overlays or the application.
  root->AddComponent<Fader>()->handleEscapeClick = kind != Kind::Page;

  engine::GameObject* surface = nullptr;
  switch (kind) {
    case Kind::Dialog: {
      // Added before the card, so it lies beneath it.
      AddImage(root.get(), "Backdrop", engine::RectTransform::Stretch(), theme::Scrim);
      // Opaque: the words of the screen beneath would show through a card's own texts.
      engine::Color plate = theme::Surface;
      plate.a = 1;
      auto* card = AddImage(root.get(), "Card", engine::RectTransform::Centered({DialogWidth, DialogHeight}), plate,
                            theme::CornerRadius);
      surface = card->gameObject();
      break;
    }
    case Kind::Sheet:
      surface = AddImage(root.get(), "Card", engine::RectTransform::Stretch(), theme::SkyTop)->gameObject();
      break;
    case Kind::Page:
      // A page gets no image of its own, so whatever lies behind it stays visible.
      surface = root->AddChild("Card");
      surface->rect = engine::RectTransform::Stretch();
      break;
  }

  const float surfaceWidth = kind == Kind::Dialog ? DialogWidth : ScreenWidth;
  // Applied on both sides, which leaves room for the close button on the right and keeps the title
  // centred on the card.
  const float titleInset = theme::Margin + CloseSize;
  AddText(surface, "Title", title, TopBand(HeaderHeight, titleInset),
          TitleFontSize(title, surfaceWidth - 2 * titleInset), theme::TextPrimary);
  auto* content = surface->AddChild("Content");
  // Stretches with the card but starts below the 72-high header band, with the margin on the other
  // three sides.
  content->rect = engine::RectTransform{
      {0, 0}, {1, 1}, {0.5f, 0.5f}, {theme::Margin, theme::Margin}, {-theme::Margin, -HeaderHeight}};

  // The button has no listener yet: Build adds the one that hides the panel, and a caller of Frame
  // alone has to add its own.
  if (kind != Kind::Page) {
    auto* close = surface->AddChild("CloseButton");
    // The offsets run from -58 to -14 on both axes, a 44 by 44 square set 14 in from the top right
    // corner; a radius of 22 makes it a circle.
    close->rect = engine::RectTransform{{1, 1}, {1, 1}, {1, 1}, {-CloseSize - 14, -CloseSize - 14}, {-14, -14}};
    close->AddComponent<engine::Image>()->color = theme::SurfaceRaised;
    close->GetComponent<engine::Image>()->cornerRadius = CloseSize / 2;
    close->AddComponent<engine::Button>();
    AddText(close, "Text", "\u00d7", engine::RectTransform::Stretch(), theme::TitleSize, theme::TextSecondary);
  }
  return root;
}

engine::GameObject* PanelFrame::Content(const engine::GameObject& panel) { return panel.Find("Card/Content"); }

engine::Text* PanelFrame::Title(const engine::GameObject& panel) {
  auto* title = panel.Find("Card/Title");
  return title ? title->GetComponent<engine::Text>() : nullptr;
}

void PanelFrame::SetTitle(engine::Text* title, const std::string& text) {
  if (!title) return;
  title->text = text;
  const auto* card = title->gameObject()->Parent();
  float surfaceWidth = ScreenWidth;
  // Equal x anchors mean a card of fixed width, which its offsets hold: -200 to 200 gives a
  // dialog's 400. A stretched card has no width in its offsets, so the screen's width stands.
  if (card && card->rect && card->rect->anchorMin.x == card->rect->anchorMax.x) {
    surfaceWidth = card->rect->offsetMax.x - card->rect->offsetMin.x;
  }
  const auto& band = title->gameObject()->rect;
  // The band's right offset is negative, so adding it narrows the width: insets of 60 on a 400
  // card leave 400 - 60 - 60 = 280.
  const float width = band ? surfaceWidth - band->offsetMin.x + band->offsetMax.x : surfaceWidth;
  const float height = band ? band->offsetMax.y - band->offsetMin.y : HeaderHeight;
  // Measured, as a name of the content (a talk's, a category's) may run to two lines in its band.
  title->fontSize = theme::TitleSize;
  // The size is reset just above because FitText only works down from the current one; otherwise a
  // short title would keep the small size of a long one before it. The last argument lets a single
  // line shrink to TitleSmallest at most: a title size of 25 would give 1 - 20 / 25 = 0.2. Once
  // wrapped, the title may go down to MinFitSize.
  FitText(title, {width, height}, 1 - TitleSmallest / theme::TitleSize);
}

// In an area 200 wide the usable line is 196. At size 20, a text measuring 220 would shrink to
// about 189 at the default share, so it stays on one line at 20 * 196 / 220 = 17.8. One measuring
// 240 would still need about 206, so it wraps and is tried at 20, 19, 18 and so on.
void PanelFrame::FitText(engine::Text* text, engine::Vec2 area, float oneLineShrink) {
  if (!text || text->text.empty()) return;
  const float size = text->fontSize;
  // A little smaller, one line reads better than a second line holding one word. A hair under the
  // width, so rounding never wraps the line after all.
  const float oneLine = engine::MeasureText(text->text, size, 0).x;
  const float width = area.x * 0.98f;
  if (oneLine <= width) return;
  if (oneLine * (1 - oneLineShrink) <= width) {
    text->fontSize = std::max(MinFitSize, size * width / oneLine);
    return;
  }
  text->wrap = true;
  for (float fit = size; fit >= MinFitSize; fit -= 1) {
    text->fontSize = fit;
    const auto measured = engine::MeasureText(text->text, fit, area.x);
    // The width is checked too, as a single long word may overrun the area even when the text
    // wraps.
    if (measured.x <= area.x && measured.y <= area.y) return;
  }
  // Reached when no tried size fits. A start of 12.5 tries only 12.5, as the next step is below
  // the minimum, so the minimum itself is set here unmeasured and the text may still exceed the
  // area.
  text->fontSize = MinFitSize;
}

// Null for a page, which has no such child; Build relies on this to skip the listener.
engine::Button* PanelFrame::CloseButton(const engine::GameObject& panel) {
  auto* close = panel.Find("Card/CloseButton");
  return close ? close->GetComponent<engine::Button>() : nullptr;
}

engine::Text* PanelFrame::AddText(engine::GameObject* parent, const std::string& name, const std::string& text,
                                  engine::RectTransform rect, float size, engine::Color color) {
  auto* object = parent->AddChild(name);
  object->rect = rect;
  auto* label = object->AddComponent<engine::Text>(text);
  label->fontSize = size;
  label->color = color;
  return label;
}

engine::Button* PanelFrame::AddButton(engine::GameObject* parent, const std::string& name, const std::string& label,
                                      engine::RectTransform rect, bool primary) {
  auto* image = AddImage(parent, name, rect, primary ? theme::Accent : theme::SurfaceRaised, theme::ButtonHeight / 2);
  auto* button = image->gameObject()->AddComponent<engine::Button>();
  // Clear of the rounded ends, and fitted there in a language whose words run longer.
  AddText(image->gameObject(), "Text", label,
          {{0, 0}, {1, 1}, {0.5f, 0.5f}, {ButtonLabelInset, 0}, {-ButtonLabelInset, 0}}, theme::BodySize,
          primary ? theme::TextOnAccent : theme::TextPrimary)
      ->gameObject()
      ->AddComponent<TextFit>();
  return button;
}

engine::Slider* PanelFrame::AddSwitch(engine::GameObject* parent, const std::string& name, engine::RectTransform rect) {
  auto* track = AddImage(parent, name, rect, theme::SurfaceRaised, SwitchHeight / 2);
  auto* object = track->gameObject();
  auto* slider = object->AddComponent<engine::Slider>();
  auto* fill = AddImage(object, "Fill", engine::RectTransform::Stretch(), theme::Accent, SwitchHeight / 2);
  fill->filled = true;
  fill->raycastTarget = false;
  // Leaves 3 free above and below the knob, 24 for a height of 30. The slide area is inset by 3
  // plus half a knob, so in a 56-wide switch the knob's centre runs from 15 to 41 and its edges
  // stay 3 clear of the ends.
  const float knob = SwitchHeight - 6;
  auto* area = object->AddChild("HandleSlideArea");
  area->rect = engine::RectTransform{{0, 0}, {1, 1}, {0.5f, 0.5f}, {3 + knob / 2, 3}, {-3 - knob / 2, -3}};
  auto* handle = AddImage(area, "Handle", {{0, 0}, {0, 1}, {0.5f, 0.5f}, {-knob / 2, 0}, {knob / 2, 0}},
                          theme::TextPrimary, knob / 2);
  // With the fill and the handle both out of the way of presses, they reach the track, whose
  // object carries the slider and the Toggler.
  handle->raycastTarget = false;
  slider->fillRect = fill->gameObject();
  slider->handleRect = handle->gameObject();
  slider->minValue = 0;
  slider->maxValue = 1;
  // Whole numbers between 0 and 1 leave just the two positions, off and on.
  slider->wholeNumbers = true;
  object->AddComponent<Toggler>();
  return slider;
}

engine::Image* PanelFrame::AddImage(engine::GameObject* parent, const std::string& name, engine::RectTransform rect,
                                    engine::Color color, float cornerRadius) {
  auto* object = parent->AddChild(name);
  object->rect = rect;
  auto* image = object->AddComponent<engine::Image>();
  image->color = color;
  image->cornerRadius = cornerRadius;
  return image;
}

engine::Slider* PanelFrame::AddSlider(engine::GameObject* parent, const std::string& name, engine::RectTransform rect,
                                      float handleRadius) {
  auto* object = parent->AddChild(name);
  object->rect = rect;
  auto* slider = object->AddComponent<engine::Slider>();
  // Anchored to the middle of the rect's height, so the bar is 6 thick however tall the rect is.
  const engine::RectTransform bar{{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, -3}, {0, 3}};
  AddImage(object, "Track", bar, theme::Track, 3);
  // Drawn to the chosen fraction, so it keeps the track's thin shape.
  auto* fill = AddImage(object, "Fill", bar, theme::Accent, 3);
  fill->filled = true;
  fill->raycastTarget = false;
  auto* area = object->AddChild("HandleSlideArea");
  // The handle takes its height from this 28-high area and its width from handleRadius; a radius
  // of 14 gives a 28 by 28 circle.
  area->rect = engine::RectTransform{{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, -14}, {0, 14}};
  auto* handle = AddImage(area, "Handle", {{0, 0}, {0, 1}, {0.5f, 0.5f}, {-handleRadius, 0}, {handleRadius, 0}},
                          theme::Accent, handleRadius);
  slider->fillRect = fill->gameObject();
  slider->handleRect = handle->gameObject();
  return slider;
}

engine::ScrollRect* PanelFrame::AddVerticalScroll(engine::GameObject* parent, const std::string& name,
                                                  engine::RectTransform rect, const std::string& contentName) {
  auto* view = parent->AddChild(name);
  view->rect = rect;
  // A clear image gives the viewport a surface to drag on.
  view->AddComponent<engine::Image>()->color = engine::Color{0, 0, 0, 0};
  view->AddComponent<engine::RectMask>();
  auto* scroll = view->AddComponent<engine::ScrollRect>();
  scroll->horizontal = false;
  auto* content = view->AddChild(contentName);
  // As wide as the viewport and of zero height until the caller sizes it. With the pivot on the
  // top edge, added height extends downwards.
  content->rect = engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0}};
  scroll->content = content;
  return scroll;
}

std::string PanelFrame::Tr(std::string_view key, std::string_view fallback) {
  // The second fallback covers a lookup that returns no value at all.
  return Translations::GetFieldValue(key, fallback).value_or(std::string(fallback));
}

engine::Image* PanelFrame::AddShape(engine::GameObject* parent, const std::string& name, engine::Vec2 size,
                                    engine::Vec2 at, engine::Color color, float cornerRadius, float rotation) {
  auto* image = AddImage(parent, name, engine::RectTransform::Centered(size, at), color, cornerRadius);
  image->gameObject()->transform.rotation.z = rotation;
  image->raycastTarget = false;
  return image;
}

// Only the first "{0}" is replaced, and a text without one comes back unchanged: "Day {0}" with
// "5" gives "Day 5". The inserted value is not searched for further fields.
std::string PanelFrame::FormatField(std::string_view text, std::string_view value) {
  std::string out(text);
  const auto at = out.find("{0}");
  if (at != std::string::npos) out.replace(at, 3, value);
  return out;
}

}  // namespace app
