#include "app/pages/remote_image.h"

#include <exception>

#include "app/pages/background_image_loading_service.h"
#include "engine/core/awaitables.h"
#include "engine/core/log.h"
#include "engine/files/files.h"
#include "engine/net/http_client.h"

namespace app {

void RemoteImage::SetImage(const std::string& url) {
  std::string path;
  try {
    path = BackgroundImageLoadingService::GetPathDestinationByUrl(url, InnerPath);
  } catch (const std::exception& e) {
    engine::Log::Error(e.what());
    return;
  }
  if (engine::FileExists(path)) {
    StartRoutine(LoadLocal(url));
    return;
  }
  StartRoutine(LoadImageFromServer(url, path));
}

engine::Routine RemoteImage::LoadLocal(std::string url) {
  co_await BackgroundImageLoadingService::LoadLocalImage(
      url, [this](const Sprite& sprite) { handleSuccessfullyLoaded(sprite); }, InnerPath);
}

engine::Routine RemoteImage::LoadImageFromServer(std::string url, std::string path) {
  // The client writes under a temporary name and renames it into place only
  // when the body arrived whole with a success status: a failed download never
  // leaves a file that would stand for the picture from then on.
  auto request = engine::HttpRequest::Get(url);
  request->DownloadToFile(path);
  engine::HttpClient::Instance().Send(request);
  co_await engine::NextFrame();
  if (request->Outcome() == engine::HttpOutcome::ConnectionError) {
    if (OnLoadingError) OnLoadingError();
    engine::Log::Warning("<color=red>Loading data error</color> : " + request->ErrorText());
    co_return;
  }
  co_await engine::AwaitCompletion(request->Done());
  if (request->Outcome() != engine::HttpOutcome::Success) {
    engine::Log::Warning("<color=red>Loading data error</color> : " + request->ErrorText());
    co_return;
  }
  co_await LoadLocal(url);
}

void RemoteImage::handleSuccessfullyLoaded(const Sprite& sprite) {
  if (image) {
    image->source = sprite.source;
    // Kept hidden until then, so an empty element never draws as a blank square.
    image->gameObject()->SetActive(true);
  }
  if (loading) loading->SetActive(false);
  if (OnLoadingSuccess) OnLoadingSuccess();
}

}  // namespace app
