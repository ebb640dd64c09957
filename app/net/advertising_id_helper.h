#pragma once

#include <string>

namespace app {

// The Android advertising id for the action log.
class AdvertisingIdHelper {
 public:
  static constexpr const char* ReadStoragePermission = "android.permission.READ_EXTERNAL_STORAGE";

  // Empty off Android. On Android asks for the storage permission when it is
  // not granted (without waiting for the answer), then reads the id from the
  // play services; a failure is logged and yields the empty text.
  static std::string GetAndroidAdvertiserId();
};

}  // namespace app
