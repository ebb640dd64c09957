#pragma once

#include <cairo.h>

#include <cstddef>
#include <unordered_map>

#include "engine/ui/image.h"

namespace engine {

// The coverage of shape elements (rounded, outlined or partly filled ones) as
// masks, one for each size, fill and place within a pixel: filling such a
// path anew costs several times more than compositing its mask, and most
// frames draw the same shapes at the same places.
class ShapeMasks {
 public:
  // A shape under a matrix that only moves and scales it, drawn in a mask
  // whose first pixel is at offset (whole pixels) from the shape's corner.
  struct Key {
    double offsetX = 0, offsetY = 0;  // the shape's corner in the mask, in pixels
    double scaleX = 1, scaleY = 1;
    double width = 0, height = 0;  // in the shape's own space
    double radius = 0, outline = 0;
    bool filled = false;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;
    friend bool operator==(const Key&, const Key&) = default;
  };

  ShapeMasks() = default;
  ~ShapeMasks();
  ShapeMasks(const ShapeMasks&) = delete;
  ShapeMasks& operator=(const ShapeMasks&) = delete;

  // The mask for the key, or none yet; owned by the cache.
  cairo_surface_t* Find(const Key& key);
  // Takes the mask made for the key.
  void Keep(const Key& key, cairo_surface_t* mask);
  // Drops the masks no frame asked for in a while, and all but this frame's
  // when they grow past their budget (a list scrolled by fractions of a pixel).
  void EndFrame();

 private:
  struct Hash {
    std::size_t operator()(const Key& key) const;
  };
  struct Entry {
    cairo_surface_t* surface = nullptr;
    std::size_t bytes = 0;
    long lastUsed = 0;
  };

  std::unordered_map<Key, Entry, Hash> masks_;
  std::size_t bytes_ = 0;
  long frame_ = 0;
};

}  // namespace engine
