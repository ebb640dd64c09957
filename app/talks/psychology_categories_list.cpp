/*
 * Builds the talk cards once, a fixed delay after the list starts, from the talks that the
 * registry holds at that moment. Start schedules the build, which places each card, hides the
 * loading mark and then calls OnBuilt. ContentHeight works from the count of cards built, so it is
 * zero until the build has run.
 */
#include "app/talks/psychology_categories_list.h"

#include <algorithm>

#include "app/content/data_service.h"
#include "app/talks/psychology_item.h"
#include "engine/core/awaitables.h"
#include "engine/core/log.h"

namespace app {

void PsychologyCategoriesList::Start() {
  if (isInitialized) return;
  StartRoutine(BuildLater());
}

engine::Routine PsychologyCategoriesList::BuildLater() {
  co_await engine::WaitSeconds(BuildDelaySeconds);
  Build();
}

void PsychologyCategoriesList::Build() {
  // Without a data service the list is simply empty, and the build still hides the loading mark
  // and calls OnBuilt.
  const auto* data = DataService::Instance;
  const auto talks = data ? data->psychology() : std::vector<Category>{};
  const int count = showAll ? static_cast<int>(talks.size()) : std::min(previewCount, static_cast<int>(talks.size()));
  for (int i = 0; i < count && categoryItem; ++i) {
    PsychologyItem* item = nullptr;
    try {
      item = categoryItem.Instantiate<PsychologyItem>(gameObject());
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("<color=red>A talk's card cannot be built: ") + e.what() + "</color>");
      break;
    }
    if (!item) continue;
    const float x = static_cast<float>(i % 2) * (PsychologyItem::Width + Gap);
    // Offsets run down from the top left corner: card 3 gets x = 196 + 16 = 212 and y = -(236 +
    // 16) = -252.
    const float y = -static_cast<float>(i / 2) * (PsychologyItem::Height + Gap);
    *item->gameObject()->rect =
        engine::RectTransform{{0, 1}, {0, 1}, {0, 1}, {x, y - PsychologyItem::Height}, {x + PsychologyItem::Width, y}};
    item->SetData(talks[i]);
    ++built;
  }
  if (LoadingBar) LoadingBar->SetActive(false);
  isInitialized = true;
  OnBuilt();
}

float PsychologyCategoriesList::ContentHeight() const {
  // Rounds up, so three cards take two rows: 2 * 252 less the last gap of 16 gives 488.
  const int rows = (built + 1) / 2;
  return rows == 0 ? 0 : static_cast<float>(rows) * (PsychologyItem::Height + Gap) - Gap;
}

}  // namespace app
