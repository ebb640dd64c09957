/*
 * Turns float samples into 16-bit PCM WAV files and cuts silence off both ends of a clip. Save
 * completes the file name, creates the folder and writes the bytes from Encode, which puts a
 * header before the converted samples. TrimSilence is separate and returns a new clip, leaving its
 * source unchanged.
 */
#include "app/ownphrases/sav_wav.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/files/files.h"

namespace app {
namespace {

// Writes the lowest byte first, as WAV requires, whatever the machine's byte order.
void PutU32(std::string& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

void PutU16(std::string& out, std::size_t at, std::uint16_t value) {
  out[at] = static_cast<char>(value & 0xff);
  out[at + 1] = static_cast<char>(value >> 8);
}

bool EndsWithWav(const std::string& path) {
  constexpr std::string_view Extension = ".wav";
  if (path.size() < Extension.size()) return false;
  // Only the path's letters are lowered, so "a.WAV" also counts and gets no second extension.
  return std::equal(Extension.begin(), Extension.end(), path.end() - Extension.size(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

}  // namespace

std::int16_t SavWav::ToPcm16(float sample) {
  // Clamping prevents overflow in the cast, which drops the fraction: 0.5 gives 16383, and -1
  // gives -32767.
  return static_cast<std::int16_t>(std::clamp(sample, -1.0f, 1.0f) * 32767.0f);
}

std::string SavWav::Encode(const engine::AudioSamples& samples) {
  const auto channels = static_cast<std::uint16_t>(samples.channels);
  const auto rate = static_cast<std::uint32_t>(samples.frequency);
  const std::size_t dataBytes = samples.data.size() * 2;
  std::string out(HeaderSize + dataBytes, '\0');
  out.replace(0, 4, "RIFF");
  // The RIFF size leaves out the first 8 bytes, the tag and the size itself.
  PutU32(out, 4, static_cast<std::uint32_t>(out.size() - 8));
  out.replace(8, 4, "WAVE");
  out.replace(12, 4, "fmt ");
  PutU32(out, 16, 16);
  PutU16(out, 20, 1);
  PutU16(out, 22, channels);
  PutU32(out, 24, rate);
  // Bytes per second: 44100 Hz stereo gives 176400, with 4 bytes per frame in the next field.
  PutU32(out, 28, rate * channels * 2);
  PutU16(out, 32, static_cast<std::uint16_t>(channels * 2));
  PutU16(out, 34, 16);
  out.replace(36, 4, "data");
  PutU32(out, 40, static_cast<std::uint32_t>(dataBytes));
  std::size_t at = HeaderSize;
  for (float sample : samples.data) {
    PutU16(out, at, static_cast<std::uint16_t>(ToPcm16(sample)));
    at += 2;
  }
  return out;
}

void SavWav::Save(std::string filepath, const engine::AudioClip& clip) {
  if (!EndsWithWav(filepath)) filepath += ".wav";
  engine::Log::Info(filepath);
  engine::CreateDirectories(std::filesystem::path(filepath).parent_path().string());
  engine::WriteFileAtomic(filepath, Encode(clip.samples()));
}

std::shared_ptr<engine::AudioClip> SavWav::TrimSilence(const engine::AudioClip& clip, float min) {
  const auto& source = clip.samples();
  const auto& data = source.data;
  const auto heard = [min](float s) { return std::fabs(s) > min; };
  const auto channels = static_cast<std::size_t>(std::max(1, source.channels));
  // Whole frames only, so that the channels stay in step.
  std::size_t first = static_cast<std::size_t>(std::find_if(data.begin(), data.end(), heard) - data.begin());
  std::size_t end =
      data.size() - static_cast<std::size_t>(std::find_if(data.rbegin(), data.rend(), heard) - data.rbegin());
  // With two channels and sound only at samples 3 and 4 of 8, first goes from 3 to 2 and end from
  // 5 to 6, keeping two whole frames.
  first -= first % channels;
  end = std::min(data.size(), (end + channels - 1) / channels * channels);
  engine::AudioSamples trimmed;
  trimmed.channels = source.channels;
  trimmed.frequency = source.frequency;
  // In a silent clip first is the size and end is 0, so the result has no samples.
  if (first < end)
    trimmed.data.assign(data.begin() + static_cast<std::ptrdiff_t>(first),
                        data.begin() + static_cast<std::ptrdiff_t>(end));
  return engine::AudioClip::FromSamples(std::move(trimmed));
}

}  // namespace app
