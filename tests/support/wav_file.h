/*
 * Builds WAV test audio in memory: Tone makes samples, and WavBytes puts a 44-byte header before
 * them.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testsupport {

// The bytes of a 16-bit PCM WAV file holding the interleaved samples.
inline std::string WavBytes(const std::vector<std::int16_t>& samples, int frequency, int channels = 1) {
  // Copies the integer as it lies in memory, which gives WAV's little-endian order on a
  // little-endian host.
  auto u32 = [](std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [](std::uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
  const auto dataSize = static_cast<std::uint32_t>(samples.size() * 2);
  const auto rate = static_cast<std::uint32_t>(frequency);
  const auto ch = static_cast<std::uint16_t>(channels);
  // The RIFF size leaves out its own first 8 bytes, hence 36 + dataSize: 3 samples give 42.
  std::string out = "RIFF" + u32(36 + dataSize) + "WAVEfmt " + u32(16) + u16(1) + u16(ch) + u32(rate) +
                    u32(rate * ch * 2) + u16(static_cast<std::uint16_t>(ch * 2)) + u16(16) + "data" + u32(dataSize);
  out.append(reinterpret_cast<const char*>(samples.data()), dataSize);
  return out;
}

// A mono sine tone of `count` samples.
inline std::vector<std::int16_t> Tone(std::uint32_t count, int frequency, double hz, double amplitude) {
  std::vector<std::int16_t> samples(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    // At 8000 samples a second, a 1000 Hz tone peaks at i = 2. The amplitude is in sample units,
    // at most 32767.
    samples[i] = static_cast<std::int16_t>(amplitude * std::sin(i * hz * 2 * M_PI / frequency));
  }
  return samples;
}

}  // namespace testsupport
