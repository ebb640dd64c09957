#pragma once

#include <optional>
#include <string>

#include "engine/render/bitmap.h"

namespace engine {

// Pictures that a loader has already decoded (to check that a file is a
// picture before showing it), held for the renderer, which takes each once
// instead of decoding the same file again. Only the most recent ones are
// kept, up to a few megabytes, for when nothing draws. Main thread only.
class DecodedPictures {
 public:
  static constexpr std::size_t MaxBytes = 16u << 20;

  static void Offer(const std::string& path, Bitmap bitmap);
  static std::optional<Bitmap> Take(const std::string& path);
  static void Clear();
};

}  // namespace engine
