/*
 * Builds a talk's card and opens the information panel for it. Template assembles the card and
 * wires its fields, Awake binds the tap, and SetData fills in the talk that a later tap passes to
 * the panel. The play mark stays hidden until SetData has given the card a talk.
 */
#include "app/talks/psychology_item.h"

#include "app/talks/psychologist_info_panel.h"
#include "app/talks/psychology_image.h"
#include "app/ui/overlay_host.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/core/log.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"

namespace app {

void PsychologyItem::Awake() {
  if (button) button->AddListener([this] { OpenInfoPanel(); });
}

void PsychologyItem::SetData(const Category& category) {
  // The card keeps its own copy, because the tap comes long after the caller's record may be gone.
  currentCategory = category;
  if (Title) Title->text = category.name;
  if (iconImage) iconImage->SetImage(category.image_id);
  if (PlayImage) PlayImage->SetActive(true);
}

PsychologistInfoPanel* PsychologyItem::OpenInfoPanel() {
  auto* host = OverlayHost::Instance;
  if (!host || !InfoPaneTemplate) return nullptr;
  engine::GameObject* object = nullptr;
  try {
    // The panel goes under the overlay layer rather than under the card, so it is not laid out
    // within the scrolled list.
    object = FaderPanel::InstantiatePanel(InfoPaneTemplate, host->OverlayLayer());
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("<color=red>The talk's information panel cannot be built: ") + e.what() +
                       "</color>");
    return nullptr;
  }
  auto* panel = object ? object->GetComponent<PsychologistInfoPanel>() : nullptr;
  if (!panel) return nullptr;
  // The panel is given its talk before it is shown, so it never appears without its content.
  panel->SetInfo(currentCategory);
  panel->Show();
  return panel;
}

engine::ObjectTemplate PsychologyItem::Template() {
  return engine::ObjectTemplate([] {
    auto root = engine::GameObject::Create("PsychologyItem");
    root->rect = engine::RectTransform{{0, 1}, {0, 1}, {0, 1}, {0, -Height}, {Width, 0}};
    auto* background = root->AddComponent<engine::Image>();
    background->color = theme::Surface;
    background->cornerRadius = theme::CornerRadius;
    root->AddComponent<engine::CanvasGroup>();
    auto* item = root->AddComponent<PsychologyItem>();
    item->button = root->AddComponent<engine::Button>();
    // The card carries only the template; a panel is instantiated at each tap.
    item->InfoPaneTemplate = PsychologistInfoPanel::Template();

    constexpr float Inset = 8;
    // 196 - 2 * 8 = 180, so the square picture ends 188 below the card's top and leaves 48 of the
    // 236 for the name.
    constexpr float PictureSize = Width - 2 * Inset;
    item->iconImage = PsychologyImage::Create(
        root.get(),
        {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {-PictureSize / 2, -Inset - PictureSize}, {PictureSize / 2, -Inset}},
        theme::CornerRadius - 4);

    // A gold disc with a play triangle over the picture's corner.
    auto* play = PanelFrame::AddImage(item->iconImage->gameObject(), "PlayImage",
                                      {{1, 0}, {1, 0}, {1, 0}, {-52, 8}, {-8, 52}}, theme::Accent, 22);
    // The marks and the name let presses through, so a tap on them still reaches the button on the
    // card's root.
    play->raycastTarget = false;
    auto* mark = PanelFrame::AddText(play->gameObject(), "Mark", "\u25b6",
                                     {{0, 0}, {1, 1}, {0.5f, 0.5f}, {3, 0}, {3, 0}}, 20, theme::TextOnAccent);
    mark->raycastTarget = false;
    item->PlayImage = play->gameObject();
    item->PlayImage->SetActive(false);

    item->Title = PanelFrame::AddText(root.get(), "Title", "", {{0, 0}, {1, 0}, {0.5f, 0}, {10, 4}, {-10, 50}},
                                      theme::CaptionSize + 1, theme::TextPrimary);
    item->Title->raycastTarget = false;
    return root;
  });
}

}  // namespace app
