#include "app/ui/translate.h"

#include <algorithm>
#include <cctype>

#include "app/content/translations.h"
#include "engine/ui/text.h"

namespace app {
namespace {

bool IsBlank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}

}  // namespace

void Translate::TranslateTo() {
  auto* element = GetComponent<engine::Text>();
  if (!element) return;
  // After the first pass the element shows a translation, no longer its key.
  if (getKeyFromText && !translated) key = element->text;
  translated = true;
  if (IsBlank(key)) {
    element->text = en;
    return;
  }
  auto value = Translations::GetFieldValue(key, "");
  element->text = value && !IsBlank(*value) ? *value : en;
}

}  // namespace app
