#pragma once

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

// Arithmetic on whole premultiplied ARGB pixels, two channels per integer
// operation, for the loops that touch every pixel of a frame.
struct PackedPixel {
  // Every channel times weight/256 (weight 0..256), rounded down.
  static std::uint32_t Scale(std::uint32_t p, std::uint32_t weight) {
    const std::uint32_t rb = (((p & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
    const std::uint32_t ag = (((p >> 8) & 0x00FF00FFu) * weight) & 0xFF00FF00u;
    return rb | ag;
  }
  // Blends a to b channel by channel, weight of b in eighths (0..8), rounded.
  static std::uint32_t Lerp8(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
    const std::uint32_t rb =
        (((a & 0x00FF00FFu) * (8 - weight) + (b & 0x00FF00FFu) * weight + 0x00040004u) >> 3) & 0x00FF00FFu;
    const std::uint32_t ag =
        ((((a >> 8) & 0x00FF00FFu) * (8 - weight) + ((b >> 8) & 0x00FF00FFu) * weight + 0x00040004u) >> 3) &
        0x00FF00FFu;
    return rb | (ag << 8);
  }
  // Channel by channel, clamped at 255.
  static std::uint32_t AddSaturated(std::uint32_t a, std::uint32_t b) {
#if defined(__SSE2__)
    return std::uint32_t(_mm_cvtsi128_si32(_mm_adds_epu8(_mm_cvtsi32_si128(int(a)), _mm_cvtsi32_si128(int(b)))));
#else
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      out |= std::min<std::uint32_t>(255, ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) << shift;
    }
    return out;
#endif
  }
  // Source over destination.
  static std::uint32_t Over(std::uint32_t source, std::uint32_t destination) {
    return source + Scale(destination, 256 - (source >> 24));
  }
};

}  // namespace engine
