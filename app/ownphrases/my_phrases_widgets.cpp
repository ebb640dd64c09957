/*
 * Builds the small controls of the own-phrases screens from PanelFrame shapes and stacks rows in a
 * scroll content. The builders return the component the caller connects, and their labels ignore
 * clicks so that these reach the control beneath. Icons go through the shared iconArt, whose
 * functions may be unset.
 */
#include "app/ownphrases/my_phrases_widgets.h"

#include "app/ui/panel_frame.h"
#include "app/ui/switcher.h"
#include "app/ui/theme.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace app {

engine::GameObject* MyPhrasesWidgets::AddIcon(engine::GameObject* parent, engine::RectTransform rect) {
  if (iconArt.create) return iconArt.create(parent, rect);
  auto* badge = PanelFrame::AddImage(parent, "Icon", rect, theme::Accent, 8);
  badge->raycastTarget = false;
  return badge->gameObject();
}

void MyPhrasesWidgets::SetIcon(engine::GameObject* icon, int index) {
  // Does nothing without iconArt.set, so the plain badge looks the same for every index.
  if (icon && iconArt.set) iconArt.set(icon, index);
}

engine::Toggle* MyPhrasesWidgets::AddSwitch(engine::GameObject* parent, engine::RectTransform rect) {
  auto* track = PanelFrame::AddImage(parent, "ActiveSwitcher", rect, theme::Surface, 14);
  auto* object = track->gameObject();
  auto* handle = PanelFrame::AddShape(object, "Handler", {22, 22}, {-11, 0}, theme::TextPrimary, 11);
  auto* toggle = object->AddComponent<engine::Toggle>();
  // The switch starts on; setting it without notifying keeps listeners from taking this for a
  // click.
  toggle->SetIsOnWithoutNotify(true);
  object->AddComponent<Switcher>()->Handler = handle->gameObject();
  return toggle;
}

engine::Button* MyPhrasesWidgets::AddRoundButton(engine::GameObject* parent, const std::string& name,
                                                 const std::string& label, engine::RectTransform rect) {
  auto* image = PanelFrame::AddImage(parent, name, rect, theme::Surface, 18);
  auto* text = PanelFrame::AddText(image->gameObject(), "Text", label, engine::RectTransform::Stretch(),
                                   theme::BodySize, theme::TextSecondary);
  text->raycastTarget = false;
  return image->gameObject()->AddComponent<engine::Button>();
}

engine::InputField* MyPhrasesWidgets::AddInput(engine::GameObject* parent, const std::string& name,
                                               const std::string& hint, engine::RectTransform rect, bool multiLine) {
  auto* frame = PanelFrame::AddImage(parent, name, rect, theme::Surface, theme::CornerRadius);
  auto* object = frame->gameObject();
  // Shared by text and placeholder, so the hint stands exactly where the typed text will.
  const engine::RectTransform inner{{0, 0}, {1, 1}, {0.5f, 0.5f}, {14, 8}, {-14, -8}};
  auto* text = PanelFrame::AddText(object, "Text", "", inner, theme::BodySize, theme::TextPrimary);
  text->alignment = engine::TextAlignment::Left;
  text->wrap = multiLine;
  text->raycastTarget = false;
  auto* placeholder = PanelFrame::AddText(object, "Placeholder", hint, inner, theme::BodySize, theme::TextSecondary);
  placeholder->alignment = engine::TextAlignment::Left;
  placeholder->wrap = multiLine;
  placeholder->raycastTarget = false;
  auto* input = object->AddComponent<engine::InputField>();
  input->textComponent = text;
  input->placeholder = placeholder->gameObject();
  input->lineType =
      multiLine ? engine::InputField::LineType::MultiLineNewline : engine::InputField::LineType::SingleLine;
  return input;
}

void MyPhrasesWidgets::StackRows(engine::GameObject* content, float gap) {
  if (!content) return;
  float top = 0;
  for (const auto& child : content->Children()) {
    // Hidden and destroyed rows take neither space nor gap, so the rows below move up.
    if (child->IsDestroyed() || !child->ActiveSelf() || !child->rect) continue;
    // Read before the rectangle is replaced. Both vertical anchors are set to the top edge, so the
    // offsets differ by exactly this height and repeated calls leave it unchanged.
    const float height = child->rect->SizeDelta().y;
    *child->rect = engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, -top - height}, {0, -top}};
    top += height + gap;
  }
  // The total includes a gap after the last row: two rows of 72 with a gap of 10 lie at 0 to 72
  // and 82 to 154, and the content becomes 164 high.
  if (content->rect) content->rect->SetSize({0, top});
}

}  // namespace app
