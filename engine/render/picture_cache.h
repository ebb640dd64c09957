#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/geometry.h"
#include "engine/render/bitmap.h"

namespace engine {

// Pictures decoded once per path, and copies of them resampled to the size
// they are drawn at and tinted, so that a frame mostly copies pixels.
class PictureCache {
 public:
  PictureCache() = default;
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  // The decoded size, or none when the file cannot be decoded (logged once).
  const Bitmap* Original(const std::string& path);
  // The picture at width x height pixels with its colours multiplied by the
  // tint's (its alpha is left to the caller); owned by the cache.
  cairo_surface_t* Sized(const std::string& path, int width, int height, Color tint);
  // Drops the copies no frame asked for in a while.
  void EndFrame();

 private:
  struct Copy {
    Bitmap pixels;
    cairo_surface_t* surface = nullptr;
    long lastUsed = 0;
  };

  std::unordered_map<std::string, std::unique_ptr<Bitmap>> originals_;
  std::unordered_map<std::string, std::unique_ptr<Copy>> copies_;
  long frame_ = 0;
};

}  // namespace engine
