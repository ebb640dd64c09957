#pragma once

#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/toggle.h"

namespace app {

// The category icon set comes from the catalogue's art, which sits above
// this room; the main scene hands it over. Without it an icon is a plain badge.
struct MyPhrasesIconArt {
  std::function<engine::GameObject*(engine::GameObject* parent, engine::RectTransform rect)> create;
  std::function<void(engine::GameObject* icon, int index)> set;
  int count = 1;
};

// The small pieces the own-phrases screens share.
class MyPhrasesWidgets {
 public:
  static inline MyPhrasesIconArt iconArt;

  static engine::GameObject* AddIcon(engine::GameObject* parent, engine::RectTransform rect);
  static void SetIcon(engine::GameObject* icon, int index);
  // A sliding on/off switch at the right edge of a row.
  static engine::Toggle* AddSwitch(engine::GameObject* parent, engine::RectTransform rect);
  // A round button with a one-character label.
  static engine::Button* AddRoundButton(engine::GameObject* parent, const std::string& name, const std::string& label,
                                        engine::RectTransform rect);
  // A framed text field with its placeholder.
  static engine::InputField* AddInput(engine::GameObject* parent, const std::string& name, const std::string& hint,
                                      engine::RectTransform rect, bool multiLine);
  // Rows stacked from the top of a scroll content with a gap, sized to them.
  static void StackRows(engine::GameObject* content, float gap);
};

}  // namespace app
