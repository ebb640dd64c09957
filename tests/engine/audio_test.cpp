// Engine audio through SDL2_mixer on the dummy driver: real decoding, real
// mixing in real time, read back at the output tap. One test runs again in
// its own process on the disk driver (see CMakeLists.txt) to prove the
// samples reach a device.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../support/wav_file.h"
#include "engine/audio/audio_capture.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_clip_impl.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/error.h"
#include "frame_loop_test.h"
#include "temp_folder.h"

namespace engine::test {
namespace {

using Samples = std::vector<std::int16_t>;

// Makes interleaved 16-bit samples of a sine, with the same value in each channel of a frame. The
// size is frames times channels: 0.25 s at 44100 Hz in stereo gives 11025 frames and 22050
// samples.
Samples Tone(double seconds, int frequency, int channels, double hz = 440, double amplitude = 12000) {
  const auto frames = static_cast<std::size_t>(std::lround(seconds * frequency));
  Samples out;
  out.reserve(frames * channels);
  for (std::size_t i = 0; i < frames; ++i) {
    // The cast drops the fraction, and the amplitude has to stay within 32767 for the value to fit
    // in 16 bits.
    const auto v = static_cast<std::int16_t>(amplitude * std::sin(2 * M_PI * hz * i / frequency));
    for (int c = 0; c < channels; ++c) out.push_back(v);
  }
  return out;
}

// Mono samples at one level. Whichever sample of the output is read shows that level, so tests can
// compare it exactly.
Samples Constant(double seconds, int frequency, std::int16_t value) {
  return Samples(static_cast<std::size_t>(std::lround(seconds * frequency)), value);
}

// Writes beside the target and then renames, so the path does not show a half-written file. The
// unnamed stream is destroyed at the end of its statement, which flushes and closes the file
// before the rename.
void WriteFile(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".part";
  std::ofstream(temporary, std::ios::binary) << bytes;
  std::filesystem::rename(temporary, path);
}

std::string WavBytes(const Samples& samples, int frequency, int channels) {
  return testsupport::WavBytes(samples, frequency, channels);
}

std::string WriteWav(const std::string& path, const Samples& samples, int frequency, int channels) {
  WriteFile(path, WavBytes(samples, frequency, channels));
  return path;
}

// The shell's "command -v" exits with 0 when it finds the name; its output is thrown away.
bool HasTool(const std::string& name) { return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0; }

// Encodes a WAV with the command line tools the project installs; empty when the tool is missing.
std::string Encode(const std::string& wav, AudioType type) {
  // A type other than MPEG is encoded as Ogg.
  const bool mp3 = type == AudioType::MPEG;
  const std::string tool = mp3 ? "lame" : "sox";
  if (!HasTool(tool)) return "";
  // Swaps the last four characters, so the path must end in an extension like ".wav": "phrase.wav"
  // becomes "phrase.mp3".
  const std::string out = wav.substr(0, wav.size() - 4) + (mp3 ? ".mp3" : ".ogg");
  const std::string temporary = out + ".part";
  // The quotes keep a path with spaces in one argument. sox is told the format because it would
  // otherwise judge by the extension, which is ".part" here.
  const std::string command =
      mp3 ? "lame --quiet '" + wav + "' '" + temporary + "'" : "sox '" + wav + "' -t ogg '" + temporary + "'";
  // A failed run gives the same empty result as a missing tool, so callers have one case to
  // handle.
  if (std::system(command.c_str()) != 0) return "";
  std::filesystem::rename(temporary, out);
  return out;
}

// Largest absolute sample over all channels of a decoded clip. A streamed clip holds no pcm and
// gives 0. Widening to int first lets -32768 become 32768 without overflow.
int Peak(const AudioClip& clip) {
  const auto& pcm = clip.impl()->pcm;
  const auto* samples = reinterpret_cast<const std::int16_t*>(pcm.data());
  int peak = 0;
  for (std::size_t i = 0; i < pcm.size() / 2; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
  return peak;
}

// Expects the load to be finished when Load returns, since no frame is run in between.
std::shared_ptr<AudioClip> LoadNow(const std::string& address, AudioType type) {
  auto task = AudioClip::Load(address, type);
  EXPECT_TRUE(task.IsDone());
  return task.Result();
}

// Runs frames in real time until the condition holds or the time is up.
bool WaitFor(const std::function<bool()>& condition, double seconds = 2) {
  // The deadline uses the steady clock because SDL mixes in real time, whatever the engine's frame
  // time says.
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    // The frame comes before the check, so the condition sees state the engine has just updated.
    Engine::Instance().Frame();
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}
// The condition is never met, so the whole time is used and the result carries no meaning.
void RunFor(double seconds) {
  WaitFor([] { return false; }, seconds);
}

// What the device was last given, seen at the output tap.
class OutputProbe {
 public:
  // The tap replaces last_ with each buffer but only raises peak_. The lock keeps a test from
  // reading either one halfway through an update.
  OutputProbe() {
    AudioSystem::Instance().SetOutputTap([this](const std::int16_t* samples, std::size_t count) {
      std::lock_guard lock(mutex_);
      last_.assign(samples, samples + count);
      for (std::size_t i = 0; i < count; ++i) peak_ = std::max(peak_, std::abs(static_cast<int>(samples[i])));
    });
  }
  // The tap holds a pointer to this probe, so it has to be removed before the members it writes to
  // are destroyed.
  ~OutputProbe() { AudioSystem::Instance().SetOutputTap(nullptr); }
  // The value of the last buffer's middle sample: steady for constant clips.
  int Middle() const {
    std::lock_guard lock(mutex_);
    return last_.empty() ? 0 : last_[last_.size() / 2];
  }
  // Largest absolute sample since construction or the last ResetPeak. It suits sines, whose middle
  // sample can have any value up to the amplitude.
  int Peak() const {
    std::lock_guard lock(mutex_);
    return peak_;
  }
  // The peak does not fall by itself, so a test must reset it before it looks for a quieter level.
  void ResetPeak() {
    std::lock_guard lock(mutex_);
    peak_ = 0;
  }

 private:
  // Guards last_ and peak_; mutable so that the const readers can lock it.
  mutable std::mutex mutex_;
  Samples last_;
  int peak_ = 0;
};

// Gives each test an open audio system, a folder for its files and a loaded scene with two sources
// on one object: music, which loops, and voice, which does not.
class AudioTest : public FrameLoopTest {
 protected:
  void SetUp() override {
    FrameLoopTest::SetUp();
    // Set before Open, so that the choice is in place when the device is opened.
    AudioSystem::SetHeadless(true);
    AudioSystem::Instance().Open();
    Load([this](Scene& scene) {
      auto* root = scene.AddRoot(GameObject::Create("Audio"));
      // The fixture keeps plain pointers to the components and does not delete them.
      music = root->AddComponent<AudioSource>();
      music->loop = true;
      voice = root->AddComponent<AudioSource>();
    });
  }
  // Writing the same name again replaces the earlier file, which lets a loop reuse one name for
  // several cases.
  std::string Wav(const std::string& name, const Samples& samples, int frequency = 44100, int channels = 1) {
    return WriteWav(folder / name, samples, frequency, channels);
  }
  // A compressed track, as music comes: its level steps up each second, so the output shows where it plays.
  std::string SteppedTrack(const std::string& name, AudioType type) {
    // At 440 Hz each second holds a whole number of periods, so every step starts near zero and
    // joins the one before without a jump. The levels lie far enough apart for the tests'
    // tolerances, such as 6000 by 900 and 10000 by 1500, not to overlap.
    Samples steps;
    for (double level : {2000.0, 6000.0, 10000.0}) {
      const Samples second = Tone(1, 44100, 2, 440, level);
      steps.insert(steps.end(), second.begin(), second.end());
    }
    // Empty when the track could not be encoded; the caller then skips.
    return Encode(Wav(name + ".wav", steps, 44100, 2), type);
  }

  TempFolder folder;
  AudioSource* music = nullptr;
  AudioSource* voice = nullptr;
};

TEST_F(AudioTest, ClipLengthOfAKnownWav) {
  struct Case {
    int frequency;
    int channels;
    double seconds;
    std::string scheme;  // the application's "file:///" before an absolute path, a URL's "file://", none
  };
  for (const Case& c : {Case{22050, 1, 1.5, "file:///"}, Case{44100, 2, 0.25, "file://"}, Case{8000, 1, 3.0, ""}}) {
    const auto path = Wav("known.wav", Tone(c.seconds, c.frequency, c.channels), c.frequency, c.channels);
    // The path already starts with a slash, so the first scheme yields four slashes in a row, and
    // that address must open too.
    const auto clip = LoadNow(c.scheme + path, AudioType::WAV);
    EXPECT_NEAR(clip->length(), c.seconds, 0.002) << c.frequency << " Hz, " << c.channels << " channels";
  }
}

TEST_F(AudioTest, CompressedClipsDecodeAndMustMatchTheirType) {
  const auto wav = Wav("phrase.wav", Tone(1.0, 44100, 1));
  // Pairs each file with its true type. The second loop then asks for the two other types, both
  // loaded and streamed, which makes twelve refusals for three files.
  std::vector<std::pair<std::string, AudioType>> files = {{wav, AudioType::WAV}};
  for (AudioType type : {AudioType::MPEG, AudioType::OGGVORBIS}) {
    const auto encoded = Encode(wav, type);
    if (encoded.empty()) GTEST_SKIP() << "lame or sox is not installed";
    files.emplace_back(encoded, type);
    const auto clip = LoadNow("file://" + encoded, type);
    // MP3 frames pad the start and the end by a few tens of milliseconds.
    EXPECT_NEAR(clip->length(), 1.0, 0.1) << encoded;
    // Lossy coding shifts the peak, so 10500 to 13500 passes; silence or a wrong sample format
    // would fall outside.
    EXPECT_NEAR(Peak(*clip), 12000, 1500) << encoded;
  }
  for (const auto& [path, type] : files) {
    for (AudioType wrong : {AudioType::WAV, AudioType::MPEG, AudioType::OGGVORBIS}) {
      if (wrong == type) continue;
      auto task = AudioClip::Load("file://" + path, wrong);
      EXPECT_TRUE(task.IsFaulted()) << path << " loaded as type " << static_cast<int>(wrong);
      task.Error();
      auto stream = AudioClip::Stream("file://" + path, wrong);
      EXPECT_TRUE(stream.IsFaulted()) << path << " streamed as type " << static_cast<int>(wrong);
      stream.Error();
    }
  }
}

TEST_F(AudioTest, FileThatIsNotAudioFailsNamingTheFile) {
  const std::string text = folder / "notes.mp3";
  WriteFile(text, std::string(4000, 'x') + "This is a page of notes, not a sound.\n");
  const std::string empty = folder / "empty.ogg";
  WriteFile(empty, "");
  const std::string truncated = folder / "cut.wav";
  // The common PCM WAV header takes 44 bytes, so 30 bytes end inside it, before any sample.
  WriteFile(truncated, WavBytes(Tone(1.0, 44100, 1), 44100, 1).substr(0, 30));
  struct Case {
    std::string path;
    AudioType type;
  };
  const std::vector<Case> cases = {{text, AudioType::MPEG},     {text, AudioType::OGGVORBIS},
                                   {text, AudioType::WAV},      {empty, AudioType::OGGVORBIS},
                                   {truncated, AudioType::WAV}, {folder / "missing.wav", AudioType::WAV}};
  for (const auto& c : cases) {
    // Both ways in must refuse the same files, although a stream does not decode its file whole.
    for (const bool streamed : {false, true}) {
      auto task =
          streamed ? AudioClip::Stream("file:///" + c.path, c.type) : AudioClip::Load("file:///" + c.path, c.type);
      // The fault has to be there as soon as the call returns, with no frame run.
      ASSERT_TRUE(task.IsFaulted()) << c.path << (streamed ? " streamed" : " loaded");
      try {
        task.Result();
      } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos) << e.what();
      }
    }
  }
}

TEST_F(AudioTest, MusicLoopsAndDoesNotStartByItself) {
  OutputProbe probe;
  music->clip = LoadNow(Wav("pad.wav", Constant(0.1, 44100, 6000)), AudioType::WAV);
  // Assigning a looping clip and running frames must not be enough to start it.
  RunFor(0.1);
  EXPECT_FALSE(music->isPlaying());
  EXPECT_EQ(probe.Peak(), 0) << "sound before Play";

  music->Play();
  RunFor(0.4);  // four times the clip
  EXPECT_TRUE(music->isPlaying());
  // Every sample of the clip is 6000, so the seam between two rounds looks like the rest and an
  // exact match is possible.
  EXPECT_EQ(probe.Middle(), 6000);
  // The position wraps with the loop: after 0.4 s it still lies within the 0.1 s clip.
  EXPECT_LT(music->time(), 0.1);

  music->Stop();
  EXPECT_FALSE(music->isPlaying());
  // isPlaying changes at once, but the tap shows silence only with a later buffer, hence the wait.
  EXPECT_TRUE(WaitFor([&] { return probe.Middle() == 0; }, 0.5)) << "sound after Stop";
}

TEST_F(AudioTest, VoicePlaysOnceAndStops) {
  OutputProbe probe;
  voice->clip = LoadNow(Wav("phrase.wav", Constant(0.1, 44100, 7000)), AudioType::WAV);
  voice->Play();
  EXPECT_TRUE(voice->isPlaying());
  // Uses the peak because it is kept: a clip of 0.1 s may be over before a check of the latest
  // buffer sees it.
  EXPECT_TRUE(WaitFor([&] { return probe.Peak() == 7000; }, 0.5));
  EXPECT_TRUE(WaitFor([&] { return !voice->isPlaying(); }, 1.0));
  // Gives buffers mixed before the end time to pass, so the probe then shows what follows the
  // clip.
  RunFor(0.1);
  EXPECT_EQ(probe.Middle(), 0);
  EXPECT_DOUBLE_EQ(voice->time(), 0);
}

TEST_F(AudioTest, VolumeIsPerChannel) {
  OutputProbe probe;
  music->clip = LoadNow(Wav("pad.wav", Constant(2, 44100, 8000)), AudioType::WAV);
  voice->clip = LoadNow(Wav("phrase.wav", Constant(2, 44100, 2000)), AudioType::WAV);
  // The voice loops here because four waits of up to 0.5 s could outlast its 2 s clip.
  voice->loop = true;
  music->Play();
  voice->Play();
  struct Case {
    float music, voice;
    int output;
  };
  // The output is the sum of both sources after their volumes: 8000 at 0.5 plus 2000 at 1 gives
  // 6000. The 40 allowed leaves room for rounding in the mix.
  for (const Case& c : {Case{1, 1, 10000}, Case{0.5f, 1, 6000}, Case{1, 0, 8000}, Case{0, 0.5f, 1000}}) {
    music->volume = c.music;
    voice->volume = c.voice;
    EXPECT_TRUE(WaitFor([&] { return std::abs(probe.Middle() - c.output) <= 40; }, 0.5))
        << "music " << c.music << ", voice " << c.voice << ": " << probe.Middle();
  }
}

TEST_F(AudioTest, PlayPositionAdvancesSeeksAndHoldsWhilePaused) {
  OutputProbe probe;
  // The first second at one level and the second at another, so the output shows where we are.
  Samples steps = Constant(1, 44100, 3000);
  const Samples second = Constant(1, 44100, 9000);
  steps.insert(steps.end(), second.begin(), second.end());
  voice->clip = LoadNow(Wav("steps.wav", steps), AudioType::WAV);

  voice->SetTime(1.25);  // while stopped: where Play starts
  voice->Play();
  // Read before any frame runs, so the start position must be reported straight after Play.
  EXPECT_NEAR(voice->time(), 1.25, 0.001);
  EXPECT_TRUE(WaitFor([&] { return probe.Middle() == 9000; }, 0.5));
  RunFor(0.1);
  EXPECT_GT(voice->time(), 1.26);

  // A seek while playing, back into the first second, where the level is 3000.
  voice->SetTime(0.2);
  EXPECT_NEAR(voice->time(), 0.2, 0.001);
  EXPECT_TRUE(WaitFor([&] { return probe.Middle() == 3000; }, 0.5));

  voice->Pause();
  EXPECT_FALSE(voice->isPlaying());
  const double held = voice->time();
  RunFor(0.1);
  // Exact equality, because a paused position must not move at all while frames go on.
  EXPECT_DOUBLE_EQ(voice->time(), held);
  voice->UnPause();
  EXPECT_TRUE(voice->isPlaying());
  RunFor(0.1);
  EXPECT_GT(voice->time(), held);

  voice->SetTime(99);  // past the end: clamped, so the clip ends at once
  EXPECT_TRUE(WaitFor([&] { return !voice->isPlaying(); }, 0.5));
}

// A yes-or-no form of EXPECT_NEAR, for use inside WaitFor conditions. A difference equal to the
// limit passes.
bool Near(double value, double expected, double within) { return std::abs(value - expected) <= within; }

TEST_F(AudioTest, MusicStreamsFromItsFileLoopsAndSeeks) {
  for (AudioType type : {AudioType::MPEG, AudioType::OGGVORBIS}) {
    const auto track = SteppedTrack(type == AudioType::MPEG ? "mp3" : "ogg", type);
    if (track.empty()) GTEST_SKIP() << "lame or sox is not installed";
    SCOPED_TRACE(track);
    OutputProbe probe;
    auto task = AudioClip::Stream("file://" + track, type);
    ASSERT_TRUE(task.IsDone());
    music->clip = task.Result();
    ASSERT_TRUE(music->clip->streamed());
    EXPECT_TRUE(music->clip->impl()->pcm.empty()) << "not decoded whole";
    EXPECT_NEAR(music->clip->length(), 3.0, 0.1);
    RunFor(0.1);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(probe.Peak(), 0) << "sound before Play";

    // 1.5 s lies in the second step, so the peak, still 0, should rise to about 6000.
    music->SetTime(1.5);  // while stopped: where Play starts
    music->Play();
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(WaitFor([&] { return Near(probe.Peak(), 6000, 900); }, 0.5)) << probe.Peak();
    EXPECT_GE(music->time(), 1.5);
    const double before = music->time();
    RunFor(0.2);
    EXPECT_GT(music->time(), before + 0.1) << "the position advances as it plays";

    music->SetTime(2.25);
    EXPECT_TRUE(Near(music->time(), 2.25, 0.05)) << music->time();
    // Drops the peak left from the second step, so what is read next comes from the new position.
    probe.ResetPeak();
    EXPECT_TRUE(WaitFor([&] { return Near(probe.Peak(), 10000, 1500); }, 0.5)) << probe.Peak();
    // Looped: past the end it plays from the start again.
    EXPECT_TRUE(WaitFor([&] { return music->time() < 0.5; }, 1.5)) << music->time();
    EXPECT_TRUE(music->isPlaying());

    music->Pause();
    const double held = music->time();
    RunFor(0.1);
    EXPECT_DOUBLE_EQ(music->time(), held);
    EXPECT_FALSE(music->isPlaying());
    music->UnPause();
    EXPECT_TRUE(music->isPlaying());

    music->volume = 0.5f;
    // Runs a frame so that the new volume is passed on before the peak is reset; buffers still at
    // full volume would otherwise hold the peak near 10000.
    Engine::Instance().Frame();
    music->SetTime(2.2);
    probe.ResetPeak();
    // From 2.2 s this stays inside the third step, so half of 10000 is expected.
    RunFor(0.3);
    EXPECT_TRUE(Near(probe.Peak(), 5000, 900)) << "the volume reaches the stream: " << probe.Peak();
    // The same source plays the next format's track, so the volume must be back at 1 by then.
    music->volume = 1;

    // A streamed clip that does not loop ends; a second stream takes the music over.
    music->Stop();
    EXPECT_FALSE(music->isPlaying());
    EXPECT_TRUE(WaitFor([&] { return probe.Middle() == 0; }, 0.5)) << "sound after Stop";
    voice->clip = music->clip;
    // Leaves about 0.2 s of the 3 s track, so the end comes well within the wait.
    voice->SetTime(2.8);
    voice->Play();
    EXPECT_TRUE(WaitFor([&] { return !voice->isPlaying(); }, 1.0));
    // Both sources hold the same streamed clip. The one played last gets the stream, and the other
    // must report that it has stopped.
    music->Play();
    voice->Play();
    Engine::Instance().Frame();
    EXPECT_TRUE(voice->isPlaying());
    EXPECT_FALSE(music->isPlaying()) << "one stream at a time";
    voice->Stop();
  }
}

TEST_F(AudioTest, RecordedSamplesBecomeAClip) {
  // The vector behind the pointer lives only until the end of this statement, so the clip is used
  // here after the source samples are gone. 11025 samples at 22050 Hz make 0.5 s.
  const auto clip = AudioClip::FromSamples(Tone(0.5, 22050, 1).data(), 11025, 22050);
  EXPECT_NEAR(clip->length(), 0.5, 0.002);
  OutputProbe probe;
  voice->clip = clip;
  voice->Play();
  // The tone peaks at 12000; the lower limit leaves room for changes from converting the rate.
  EXPECT_TRUE(WaitFor([&] { return probe.Peak() > 10000; }, 0.5));
}

// Accepts either outcome, since a machine may offer no recording device: an error that mentions
// the microphone, or a recording of pure silence.
TEST_F(AudioTest, MicrophoneRecordsSilenceOrFailsCleanly) {
  AudioCapture capture;
  try {
    capture.Start({}, 16000);
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("microphone"), std::string::npos) << e.what();
    EXPECT_FALSE(capture.IsRecording());
    return;
  }
  EXPECT_TRUE(capture.IsRecording());
  // The capture's own rate only has to be positive, while the samples handed out below must be at
  // the 16000 Hz asked for.
  EXPECT_GT(capture.frequency(), 0);
  EXPECT_TRUE(WaitFor([&] { return capture.SampleCount() > 0; }, 1.0));
  capture.Stop();
  const auto samples = capture.Samples();
  EXPECT_FALSE(capture.IsRecording());
  EXPECT_EQ(samples.frequency, 16000);
  EXPECT_TRUE(std::all_of(samples.data.begin(), samples.data.end(), [](float s) { return s == 0; }));
  // The count must still equal what was handed out, so nothing was added after Stop.
  EXPECT_EQ(capture.SampleCount(), samples.data.size()) << "recorded after Stop";
}

