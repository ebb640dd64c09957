// Any bytes given to the registry as any content document either parse or
// throw; nothing else may happen (no crash, no hang, no leak). The categories
// document, read straight from the text, gives what the tree reader gives:
// the same records, or an error with the same message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/content/data_service.h"
#include "engine/util/json_record.h"
#include "engine/util/json_text_reader.h"

namespace {

template <class Read>
std::string Outcome(Read read) {
  try {
    return "record " + engine::ToJsonText(read());
  } catch (const std::exception& e) {
    return std::string("error ") + e.what();
  }
}

}  // namespace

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
  const auto direct = engine::TryReadJsonRecordDirectly<app::CategoriesObject>(text);
  const std::string tree = Outcome([&] { return engine::FromJsonText<app::CategoriesObject>(text); });
  if (direct && "record " + engine::ToJsonText(*direct) != tree) std::abort();
  if (Outcome([&] { return engine::ReadJsonRecord<app::CategoriesObject>(text); }) != tree) std::abort();
  return 0;
}
