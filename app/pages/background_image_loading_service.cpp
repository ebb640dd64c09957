/*
 * Maps picture addresses to files in the data directory and reads those files back as sprites. A
 * file name is the last part of its address and has to pass one check before it is joined to a
 * folder. Reading is a routine: the HTTP client fetches the file, the bytes are decoded, the
 * bitmap is offered to the renderer, and the callback gets the sprite last. If a step before that
 * fails, the callback is not called.
 */
#include "app/pages/background_image_loading_service.h"

#include <algorithm>
#include <exception>

#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/files/files.h"
#include "engine/net/http_client.h"
#include "engine/render/bitmap.h"
#include "engine/render/decoded_pictures.h"

namespace app {
namespace {

// A "file:///" address of an absolute path. Bytes that a URL would read as
// syntax ("%", "?", "#", spaces) are escaped, so any file name reaches curl intact.
std::string FileUrl(const std::string& path) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  // Two slashes are enough here, since an absolute path brings the third.
  std::string url = "file://";
  // Bytes are taken as unsigned so that those from 0x80 up, as in UTF-8 names, give a valid index
  // into Hex.
  for (const unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                       c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      url += static_cast<char>(c);
      continue;
    }
    // The high half of the byte comes first: a space, 0x20, becomes %20.
    url += '%';
    url += Hex[c >> 4];
    url += Hex[c & 0xF];
  }
  return url;
}

}  // namespace

std::string BackgroundImageLoadingService::GetPicturesPathDestination(const std::string& path) {
  return engine::JoinPath(engine::PersistentDataPath(), path);
}

std::string BackgroundImageLoadingService::GetPathDestinationByUrl(const std::string& url, const std::string& path) {
  return engine::JoinPath(GetPicturesPathDestination(path), GetFileNameByUrl(url));
}

bool BackgroundImageLoadingService::IsPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(),
                      [](unsigned char c) { return c == '/' || c == '\\' || c < 0x20 || c == 0x7F; });
}

std::string BackgroundImageLoadingService::GetFileNameByUrl(const std::string& url) {
  const auto slash = url.find_last_of('/');
  // "pictures/lake.jpg" gives "lake.jpg", and an address without a slash is used whole. One that
  // ends in a slash gives an empty name, which the check rejects.
  std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
  // The address comes from content or a restored user record: it must not name a file outside the folder.
  if (!IsPlainFileName(name)) throw engine::Error("The address " + url + " does not end in a file name");
  return name;
}

engine::Routine BackgroundImageLoadingService::LoadLocalBgImage(std::string url, std::string extension,
                                                                BgPictureCallback callback, double awaiting) {
  co_await engine::WaitSeconds(awaiting);
  const std::string address = url + extension;
  // The lambda refers to this routine's own url, extension and callback, so the read is awaited
  // here to keep them alive until it ends.
  co_await LoadLocalImage(
      address,
      [&](const Sprite& picture) {
        if (callback) callback(picture, url, extension);
      },
      PicturesFolder);
}

engine::Routine BackgroundImageLoadingService::LoadLocalImage(std::string url, PictureCallback callback,
                                                              std::string innerPath) {
  std::string path;
  try {
    path = GetPathDestinationByUrl(url, innerPath);
  } catch (const std::exception& e) {
    engine::Log::Error(e.what());
    co_return;
  }
  auto request = engine::HttpRequest::Get(FileUrl(path));
  engine::HttpClient::Instance().Send(request);
  co_await engine::AwaitCompletion(request->Done());
  if (request->Outcome() != engine::HttpOutcome::Success) {
    engine::Log::Warning("Cannot read the picture " + path + ": " + request->ErrorText());
    co_return;
  }
  Sprite picture;
  try {
    engine::Bitmap decoded = engine::Bitmap::DecodeBytes(request->Body(), path);
    // The sizes are read before the bitmap is moved away.
    picture = Sprite{path, decoded.width, decoded.height};
    // Shown next, most likely: the renderer takes this copy instead of decoding the file again.
    engine::DecodedPictures::Offer(path, std::move(decoded));
  } catch (const std::exception& e) {
    engine::Log::Error(e.what());
    co_return;
  }
  // Called outside the try, so an exception thrown by the callback is not logged as a decoding
  // failure.
  if (callback) callback(picture);
}

}  // namespace app
