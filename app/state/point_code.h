#pragma once

#include <string>
#include <string_view>

namespace app {

// The text that names one phrase of one category everywhere: points,
// favourites, play counts. It always carries the category's default voice,
// so a change of voice keeps a phrase's marks.
struct PointCode {
  std::string categoryId;
  int index = -1;  // -1 when the text is not a point code
  std::string voiceId;
  std::string language;  // the category id up to its first "_"

  bool Valid() const { return index >= 0; }

  // "<category id>.<index>.<default voice id>"
  static std::string Create(const std::string& categoryId, int index, const std::string& defaultVoiceId);
  // A text that is not "<id>.<decimal index>.<voice>" gives index -1, so a
  // damaged stored mark matches no phrase instead of failing its reader.
  static PointCode Parse(const std::string& pointCode);

  // The same reading as views into the text, for scans of many codes.
  struct View {
    std::string_view categoryId;
    int index = -1;
    std::string_view voiceId;
    std::string_view language;
    bool Valid() const { return index >= 0; }
  };
  static View ParseView(std::string_view pointCode);
};

}  // namespace app
