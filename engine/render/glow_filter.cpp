/*
 * Lays a soft halo over a frame, in place. Apply sets the size of the small grid, then runs the
 * stages in order: TakeBrightParts fills the red, green and blue planes, BlurRows and BlurColumns
 * spread them, and Upsample packs them into pixels and adds those to the frame. The buffers are
 * members reused between calls, so a stage must overwrite what the last call left there, and one
 * object cannot run two Apply calls at once.
 */
#include "engine/render/glow_filter.h"

#include <algorithm>
#include <cmath>

#include "engine/render/packed_pixel.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {
namespace {

// SecondWeights and the j < 2 tests in Upsample and Widen are worked out for 4, so this number
// cannot change alone.
constexpr int Downscale = 4;

// A quarter-resolution sample lies between full pixels 4k+1 and 4k+2, so the
// four pixels of small pixel k blend it with its neighbours in eighths:
// 3:5 and 1:7 with the one before, 7:1 and 5:3 with the one after.
constexpr std::uint32_t SecondWeights[Downscale] = {5, 7, 1, 3};

}  // namespace

bool GlowFilter::TakeBrightParts(const Bitmap& frame, float threshold, float gain) {
  // Red and blue summed in one word, green in another: sixteen pixels of 255 stay within 12 bits.
  std::vector<std::uint32_t> redBlue(static_cast<std::size_t>(width_)), green(static_cast<std::size_t>(width_));
  bool anyBright = false;
  for (int sy = 0; sy < height_; ++sy) {
    const int y0 = sy * Downscale;
    const int y1 = std::min(y0 + Downscale, frame.height);
    std::fill(redBlue.begin(), redBlue.end(), 0u);
    std::fill(green.begin(), green.end(), 0u);
    for (int y = y0; y < y1; ++y) {
      const std::uint32_t* row = frame.pixels.data() + std::size_t(y) * frame.width;
      for (int sx = 0; sx < width_; ++sx) {
        const std::uint32_t* p = row + sx * Downscale;
        const int n = std::min(Downscale, frame.width - sx * Downscale);
        std::uint32_t rb = 0, g = 0;
        if (n == Downscale) {
          rb = (p[0] & 0x00FF00FFu) + (p[1] & 0x00FF00FFu) + (p[2] & 0x00FF00FFu) + (p[3] & 0x00FF00FFu);
          g = (p[0] & 0x0000FF00u) + (p[1] & 0x0000FF00u) + (p[2] & 0x0000FF00u) + (p[3] & 0x0000FF00u);
        } else {
          for (int i = 0; i < n; ++i) {
            rb += p[i] & 0x00FF00FFu;
            g += p[i] & 0x0000FF00u;
          }
        }
        redBlue[std::size_t(sx)] += rb;
        green[std::size_t(sx)] += g;
      }
    }
    for (int sx = 0; sx < width_; ++sx) {
      const int columns = std::min(Downscale, frame.width - sx * Downscale);
      // Blocks at the right and bottom edges average only the pixels they have: a frame 10 wide
      // has three blocks, the last with 2 columns, which would come out too dark if divided by 4.
      const float scale = 1.0f / (255.0f * float((y1 - y0) * columns));
      const float r = float(redBlue[std::size_t(sx)] >> 16) * scale;
      const float g = float(green[std::size_t(sx)] >> 8) * scale;
      const float b = float(redBlue[std::size_t(sx)] & 0xFFFFu) * scale;
      const float brightness = std::max({r, g, b});
      const std::size_t i = std::size_t(sy) * width_ + sx;
      // Zeros must be written, as the planes still hold the last call's light. The test also
      // catches black at threshold 0, which would otherwise divide by zero below.
      if (brightness <= threshold) {
        planes_[0][i] = planes_[1][i] = planes_[2][i] = 0;
        continue;
      }
      // The colour is kept and only its excess brightness glows.
      const float k = (brightness - threshold) / brightness * gain;
      // With threshold 0.5 and intensity 1 the gain is 3, so a brightest channel of 0.8 becomes
      // (0.8 - 0.5) * 3 = 0.9 and the others keep their proportion to it.
      planes_[0][i] = r * k;
      planes_[1][i] = g * k;
      planes_[2][i] = b * k;
      anyBright = true;
    }
  }
  return anyBright;
}

