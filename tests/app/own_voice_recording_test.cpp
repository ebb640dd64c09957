// Own-voice takes: the microphone layer recording a known signal, trimmed and
// written as 16-bit PCM WAV. The microphone tests run again in a process of
// their own on SDL's disk driver (see CMakeLists.txt), which reads capture
// input from a raw file: here a tone of a known length.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/ownphrases/sav_wav.h"
#include "app_test_fixture.h"
#include "engine/audio/audio_system.h"
#include "engine/files/files.h"
#include "platform/microphone.h"

namespace apptest {
namespace {

// Samples per second for the tone, the clips and the microphone alike, so sample counts compare
// directly: three seconds are 61440 samples.
constexpr int RecordingRate = 20480;

// A tone that never sits exactly on zero, so trimming keeps all of it.
std::vector<float> Tone(double seconds, float amplitude = 0.5f) {
  std::vector<float> out(static_cast<std::size_t>(seconds * RecordingRate));
  for (std::size_t i = 0; i < out.size(); ++i) {
    // The phase of 0.3 makes the first sample about 0.148 at the default amplitude. Without it the
    // tone would start on exactly zero, and trimming would drop that sample and shift the rest.
    out[i] = amplitude * static_cast<float>(std::sin(2 * M_PI * 440.0 * static_cast<double>(i) / RecordingRate + 0.3));
  }
  return out;
}

// Built from an iterator range, so zero bytes are kept and do not end the string.
std::string Bytes(std::initializer_list<std::uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

// Least significant byte first, as WAV stores its numbers: 20480 is 0x5000 and becomes 00 50 00
// 00.
std::string U32(std::uint32_t v) {
  return Bytes({std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)});
}
std::string U16(std::uint16_t v) { return Bytes({std::uint8_t(v), std::uint8_t(v >> 8)}); }

// Reads sample i in the host's byte order, which matches the file on a little-endian machine.
// There is no bounds check, so the size has to be known to cover i.
std::int16_t SampleAt(const std::string& wav, std::size_t i) {
  std::int16_t v;
  std::memcpy(&v, wav.data() + app::SavWav::HeaderSize + 2 * i, 2);
  return v;
}

class OwnVoiceTakeTest : public AppTestFixture {
 protected:
  static std::shared_ptr<engine::AudioClip> Clip(std::vector<float> data, int channels = 1,
                                                 int frequency = RecordingRate) {
    return engine::AudioClip::FromSamples({std::move(data), channels, frequency});
  }
};

TEST_F(OwnVoiceTakeTest, SamplesBeyondFullScaleAreClampedNotWrapped) {
  struct Case {
    float sample;
    std::int16_t expected;
  };
  // Full scale is 32767 in both directions, and the fraction is cut towards zero: 0.5 gives
  // 16383.5 and is kept as 16383, -0.5 as -16383.
  for (const Case& c : {Case{1.5f, 32767}, Case{-1.5f, -32767}, Case{1.0f, 32767}, Case{-1.0f, -32767},
                        Case{40.0f, 32767}, Case{0.5f, 16383}, Case{-0.5f, -16383}, Case{0.0f, 0}}) {
    EXPECT_EQ(app::SavWav::ToPcm16(c.sample), c.expected) << c.sample;
  }
  const std::string path = engine::JoinPath(folder, "Audio/myOwn/loud");
  app::SavWav::Save(path, *Clip({1.25f, -2.0f, 0.25f}));
  const std::string wav = engine::ReadFile(path + ".wav");
  // Three mono samples of two bytes each follow the header.
  ASSERT_EQ(wav.size(), app::SavWav::HeaderSize + 6);
  EXPECT_EQ(SampleAt(wav, 0), 32767);
  EXPECT_EQ(SampleAt(wav, 1), -32767);
  EXPECT_EQ(SampleAt(wav, 2), 8191);
}

TEST_F(OwnVoiceTakeTest, TrimmingDropsSilenceAtBothEndsOnly) {
  struct Case {
    const char* name;
    std::vector<float> data;
    int channels;
    std::vector<float> expected;
  };
  // With a threshold of 0 only samples of exactly zero count as silence, and zeros between sounds
  // stay. In the stereo case the frames are (0, 0), (0, 0.3), (0.4, 0), (0, 0): the middle two are
  // kept whole, because cutting single samples would swap the channels.
  const std::vector<Case> cases = {
      {"silence around a sound", {0, 0, 0.2f, 0, -0.1f, 0, 0}, 1, {0.2f, 0, -0.1f}},
      {"nothing to trim", {0.1f, 0.2f}, 1, {0.1f, 0.2f}},
      {"silent throughout", {0, 0, 0, 0}, 1, {}},
      {"empty", {}, 1, {}},
      {"whole frames of two channels", {0, 0, 0, 0.3f, 0.4f, 0, 0, 0}, 2, {0, 0.3f, 0.4f, 0}},
  };
  for (const Case& c : cases) {
    const auto trimmed = app::SavWav::TrimSilence(*Clip(c.data, c.channels), 0);
    EXPECT_EQ(trimmed->samples().data, c.expected) << c.name;
    EXPECT_EQ(trimmed->samples().channels, c.channels) << c.name;
    EXPECT_EQ(trimmed->samples().frequency, RecordingRate) << c.name;
  }
  app::SavWav::Save(engine::JoinPath(folder, "a.WAV"), *Clip({0.1f}));
  EXPECT_TRUE(engine::FileExists(engine::JoinPath(folder, "a.WAV"))) << "the extension in any case is kept";
  EXPECT_FALSE(engine::FileExists(engine::JoinPath(folder, "a.WAV.wav")));
}

// On the disk driver only: SDL_DISKAUDIOFILEIN is what the microphone hears.
class OwnVoiceMicrophoneTest : public OwnVoiceTakeTest {
 protected:
  // A skip here leaves out the test body, but TearDown still runs, so the base fixture is set up
  // before the driver is looked at.
  void SetUp() override {
    OwnVoiceTakeTest::SetUp();
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (!driver || std::string(driver) != "disk") GTEST_SKIP() << "runs on the disk driver only";
  }
  // A failed ASSERT can leave a recording running, so the devices are ended before the base
  // fixture is torn down. The empty name covers what Mike() returns when no device is listed.
  void TearDown() override {
    for (const auto& device : platform::Microphone::devices()) platform::Microphone::End(device);
    platform::Microphone::End({});
    OwnVoiceTakeTest::TearDown();
  }

