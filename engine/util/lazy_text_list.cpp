#include "engine/util/lazy_text_list.h"

#include "engine/util/json_text_reader.h"

namespace engine {

void LazyTextList::Read() const {
  // The array was checked when it was skipped, so the direct reader settles it.
  texts_ = ReadJsonRecord<std::vector<std::string>>(array_);
  array_ = {};
  document_.reset();
}

}  // namespace engine
