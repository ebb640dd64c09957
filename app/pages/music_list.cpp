/*
 * Waits BuildDelay seconds, then stacks one item per track, sizes the parent to fit and hides the
 * loading sign.
 */
#include "app/pages/music_list.h"

#include "app/content/data_service.h"
#include "app/pages/music_item.h"
#include "app/pages/scroll_view_controller.h"
#include "engine/core/awaitables.h"

namespace app {

void MusicList::Start() { StartRoutine(Build()); }

engine::Routine MusicList::Build() {
  co_await engine::WaitSeconds(BuildDelay);
  const auto* registry = DataService::Instance;
  if (registry && parent && MusicItemTemplate) {
    float top = 0;
    for (const auto& music : registry->music()) {
      auto* item = MusicItemTemplate.Instantiate<MusicItem>(parent);
      if (!item) break;
      item->Init(music);
      if (auto& rect = item->gameObject()->rect) {
        // With items 92 high the offsets run 0, 104, 208.
        rect->SetAnchoredPosition({0, -top});
        top += rect->SizeDelta().y + Spacing;
      }
      if (scrollViewController) scrollViewController->AddItemToList(item->gameObject());
    }
    // Drops the spacing after the last item: three tracks give 312 - 12 = 300.
    if (parent->rect) parent->rect->SetSize({0, top > 0 ? top - Spacing : 0});
  }
  // Runs even when nothing was built, so the loading sign still goes away.
  if (scrollViewController) scrollViewController->UpdateVisibility();
  isInitialized = true;
  if (loading) loading->SetActive(false);
}

}  // namespace app
