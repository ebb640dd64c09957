/*
 * Puts off loading an article's picture until it is close to the screen. SetImage only notes the
 * address in pending; Update later passes it to the RemoteImage that Remote finds or creates.
 */
#include "app/pages/article_image.h"

#include "app/content/base_urls.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/ui/layout.h"

namespace app {

std::vector<std::string> ArticleImage::ContentIcons() {
  std::vector<std::string> addresses;
  for (int i = 0; i < ContentIconCount; ++i) {
    addresses.push_back(BaseUrls::mainBaseUrlCDN + "/assets/articles/article_" + std::to_string(i) + ".jpg");
  }
  return addresses;
}

void ArticleImage::SetImage(int icon) {
  if (icon < 0 || static_cast<std::size_t>(icon) >= icons.size()) {
    engine::Log::Error("Article icon " + std::to_string(icon) + " is out of range");
    return;
  }
  // A second call before the fetch replaces the first address, which is then not fetched.
  pending = icons[static_cast<std::size_t>(icon)];
}

void ArticleImage::Update() {
  if (pending.empty() || !NearTheScreen()) return;
  // One picture set off a frame: a block of them coming near together decodes over as many frames.
  if (startedOnFrame == engine::Time::frameCount()) return;
  startedOnFrame = engine::Time::frameCount();
  const std::string url = std::move(pending);
  // A moved-from string has no guaranteed value, and an empty one is the sign that nothing waits.
  pending.clear();
  if (auto* remote = Remote()) remote->SetImage(url);
}

bool ArticleImage::NearTheScreen() const {
  if (!engine::Layout::CanvasOf(*gameObject())) return true;
  const engine::Rect r = engine::Layout::ScreenRectOf(*gameObject());
  const auto width = static_cast<float>(engine::Screen::width());
  const auto height = static_cast<float>(engine::Screen::height());
  // On a screen 1000 wide, x must be below 2000 and the right edge above -1000.
  return r.x < 2 * width && r.x + r.width > -width && r.y < 2 * height && r.y + r.height > -height;
}

RemoteImage* ArticleImage::Remote() {
  if (auto* remote = GetComponent<RemoteImage>()) return remote;
  if (!iconImage) return nullptr;
  auto* remote = gameObject()->AddComponent<RemoteImage>();
  remote->image = iconImage;
  remote->InnerPath = InnerPath;
  // The placeholder's shade is dropped once the picture is in.
  remote->OnLoadingSuccess = [this] {
    if (iconImage) iconImage->color = {1, 1, 1, 1};
  };
  return remote;
}

}  // namespace app
