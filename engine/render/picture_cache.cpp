/*
 * Serves pictures as Cairo surfaces at an exact size and tint. Sized takes the decoded picture
 * from Original, looks for a copy under path, size and tint, and on a miss resamples the original
 * and multiplies the tint in by hand. Originals stay for the cache's lifetime; copies carry the
 * frame they were last asked for, which EndFrame compares with its frame counter to drop stale
 * ones.
 */
#include "engine/render/picture_cache.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/render/decoded_pictures.h"

namespace engine {
namespace {

// A copy unused for this many frames is dropped.
constexpr long PictureKeepFrames = 120;
// Above this a copy is not worth keeping; the original is resampled each frame.
constexpr int MaxCopySide = 4096;

// Rounds each channel to 8 bits, so nearly equal tints share one copy: 0.5 gives 127.5, then 128.
// Alpha is left out.
std::uint32_t TintKey(Color tint) {
  auto channel = [](float c) { return std::uint32_t(std::lround(std::clamp(c, 0.0f, 1.0f) * 255)); };
  return (channel(tint.r) << 16) | (channel(tint.g) << 8) | channel(tint.b);
}

// Cairo writes through the surface only when it is a drawing target.
cairo_surface_t* SurfaceOver(const Bitmap& bitmap) {
  // The surface borrows these pixels, so the bitmap must outlive it and keep its buffer in place.
  auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(bitmap.pixels.data()));
  return cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height, bitmap.width * 4);
}

}  // namespace

PictureCache::~PictureCache() {
  for (auto& [key, copy] : copies_) cairo_surface_destroy(copy->surface);
}

const Bitmap* PictureCache::Original(const std::string& path) {
  auto it = originals_.find(path);
  if (it == originals_.end()) {
    std::unique_ptr<Bitmap> decoded;
    try {
      if (auto ready = DecodedPictures::Take(path)) {
        decoded = std::make_unique<Bitmap>(std::move(*ready));
      } else {
        decoded = std::make_unique<Bitmap>(Bitmap::Decode(path));
      }
    } catch (const std::exception& e) {
      Log::Error(e.what());
    }
    // A failed decode is stored as null, so later calls return null without trying the file again.
    it = originals_.emplace(path, std::move(decoded)).first;
  }
  return it->second.get();
}

cairo_surface_t* PictureCache::Sized(const std::string& path, int width, int height, Color tint) {
  const Bitmap* original = Original(path);
  if (!original || width <= 0 || height <= 0 || width > MaxCopySide || height > MaxCopySide) return nullptr;
  const std::uint32_t tintKey = TintKey(tint);
  const std::string key =
      path + '\n' + std::to_string(width) + 'x' + std::to_string(height) + '#' + std::to_string(tintKey);
  if (auto it = copies_.find(key); it != copies_.end()) {
    it->second->lastUsed = frame_;
    return it->second->surface;
  }

  auto copy = std::make_unique<Copy>();
  copy->pixels = Bitmap(width, height);
  copy->surface = SurfaceOver(copy->pixels);
  copy->lastUsed = frame_;
  {
    cairo_surface_t* sourceSurface = SurfaceOver(*original);
    cairo_t* cr = cairo_create(copy->surface);
    // The scale must come before the source, whose pattern is tied to the matrix in force when it
    // is set.
    cairo_scale(cr, double(width) / original->width, double(height) / original->height);
    cairo_set_source_surface(cr, sourceSurface, 0, 0);
    // Box-filtered downscaling once here keeps small icons from shimmering. Down to half size
    // bilinear sampling misses nothing and is many times faster on a screen-sized picture.
    const bool mild = width * 2 >= original->width && height * 2 >= original->height;
    cairo_pattern_set_filter(cairo_get_source(cr), mild ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_GOOD);
    // Without padding, samples at the border would mix with the transparent outside and fade the
    // edges.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(sourceSurface);
  }
  // Cairo must finish its own writes before the loop below touches the pixels directly.
  cairo_surface_flush(copy->surface);
  if (tintKey != 0xFFFFFFu) {
    const std::uint32_t tr = (tintKey >> 16) & 0xFF, tg = (tintKey >> 8) & 0xFF, tb = tintKey & 0xFF;
    for (auto& p : copy->pixels.pixels) {
      const std::uint32_t r = ((p >> 16) & 0xFF) * tr / 255, g = ((p >> 8) & 0xFF) * tg / 255,
                          b = (p & 0xFF) * tb / 255;
      // The pixels are premultiplied, and a tint factor never raises a channel, so none comes to
      // exceed the kept alpha. A channel of 200 under a factor of 128 gives 100.
      p = (p & 0xFF000000u) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(copy->surface);
  cairo_surface_t* surface = copy->surface;
  copies_.emplace(key, std::move(copy));
  return surface;
}

void PictureCache::EndFrame() {
  ++frame_;
  // A copy last used at frame 0 survives the 120th call and goes at the 121st.
  std::erase_if(copies_, [this](auto& entry) {
    if (frame_ - entry.second->lastUsed <= PictureKeepFrames) return false;
    cairo_surface_destroy(entry.second->surface);
    return true;
  });
}

}  // namespace engine
