#include "app/pages/article_image.h"

#include "app/content/base_urls.h"
#include "engine/core/log.h"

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
  const std::string& url = icons[static_cast<std::size_t>(icon)];
  if (!gameObject()->ActiveInHierarchy()) {
    pending = url;
    return;
  }
  pending.clear();
  if (auto* remote = Remote()) remote->SetImage(url);
}

void ArticleImage::OnEnable() {
  if (pending.empty()) return;
  const std::string url = std::move(pending);
  pending.clear();
  if (auto* remote = Remote()) remote->SetImage(url);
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