// Box passes keep their edges by repeating the outermost samples.
void GlowFilter::BlurRows(std::vector<float>& plane, int radius) {
  const float norm = 1.0f / float(2 * radius + 1);
  // Room for radius samples before the row and radius + 1 after it; the extra one is read by the
  // last slide of the window, at index width_ + 2 * radius.
  scratch_.resize(std::size_t(width_ + 2 * radius + 1));
  for (int y = 0; y < height_; ++y) {
    float* row = plane.data() + std::size_t(y) * width_;
    std::fill(scratch_.begin(), scratch_.begin() + radius, row[0]);
    std::copy(row, row + width_, scratch_.begin() + radius);
    std::fill(scratch_.begin() + radius + width_, scratch_.end(), row[width_ - 1]);
    float sum = 0;
    for (int i = 0; i < 2 * radius + 1; ++i) sum += scratch_[std::size_t(i)];
    for (int x = 0; x < width_; ++x) {
      // The window for x is centred on the old row[x]. Sliding it adds one sample and drops one,
      // so a larger radius costs hardly more.
      row[x] = sum * norm;
      sum += scratch_[std::size_t(x + 2 * radius + 1)] - scratch_[std::size_t(x)];
    }
  }
}

void GlowFilter::BlurColumns(std::vector<float>& plane, int radius) {
  const float norm = 1.0f / float(2 * radius + 1);
  // The rows are read from a copy because the plane is overwritten from the top while the window
  // still has to drop its old rows. One running sum per column lets the loops go row by row
  // through memory.
  scratch_.assign(plane.begin(), plane.end());
  sums_.assign(std::size_t(width_), 0.0f);
  auto row = [&](int y) { return scratch_.data() + std::size_t(std::clamp(y, 0, height_ - 1)) * width_; };
  for (int y = -radius; y <= radius; ++y) {
    const float* r = row(y);
    for (int x = 0; x < width_; ++x) sums_[std::size_t(x)] += r[x];
  }
  for (int y = 0; y < height_; ++y) {
    float* out = plane.data() + std::size_t(y) * width_;
    const float* add = row(y + radius + 1);
    const float* drop = row(y - radius);
    for (int x = 0; x < width_; ++x) {
      out[x] = sums_[std::size_t(x)] * norm;
      sums_[std::size_t(x)] += add[x] - drop[x];
    }
  }
}

void GlowFilter::Upsample(Bitmap& frame) {
  // The light as pixels; the alpha is the brightest channel, so that adding it
  // keeps every colour within its alpha over any pixel, transparent ones too.
  light_.resize(std::size_t(width_) * height_);
  for (std::size_t i = 0; i < light_.size(); ++i) {
    auto channel = [](float v) { return std::uint32_t(std::clamp(v * 255.0f + 0.5f, 0.0f, 255.0f)); };
    const std::uint32_t r = channel(planes_[0][i]), g = channel(planes_[1][i]), b = channel(planes_[2][i]);
    light_[i] = (std::max({r, g, b}) << 24) | (r << 16) | (g << 8) | b;
  }
  // Stretched across first, once per small row; then each full row blends two of them.
  wide_.resize(std::size_t(frame.width) * height_);
  litRows_.assign(std::size_t(height_), false);
  for (int sy = 0; sy < height_; ++sy) {
    const std::uint32_t* in = light_.data() + std::size_t(sy) * width_;
    std::uint32_t lit = 0;
    for (int x = 0; x < width_; ++x) lit |= in[x];
    litRows_[std::size_t(sy)] = lit != 0;
    std::uint32_t* out = wide_.data() + std::size_t(sy) * frame.width;
    // A dark row is cleared rather than skipped, since wide_ may hold old pixels and a lit
    // neighbour may be blended with this row.
    if (lit)
      Widen(in, out, frame.width);
    else
      std::fill(out, out + frame.width, 0u);
  }
  for (int y = 0; y < frame.height; ++y) {
    // Row 5 has k = 1 and j = 1, so it blends small rows 0 and 1 with weights 1 and 7. Rows 0 and
    // 1 clamp to small row 0 twice and take it unchanged.
    const int k = y / Downscale, j = y % Downscale;
    const int first = std::clamp(j < 2 ? k - 1 : k, 0, height_ - 1);
    const int second = std::clamp(j < 2 ? k : k + 1, 0, height_ - 1);
    if (!litRows_[std::size_t(first)] && !litRows_[std::size_t(second)]) continue;
    AddBlend(frame.pixels.data() + std::size_t(y) * frame.width, wide_.data() + std::size_t(first) * frame.width,
             wide_.data() + std::size_t(second) * frame.width, SecondWeights[j], frame.width);
  }
}

