#pragma once

#include <optional>

#include "app/pages/sprite.h"

namespace app {

// The picture behind every screen (the scene object "Landscape"). The listening
// settings service above answers it; the background picture panel calls it.
class BackgroundHolder {
 public:
  static inline BackgroundHolder* Current = nullptr;

  virtual ~BackgroundHolder() = default;
  // The built-in picture; none when the drawn sky is the default.
  virtual const std::optional<Sprite>& DefaultPicture() const = 0;
  // Puts the picture in, hides it at once and fades it in.
  virtual void ShowPicture(const Sprite& picture) = 0;
  // The built-in picture at once, without a fade (the drawn sky when there is none).
  virtual void ShowDefaultPicture() = 0;
};

}  // namespace app
