/*
 * Chooses the id that requests are sent under: the one in the user record if present, else a
 * digest of the device identifier.
 */
#include "app/net/user_identity.h"

#include "app/net/easy_md5.h"
#include "app/state/app_user_settings_manager.h"
#include "engine/files/files.h"
#include "platform/device_identifier.h"

namespace app {

std::string UserIdentity::GetUniqDeviceId() {
  const std::string identifier = platform::UniqueDeviceIdentifier(engine::PersistentDataPath());
  auto digest = EasyMD5::Hash(identifier);
  return digest && !digest->empty() ? *digest : identifier;
}

std::string UserIdentity::GetProfileIdOrIfNotDeviceId() {
  const auto* manager = AppUserSettingsManager::Instance;
  // A record with an empty id counts as not signed in, so the device id is used then as well.
  if (manager && !manager->data.inner_user_id.empty()) return manager->data.inner_user_id;
  return GetUniqDeviceId();
}

}  // namespace app
