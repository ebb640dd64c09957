#pragma once

#include <functional>
#include <string>

#include "app/pages/sprite.h"
#include "engine/core/routine.h"

namespace app {

// Where downloaded pictures live and how they are read back. Files are named
// after the last part of their address inside a folder of the data directory.
class BackgroundImageLoadingService {
 public:
  static constexpr const char* PicturesFolder = "pictures";

  using PictureCallback = std::function<void(const Sprite& picture)>;
  using BgPictureCallback =
      std::function<void(const Sprite& picture, const std::string& url, const std::string& extension)>;

  // The folder path inside the data directory.
  static std::string GetPicturesPathDestination(const std::string& path);
  // The file named after the address in that folder. Throws engine::Error when
  // the name would leave the folder (see GetFileNameByUrl).
  static std::string GetPathDestinationByUrl(const std::string& url, const std::string& path);
  // The part after the last "/". Throws engine::Error for a name that is not
  // one plain file name: empty, "." or "..", or holding "\" or a control character.
  static std::string GetFileNameByUrl(const std::string& url);
  static bool IsPlainFileName(const std::string& name);

  // Waits `awaiting` seconds, then reads url + extension from the pictures
  // folder and hands the picture on with url and extension.
  static engine::Routine LoadLocalBgImage(std::string url, std::string extension, BgPictureCallback callback,
                                          double awaiting);
  // Reads the file of url in innerPath through the HTTP client as a file
  // address and hands on the decoded picture; a failure is logged, nothing called.
  static engine::Routine LoadLocalImage(std::string url, PictureCallback callback, std::string innerPath);
};

}  // namespace app
