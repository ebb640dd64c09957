#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/single_instance.h"
#include "engine/util/json_fields.h"

namespace app {

// How many times in a row a phrase is spoken: the common count of the settings
// page, overridden by a per-phrase count above 1. The counts stay on the device.
class PhrasePlayCountManager : public engine::Component, public engine::SingleInstance<PhrasePlayCountManager> {
 public:
  struct PlayCount {
    std::string fullPhraseName;  // point code
    std::int32_t count = 0;
    JSON_FIELDS(fullPhraseName, count)
  };
  struct PlayCountCollection {
    std::vector<PlayCount> phrasesCounts;
    JSON_FIELDS(phrasesCounts)
  };

  std::map<std::string, std::int32_t> container;
  std::int32_t commonPhrasePlayCount = 1;
  // The play-count file (not used on iOS, where the counts live in the preference store).
  std::string path;

  std::int32_t GetCount(const std::string& determinator) const;
  void SetCount(const std::string& determinator, std::int32_t count);
  std::int32_t GetCommonPhrasePlayCount() const { return commonPhrasePlayCount; }
  void SetCommonPhraseCount(std::int32_t count);
  void Save();

  static constexpr const char* FileName = "phrasePlayCounts.json";

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Load();
  // Fills the map from stored text; false when the text does not parse.
  bool Parse(const std::string& text, const std::string& where);
  // Moves an unreadable file to a free "<path>.bad" name, so the next save cannot overwrite it.
  void KeepFileAside();
};

}  // namespace app
