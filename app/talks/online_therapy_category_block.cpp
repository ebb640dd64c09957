/*
 * Hooks the preset handler to the button at start, if both exist.
 */
#include "app/talks/online_therapy_category_block.h"

namespace app {

void OnlineTherapyCategoryBlock::Start() {
  if (!button || !handler) return;
  button->AddListener(handler);
}

}  // namespace app
