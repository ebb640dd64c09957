#pragma once

#include <string>

namespace platform {

// The phone's system language as a lower-case ISO 639-1 code ("en", "uk").
// Here it comes from the locale environment (LC_ALL, LC_MESSAGES, LANG);
// tests and the driver may set it.
std::string SystemLanguage();
void SetSystemLanguage(std::string code);

}  // namespace platform
