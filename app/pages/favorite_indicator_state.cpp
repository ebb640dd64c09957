#include "app/pages/favorite_indicator_state.h"

#include <charconv>

namespace app {

void FavoriteIndicatorState::FixedUpdate() {
  if (!text || !image) return;
  const std::string& digits = text->text;
  int count = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
  // A text that is not a whole number counts as none.
  if (error != std::errc() || end != digits.data() + digits.size()) count = 0;
  image->source = count < 1 ? iconSprite : iconActiveSprite;
}

}  // namespace app
