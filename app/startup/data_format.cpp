/*
 * Reads the stored language code, or an empty string without one.
 */
#include "app/startup/data_format.h"

#include "app/prefs/prefs_service.h"

namespace app {

std::string DataFormat::LanguageCode() { return PrefsService::GetLanguage().value_or(""); }

}  // namespace app
