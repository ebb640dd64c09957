/*
 * Fills a sheet with one icon per track and keeps the icons in a grid. Start makes the icons from
 * the data service's music, in its order, and LateUpdate places them again each frame from
 * whichever are active then. Enabling and disabling the panel is announced through
 * OnPanelOpenedState. Template must set the icon template, the scroll content and the list area,
 * because Start does nothing without the first two.
 */
#include "app/pages/music_panel.h"

#include <cmath>

#include "app/content/data_service.h"
#include "app/pages/music_icon.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/core/log.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_rect.h"

namespace app {

void MusicPanel::OnEnable() {
  engine::Log::Info("PrintOnEnable: script was enabled");
  OnPanelOpenedState.Invoke(true);
}

void MusicPanel::OnDisable() {
  engine::Log::Info("PrintOnDisable: script was disabled");
  OnPanelOpenedState.Invoke(false);
}

void MusicPanel::Start() {
  if (!parent || !MusicIconTemplate) return;
  // Whatever the content already held goes first, so the grid holds only icons made here.
  for (const auto& child : parent->Children()) engine::GameObject::Destroy(child.get());
  if (const auto* registry = DataService::Instance) {
    int number = 0;
    for (const auto& music : registry->music()) {
      auto* icon = MusicIconTemplate.Instantiate<MusicIcon>(parent);
      if (!icon) break;
      // Numbered from 1 in the order shown.
      icon->Init(music, ++number);
    }
  }
  // Leaves 90 free below the list and 85 above it, within the stretched rectangle the template
  // gave it.
  if (panelRect && panelRect->rect) {
    panelRect->rect->offsetMin = {0, 90};
    panelRect->rect->offsetMax = {0, -85};
  }
}

// Lays the shown icons out in rows, so a hidden one (offline, not on the device) leaves no gap.
void MusicPanel::LateUpdate() {
  if (!parent || !parent->rect) return;
  int shown = 0;
  const float width = engine::Layout::CanvasRectOf(*parent).width;
  const float columnWidth = width / Columns;
  for (const auto& child : parent->Children()) {
    // Skipped children don't advance shown, which is what closes the gap they would leave.
    if (child->IsDestroyed() || !child->ActiveSelf() || !child->rect) continue;
    const int row = shown / Columns;
    const int column = shown % Columns;
    // Centres the icon in its column. With 3 columns, the icon at shown = 4 gets row 1, column 1.
    const float x = columnWidth * static_cast<float>(column) + (columnWidth - MusicIcon::Width) / 2;
    const float y = -(MusicIcon::Height + RowGap) * static_cast<float>(row);
    const engine::Vec2 at{x, y};
    // Written only on a change, so a settled grid isn't moved every frame.
    if (child->rect->AnchoredPosition() != at) child->rect->SetAnchoredPosition(at);
    ++shown;
  }
  // Rounds up: 7 icons in 3 columns give (7 + 2) / 3 = 3 rows, with two gaps between them and none
  // after the last.
  const int rows = (shown + Columns - 1) / Columns;
  const float height = rows > 0 ? rows * (MusicIcon::Height + RowGap) - RowGap : 0;
  if (parent->rect->SizeDelta().y != height) parent->rect->SetSize({0, height});
}

engine::ObjectTemplate MusicPanel::Template() {
  return engine::ObjectTemplate([] {
    auto root = PanelFrame::Build<MusicPanel>("MusicPanel", PanelFrame::Kind::Sheet,
                                              PanelFrame::Tr("change_melody", "Change melody"));
    auto* panel = root->GetComponent<MusicPanel>();
    panel->MusicIconTemplate = MusicIcon::Template();
    auto* scroll = PanelFrame::AddVerticalScroll(root->Find("Card"), "List", engine::RectTransform::Stretch(), "Icons");
    panel->panelRect = scroll->gameObject();
    panel->parent = scroll->content;
    return root;
  });
}

}  // namespace app
