/*
 * Yields the advertising id on Android and reduces other platforms, as well as any standard
 * exception on the way, to empty text.
 */
#include "app/net/advertising_id_helper.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/files/files.h"
#include "platform/device_identifier.h"
#include "platform/native_player.h"
#include "platform/permissions.h"

namespace app {

std::string AdvertisingIdHelper::GetAndroidAdvertiserId() {
  if (platform::CurrentPlatform() != platform::RuntimePlatform::Android) return {};
  // Covers the permission calls as well as the read, so a standard exception from either stays out
  // of ActionLogEvents::OnEnable, which has no handler of its own.
  try {
    if (!platform::Permissions::HasUserAuthorizedPermission(ReadStoragePermission)) {
      platform::Permissions::RequestUserPermission(ReadStoragePermission);
    }
    return platform::AdvertisingId(engine::PersistentDataPath());
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("=============== ADV ID EXCEPTION =============== ") + e.what());
    return {};
  }
}

}  // namespace app