// Run with SDL_AUDIODRIVER=disk and SDL_DISKAUDIOFILE set, in a process of its own.
TEST_F(AudioTest, DiskDriverReceivesADecodedPhrase) {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  const char* file = std::getenv("SDL_DISKAUDIOFILE");
  // An ordinary run of the suite ends here as skipped, before anything is played.
  if (!driver || std::string(driver) != "disk" || !file) GTEST_SKIP() << "runs on the disk driver only";
  ASSERT_EQ(AudioSystem::Instance().DriverName(), "disk");

  const auto wav = Wav("phrase.wav", Tone(0.5, 22050, 1, 330, 16000), 22050);
  auto phrase = Encode(wav, AudioType::MPEG);
  // Falls back to the WAV when no MP3 could be made, so this test needs no encoder.
  const AudioType type = phrase.empty() ? AudioType::WAV : AudioType::MPEG;
  if (phrase.empty()) phrase = wav;
  voice->clip = LoadNow("file://" + phrase, type);
  voice->Play();
  ASSERT_TRUE(WaitFor([&] { return !voice->isPlaying(); }, 3.0));
  // Lets the last mixed buffers reach the driver before the device is closed.
  RunFor(0.05);
  AudioSystem::Instance().Close();  // flushes the file

  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // The disk driver writes raw samples without a header, so the bytes are read directly as 16-bit
  // values.
  const auto* out = reinterpret_cast<const std::int16_t*>(bytes.data());
  const std::size_t count = bytes.size() / 2;
  // A sine of 16000 is above 4000 in size for about 84 percent of its period. Half a second in
  // stereo at 44100 Hz is 44100 samples, so some 37000 should count, against a limit of 30870.
  std::size_t loud = 0;
  int peak = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const int v = std::abs(static_cast<int>(out[i]));
    peak = std::max(peak, v);
    if (v > 4000) ++loud;
  }
  // A 330 Hz sine at 16000 is above 4000 for most of each period: over half a second, in two channels.
  EXPECT_GT(loud, static_cast<std::size_t>(0.5 * 44100 * 2 * 0.7)) << bytes.size() << " bytes written";
  EXPECT_NEAR(peak, 16000, 1500);
}

}  // namespace
}  // namespace engine::test
