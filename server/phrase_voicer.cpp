/*
 * Turns phrases into MP3 files, each made by a pool task unless its file exists or is being made
 * already. Voice decides this for each phrase under inFlightMutex, then waits without the lock for
 * the recordings it needs. Synthesise writes a temporary file and renames it, so a path that
 * exists holds a whole recording.
 */
#include "phrase_voicer.h"

#include <fstream>
#include <stdexcept>
#include <system_error>

#include "mp3_encoder.h"
#include "speech_synth.h"

namespace server {

PhraseVoicer::PhraseVoicer(std::filesystem::path cacheRoot, std::size_t threads)
    : cacheRoot(std::move(cacheRoot)), pool(threads) {}

std::vector<std::filesystem::path> PhraseVoicer::Voice(const SpeakingVoice& voice, const std::vector<Phrase>& phrases) {
  std::vector<std::filesystem::path> paths;
  std::vector<std::shared_future<void>> pending;
  for (const auto& phrase : phrases) {
    auto path = RecordingPath(voice, phrase.hash);
    std::lock_guard lock(inFlightMutex);
    if (const auto running = inFlight.find(path); running != inFlight.end()) {
      // A phrase repeated in one call also lands here while its first recording runs; joining it
      // raises neither counter.
      pending.push_back(running->second);
    } else if (std::error_code error; std::filesystem::exists(path, error)) {
      ++fromCache;
    } else {
      // The lock is held until the entry is in the map, so even a very quick task waits to erase
      // it. Otherwise the erase could come first and leave a finished entry behind.
      auto done = pool.Submit([this, &voice, phrase, path] {
        try {
          Synthesise(voice, phrase, path);
        } catch (...) {
          // Erasing after a failure lets a later call try again instead of getting the old
          // exception from the shared future.
          std::lock_guard lock(inFlightMutex);
          inFlight.erase(path);
          throw;
        }
        std::lock_guard lock(inFlightMutex);
        inFlight.erase(path);
      });
      pending.push_back(inFlight.emplace(path, done.share()).first->second);
    }
    paths.push_back(std::move(path));
  }
  for (const auto& done : pending) {
    done.get();
  }
  return paths;
}

PhraseVoicer::Counts PhraseVoicer::Totals() const { return {synthesised.load(), fromCache.load()}; }

std::filesystem::path PhraseVoicer::RecordingPath(const SpeakingVoice& voice, const std::string& hash) const {
  return cacheRoot / voice.id / (hash + ".mp3");
}

void PhraseVoicer::Synthesise(const SpeakingVoice& voice, const Phrase& phrase, const std::filesystem::path& path) {
  const std::string mp3 = Mp3Encoder::Encode(SpeechSynth::Speak(voice, phrase.text));
  std::filesystem::create_directories(path.parent_path());
  // Only one recording of a path is made at a time, so the temporary name is free.
  auto temporary = path;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(mp3.data(), static_cast<std::streamsize>(mp3.size()));
    // Closing before the check makes a failed flush of the last bytes count as a failed write.
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      throw std::runtime_error("cannot write " + temporary.string());
    }
  }
  std::filesystem::rename(temporary, path);
  ++synthesised;
}

}  // namespace server
