#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "voice_table.h"
#include "voicing_pool.h"

namespace server {

// Voices phrases into MP3 files kept by (voice, text hash), so a text voiced once in a voice is
// never synthesised again, not even when two requests ask for it at the same moment.
class PhraseVoicer {
 public:
  struct Phrase {
    std::string hash;  // the MD5 of the text: the only part of a phrase that names a file
    std::string text;
  };
  struct Counts {
    std::size_t synthesised = 0;
    std::size_t fromCache = 0;
  };

  PhraseVoicer(std::filesystem::path cacheRoot, std::size_t threads);

  // The recording of each phrase, in order, once every one is on disk. Throws std::runtime_error,
  // and std::future_error when the voicer stops first.
  std::vector<std::filesystem::path> Voice(const SpeakingVoice& voice, const std::vector<Phrase>& phrases);
  Counts Totals() const;
  void Stop() { pool.Stop(); }

 private:
  std::filesystem::path RecordingPath(const SpeakingVoice& voice, const std::string& hash) const;
  void Synthesise(const SpeakingVoice& voice, const Phrase& phrase, const std::filesystem::path& path);

  const std::filesystem::path cacheRoot;
  // Recordings being made, by path; the file appears before its entry goes, so a caller that
  // finds neither must make it.
  std::mutex inFlightMutex;
  std::map<std::filesystem::path, std::shared_future<void>> inFlight;
  std::atomic<std::size_t> synthesised = 0;
  std::atomic<std::size_t> fromCache = 0;
  VoicingPool pool;
};

}  // namespace server
