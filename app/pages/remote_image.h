#pragma once

#include <functional>
#include <string>

#include "app/pages/sprite.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/ui/image.h"

namespace app {

// A picture given by its address: downloaded once into a cache folder of the
// data directory, then always shown from there. A download that fails leaves
// no file behind, so the next showing tries again.
class RemoteImage : public engine::Component {
 public:
  static constexpr const char* DefaultInnerPath = "musicImage";

  // The element that receives the picture; its object is shown once a picture is in it.
  engine::Image* image = nullptr;
  engine::GameObject* loading = nullptr;
  std::string InnerPath = DefaultInnerPath;
  std::function<void()> OnLoadingSuccess;
  std::function<void()> OnLoadingError;

  void SetImage(const std::string& url);
  void handleSuccessfullyLoaded(const Sprite& sprite);

 private:
  engine::Routine LoadImageFromServer(std::string url, std::string path);
  engine::Routine LoadLocal(std::string url);
};

}  // namespace app
