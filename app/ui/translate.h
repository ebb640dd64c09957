#pragma once

#include <string>

#include "engine/core/component.h"

namespace app {

// Replaces the text of its element by the translation of a key, falling back
// to the English text when the current translations have none.
class Translate : public engine::Component {
 public:
  Translate() = default;
  Translate(std::string key, std::string en) : key(std::move(key)), en(std::move(en)) {}

  std::string key;
  std::string en;
  // Take the key from the element's text, once, at its first translation.
  bool getKeyFromText = false;

  void TranslateTo();

 protected:
  void Start() override { TranslateTo(); }

 private:
  bool translated = false;
};

}  // namespace app
