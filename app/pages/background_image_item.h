#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/content/content_records.h"
#include "app/pages/sprite.h"
#include "engine/core/component.h"
#include "engine/core/object_template.h"
#include "engine/net/http_client.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"

namespace app {

// One preview of the background picture panel: the built-in default, or a
// registry picture shown from the pictures folder once its archive is there.
// Choosing it shows the picture behind every screen and marks it in every
// open preview.
class BackgroundImageItem : public engine::Component {
 public:
  enum class State { Empty, Downloading, Ready, Hidden };

  engine::Button* ItemButton = nullptr;
  engine::Image* PreviewImage = nullptr;
  engine::GameObject* Preloader = nullptr;
  engine::GameObject* selectedImage = nullptr;
  // The drawn sky that stands for a default without a picture of its own.
  engine::GameObject* DefaultSky = nullptr;
  // The picture's address without extension; empty for the default item.
  std::string currentUrl;

  void Init(const Picture& picture);
  void InitDefault(const std::optional<Sprite>& DefaultSprite);

  State state() const { return loadState; }
  bool IsSelected() const;
  // The archive request while it runs (and after, until the item goes).
  const std::shared_ptr<engine::HttpRequest>& request() const { return downloadRequest; }

  static engine::ObjectTemplate Template();

 protected:
  void Start() override;

 private:
  engine::Routine DownloadArchive();
  void Fail();
  void LoadPreview();
  void ChoosePicture();
  void ChooseDefault();
  void ShowSelection(const std::string& selection);

  bool isDefault = false;
  State loadState = State::Empty;
  std::shared_ptr<engine::HttpRequest> downloadRequest;
};

}  // namespace app