  // What the microphone will hear, as raw 32-bit floats at the take's rate; silence after it.
  void Feed(const std::vector<float>& samples) {
    const std::string path = engine::JoinPath(folder, "microphone.raw");
    // The stream is a temporary, so the file is flushed and closed by the end of this statement,
    // before the variable names it. Feed therefore comes before Start in each test.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 4));
    setenv("SDL_DISKAUDIOFILEIN", path.c_str(), 1);
  }

  static std::string Mike() {
    const auto devices = platform::Microphone::devices();
    return devices.empty() ? std::string() : devices.front();
  }

  // Polls every 5 ms and tests the condition before the deadline, so one that already holds
  // succeeds whatever the time allowed. The steady clock keeps changes of the system time out of
  // the wait.
  static bool WaitFor(const std::function<bool()>& condition, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
};

TEST_F(OwnVoiceMicrophoneTest, AToneOfThreeSecondsIsKeptAsAWavOfItsSamples) {
  const auto tone = Tone(3);
  Feed(tone);
  const std::string mike = Mike();
  platform::Microphone::Start(mike, 15, RecordingRate);
  ASSERT_TRUE(platform::Microphone::IsRecording(mike));
  // Stopped by hand a while after the tone ended: the silence after it is trimmed away.
  ASSERT_TRUE(WaitFor([] { return platform::Microphone::Take().Frames() >= 4 * RecordingRate; }, 30));
  platform::Microphone::End(mike);
  const auto take = app::SavWav::TrimSilence(*engine::AudioClip::FromSamples(platform::Microphone::Take()), 0);
  const std::string path = engine::JoinPath(folder, "Audio/myOwn/phrase-id");
  app::SavWav::Save(path, *take);

  const std::string wav = engine::ReadFile(path + ".wav");
  const std::size_t count = (wav.size() - app::SavWav::HeaderSize) / 2;
  // The tolerance of 1024 samples is 50 ms at this rate.
  EXPECT_NEAR(static_cast<double>(count), 3.0 * RecordingRate, 1024) << "about three seconds";
  // The RIFF size leaves out its own first 8 bytes. The format block is 16 bytes long: PCM, one
  // channel, the rate, two bytes per sample in the byte rate and block size, 16 bits. A full 61440
  // samples would give a data size of 122880 and a RIFF size of 122916.
  const std::string header = "RIFF" + U32(static_cast<std::uint32_t>(wav.size() - 8)) + "WAVE" + "fmt " + U32(16) +
                             U16(1) + U16(1) + U32(RecordingRate) + U32(RecordingRate * 2) + U16(2) + U16(16) + "data" +
                             U32(static_cast<std::uint32_t>(count * 2));
  ASSERT_GE(wav.size(), app::SavWav::HeaderSize);
  EXPECT_EQ(wav.substr(0, app::SavWav::HeaderSize), header);
  // The count may differ slightly from the tone's, so only the common part is compared. The cast
  // cuts fractions as ToPcm16 does, and a peak of 0.5 needs no clamping.
  for (std::size_t i = 0; i < std::min(count, tone.size()); ++i) {
    ASSERT_EQ(SampleAt(wav, i), static_cast<std::int16_t>(tone[i] * 32767)) << "sample " << i;
  }

  // Opened again, the recording keeps its own rate and length.
  const auto clip = Await(engine::AudioClip::Load("file:///" + path + ".wav", engine::AudioType::WAV));
  EXPECT_EQ(clip->samples().frequency, RecordingRate);
  EXPECT_EQ(clip->samples().Frames(), count);
}

TEST_F(OwnVoiceMicrophoneTest, ATakeEndsByItselfAtItsLength) {
  // The tone outlasts the 15 second limit, so it is the limit and not the end of the input that
  // fixes the length.
  Feed(Tone(20));
  const std::string mike = Mike();
  platform::Microphone::Start(mike, 15, RecordingRate);
  ASSERT_TRUE(WaitFor([&] { return !platform::Microphone::IsRecording(mike); }, 60));
  // The take can still be read after recording has stopped; 15 seconds are 307200 frames.
  EXPECT_EQ(platform::Microphone::Take().Frames(), 15u * RecordingRate);
}

}  // namespace
}  // namespace apptest
