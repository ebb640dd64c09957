/*
 * Builds and reads the dotted text that names a phrase. Parse copies what ParseView finds, so both
 * follow the same rules. The index is set last and only when it is fully numeric; the other fields
 * may be filled even in an invalid result, so test Valid() before using them.
 */
#include "app/state/point_code.h"

#include <charconv>

namespace app {

std::string PointCode::Create(const std::string& categoryId, int index, const std::string& defaultVoiceId) {
  return categoryId + "." + std::to_string(index) + "." + defaultVoiceId;
}

PointCode::View PointCode::ParseView(std::string_view pointCode) {
  View parsed;
  const auto first = pointCode.find('.');
  if (first == std::string_view::npos) return parsed;
  const auto second = pointCode.find('.', first + 1);
  if (second == std::string_view::npos) return parsed;
  parsed.categoryId = pointCode.substr(0, first);
  // Only the first two dots separate, so a voice id may contain dots but a category id may not.
  parsed.voiceId = pointCode.substr(second + 1);
  // Without a "_" the whole category id becomes the language: "en_5" gives "en", and "en" gives
  // "en" too.
  parsed.language = parsed.categoryId.substr(0, parsed.categoryId.find('_'));
  const char* begin = pointCode.data() + first + 1;
  const char* end = pointCode.data() + second;
  int index = -1;
  const auto [stop, error] = std::from_chars(begin, end, index);
  // The number must fill the space between the dots: "12" passes, while "", "12x", "-1" and a
  // value too large for int leave the index at -1.
  if (error != std::errc{} || stop != end || begin == end || index < 0) return parsed;
  parsed.index = index;
  return parsed;
}

PointCode PointCode::Parse(const std::string& pointCode) {
  const View view = ParseView(pointCode);
  PointCode parsed;
  parsed.categoryId = view.categoryId;
  parsed.index = view.index;
  parsed.voiceId = view.voiceId;
  parsed.language = view.language;
  return parsed;
}

}  // namespace app
