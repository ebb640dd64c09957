// Any bytes given to the registry as any content document either parse or
// throw; nothing else may happen (no crash, no hang, no leak).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/content/data_service.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  app::DataService registry;
  using Setter = void (app::DataService::*)(std::string_view);
  for (Setter set : {&app::DataService::SetConfigObject, &app::DataService::SetCategoriesObject,
                     &app::DataService::SetMusicObject, &app::DataService::SetPictureObject,
                     &app::DataService::SetNotificationsObject, &app::DataService::SetArticlesObject,
                     &app::DataService::SetVoicesObject, &app::DataService::SetTranslationsObject}) {
    try {
      (registry.*set)(text);
    } catch (const std::exception&) {
    }
  }
  return 0;
}
