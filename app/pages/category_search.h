#pragma once

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/static_event.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"

namespace app {

// The catalogue's search field: every edit announces the whole query; the
// close button, shown only while there is text, empties the field and
// announces the empty query.
class CategorySearch : public engine::Component {
 public:
  static inline engine::Event<std::string> onSearchValueChanged;

  engine::InputField* searchField = nullptr;
  engine::Button* closeButton = nullptr;

  void Clear();

  // Lower case as the user reads it: Latin, Greek and Cyrillic letters, other text unchanged.
  static std::string ToLowerText(std::string_view text);
  // Whether the name holds the query anywhere, ignoring letter case; an empty query matches every name.
  static bool Matches(std::string_view name, std::string_view query);

  // A rounded field with a magnifier and a close button under parent.
  static CategorySearch* Create(engine::GameObject* parent, engine::RectTransform rect);

 protected:
  void Start() override;

 private:
  void ShowCloseButtonFor(const std::string& query);
  static void Announce(const std::string& query);
};

}  // namespace app
