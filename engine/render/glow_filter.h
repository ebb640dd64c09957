#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/bitmap.h"
#include "engine/world/glow_settings.h"

namespace engine {

// The screen-space glow: the frame's bright parts, taken at a quarter of its
// resolution, blurred by repeated box passes and added back, stretched to
// full size with bilinear filtering.
class GlowFilter {
 public:
  void Apply(Bitmap& frame, const GlowSettings& settings);

 private:
  // Returns whether any block is bright enough to glow.
  bool TakeBrightParts(const Bitmap& frame, float threshold, float gain);
  void BlurRows(std::vector<float>& plane, int radius);
  void BlurColumns(std::vector<float>& plane, int radius);
  void Upsample(Bitmap& frame);
  // One small row of light stretched to the full width.
  void Widen(const std::uint32_t* in, std::uint32_t* out, int fullWidth) const;
  // Adds to a full row the blend of two widened rows, weight of b in eighths.
  static void AddBlend(std::uint32_t* out, const std::uint32_t* a, const std::uint32_t* b, std::uint32_t weight,
                       int count);

  int width_ = 0;
  int height_ = 0;
  std::vector<float> planes_[3];
  std::vector<float> scratch_;
  std::vector<float> sums_;
  std::vector<std::uint32_t> light_;
  std::vector<std::uint32_t> wide_;
  std::vector<bool> litRows_;
};

}  // namespace engine
