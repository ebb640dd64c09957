#pragma once

#include <string>

namespace app {

// Remote and local sub-paths of the content kinds, without extension. The
// language-bound ones use the stored language at the moment of the call; the
// category document's sub-path is the bare language code.
class DataFormat {
 public:
  static std::string CONFIG() { return "config"; }
  static std::string MUSIC() { return "music"; }
  static std::string PICTURES() { return "pictures"; }
  static std::string PSYCHOLOGY() { return "psychology/" + LanguageCode(); }
  static std::string NOTIFICATIONS() { return "notifications/" + LanguageCode(); }
  static std::string ARTICLES() { return "articles/" + LanguageCode(); }
  static std::string VOICES() { return "voices/" + LanguageCode(); }
  static std::string TRANSLATIONS() { return "translations/" + LanguageCode(); }

  static std::string LanguageCode();
};

class FilesFormat {
 public:
  static constexpr const char* ZIP = ".zip";
  static constexpr const char* JSON = ".json";
};

}  // namespace app
