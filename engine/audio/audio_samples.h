#pragma once

#include <cstddef>
#include <vector>

namespace engine {

// Sound as recorded or as a WAV file holds it: interleaved float samples,
// nominally in [-1, 1] (a recording can stray past), at their own rate.
struct AudioSamples {
  std::vector<float> data;
  int channels = 1;
  int frequency = 0;

  std::size_t Frames() const { return channels > 0 ? data.size() / static_cast<std::size_t>(channels) : 0; }
  bool Empty() const { return data.empty(); }
};

}  // namespace engine
