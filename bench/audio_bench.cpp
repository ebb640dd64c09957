// From loading a spoken phrase (an MP3 from espeak-ng and lame) to its first
// samples at the output: AudioClip::Load, AudioSource::Play, then the mixer
// thread on the dummy driver, which runs in real time like a sound card.
// "ms" is that time; the target is under 50. "decode_ms" is the Load part,
// "lead_in_ms" the quiet start of the phrase itself (voice onset and the MP3
// encoder's delay), which is in "ms" too.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_clip_impl.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

// Below this the output counts as silence (an idle mix is exactly zero).
constexpr int SilenceLevel = 16;

// How long the clip stays below the silence level at its start.
double LeadInMs(const AudioClip& clip) {
  const auto& pcm = clip.impl()->pcm;
  const auto* samples = reinterpret_cast<const std::int16_t*>(pcm.data());
  std::size_t i = 0;
  while (i < pcm.size() / 2 && samples[i] <= SilenceLevel && samples[i] >= -SilenceLevel) ++i;
  return 1000.0 * static_cast<double>(i / clip.channels()) / clip.frequency();
}

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

// A phrase as the content build makes them; empty when the tools are missing.
std::string MakePhrase() {
  const auto folder = std::filesystem::temp_directory_path() / "orvessa-audio-bench";
  std::filesystem::create_directories(folder);
  const auto mp3 = (folder / "0.mp3").string();
  if (std::filesystem::exists(mp3)) return mp3;
  const auto wav = (folder / "phrase.wav").string();
  const auto part = mp3 + ".part";
  const bool spoken = Run("espeak-ng -w '" + wav + "' 'I am calm and I am ready for today' 2>/dev/null") ||
                      Run("sox -n -r 22050 -c 1 '" + wav + "' synth 2.5 sine 220 2>/dev/null");
  if (!spoken || !Run("lame --quiet '" + wav + "' '" + part + "'")) return "";
  std::filesystem::rename(part, mp3);
  return mp3;
}

void BM_LoadToFirstSound(benchmark::State& state) {
  const auto phrase = MakePhrase();
  if (phrase.empty()) {
    state.SkipWithError("espeak-ng or sox, and lame, are needed to make the phrase");
    return;
  }
  AudioSystem::SetHeadless(true);
  auto& system = AudioSystem::Instance();
  system.Open();
  std::atomic<bool> armed = false;
  std::atomic<Clock::rep> heardAt = 0;
  system.SetOutputTap([&](const std::int16_t* samples, std::size_t count) {
    if (!armed) return;
    for (std::size_t i = 0; i < count; ++i) {
      if (samples[i] > SilenceLevel || samples[i] < -SilenceLevel) {
        heardAt = Clock::now().time_since_epoch().count();
        armed = false;
        return;
      }
    }
  });
  auto object = GameObject::Create("Voice");
  auto* voice = object->AddComponent<AudioSource>();

  double totalMs = 0;
  double decodeMs = 0;
  for (auto _ : state) {
    voice->Stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // let the last sound drain
    heardAt = 0;
    armed = true;
    const auto start = Clock::now();
    auto task = AudioClip::Load("file://" + phrase, AudioType::MPEG);
    voice->clip = task.Result();
    const auto loaded = Clock::now();
    voice->Play();
    const auto deadline = start + std::chrono::seconds(2);
    while (heardAt == 0 && Clock::now() < deadline) std::this_thread::yield();
    if (heardAt == 0) {
      state.SkipWithError("the phrase never reached the output");
      break;
    }
    const Clock::time_point heard{Clock::duration(heardAt.load())};
    const double seconds = std::chrono::duration<double>(heard - start).count();
    state.SetIterationTime(seconds);
    totalMs += seconds * 1000;
    decodeMs += std::chrono::duration<double, std::milli>(loaded - start).count();
  }
  system.SetOutputTap(nullptr);
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["ms"] = totalMs / n;
  state.counters["decode_ms"] = decodeMs / n;
  if (voice->clip) state.counters["lead_in_ms"] = LeadInMs(*voice->clip);
}
BENCHMARK(BM_LoadToFirstSound)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

BENCHMARK_MAIN();
