#include "voice_table.h"

#include <algorithm>

namespace server {

const std::vector<SpeakingVoice>& VoiceTable::All() {
  // Generated from the content's narrator table, so the server and the packs cannot drift apart.
  static const std::vector<SpeakingVoice> voices = {
#include "voice_table_rows.inc"
  };
  return voices;
}

const SpeakingVoice* VoiceTable::Find(const std::string& id) {
  const auto& voices = All();
  const auto found = std::find_if(voices.begin(), voices.end(), [&](const SpeakingVoice& v) { return v.id == id; });
  return found == voices.end() ? nullptr : &*found;
}

}  // namespace server