void GlowFilter::Widen(const std::uint32_t* in, std::uint32_t* out, int fullWidth) const {
  for (int k = 0; k < width_; ++k) {
    const std::uint32_t before = in[std::max(k - 1, 0)];
    const std::uint32_t at = in[k];
    const std::uint32_t after = in[std::min(k + 1, width_ - 1)];
    const int x0 = k * Downscale;
    for (int j = 0; j < Downscale && x0 + j < fullWidth; ++j) {
      out[x0 + j] =
          j < 2 ? PackedPixel::Lerp8(before, at, SecondWeights[j]) : PackedPixel::Lerp8(at, after, SecondWeights[j]);
    }
  }
}

void GlowFilter::AddBlend(std::uint32_t* out, const std::uint32_t* a, const std::uint32_t* b, std::uint32_t weight,
                          int count) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  // Channels are widened to 16 bits, where the largest sum, 255 * 8 + 4 = 2044, fits. The added
  // four rounds as Lerp8 does, so both loops give the same pixels.
  const __m128i wb = _mm_set1_epi16(short(weight)), wa = _mm_set1_epi16(short(8 - weight));
  const __m128i four = _mm_set1_epi16(4);
  auto blend = [&](__m128i p, __m128i q) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(p, wa), _mm_mullo_epi16(q, wb)), four), 3);
  };
  for (; x + 4 <= count; x += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
    const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
    const __m128i light = _mm_packus_epi16(blend(_mm_unpacklo_epi8(p, zero), _mm_unpacklo_epi8(q, zero)),
                                           blend(_mm_unpackhi_epi8(p, zero), _mm_unpackhi_epi8(q, zero)));
    auto* target = reinterpret_cast<__m128i*>(out + x);
    _mm_storeu_si128(target, _mm_adds_epu8(_mm_loadu_si128(target), light));
  }
#endif
  // Finishes the last pixels that do not fill a group of four, or does the whole row without SSE2.
  for (; x < count; ++x) out[x] = PackedPixel::AddSaturated(out[x], PackedPixel::Lerp8(a[x], b[x], weight));
}

void GlowFilter::Apply(Bitmap& frame, const GlowSettings& settings) {
  if (frame.width <= 0 || frame.height <= 0 || settings.intensity <= 0) return;
  width_ = (frame.width + Downscale - 1) / Downscale;
  height_ = (frame.height + Downscale - 1) / Downscale;
  for (auto& plane : planes_) plane.resize(std::size_t(width_) * height_);

  // Stopping short of 1 keeps the divisor of gain above zero.
  const float threshold = std::clamp(settings.threshold, 0.0f, 0.999f);
  // Normalised so that the threshold moves where glow starts, not how strong white glows; the
  // blur spreads the light thin, so it starts out stronger than the pixel it comes from.
  const float gain = 1.5f * settings.intensity / (1.0f - threshold);
  if (!TakeBrightParts(frame, threshold, gain)) return;

  // blurSize is a percentage of the small height, so the halo scales with the frame: 1080 rows
  // give height_ 270, and a blurSize of 2 gives 5.4, rounded to 5.
  const int radius = std::max(1, int(std::lround(settings.blurSize * float(height_) * 0.01f)));
  const int passes = std::clamp(settings.blurIterations, 1, 8);
  for (auto& plane : planes_) {
    for (int i = 0; i < passes; ++i) {
      BlurRows(plane, radius);
      BlurColumns(plane, radius);
    }
  }

  Upsample(frame);
}

}  // namespace engine
