#pragma once

#include "app/content/content_records.h"
#include "engine/core/component.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace app {

// One entry of the language list: a button labelled with the language's name.
class LanguageItem : public engine::Component {
 public:
  engine::Text* myBtnText = nullptr;
  engine::Button* myBtn = nullptr;
  Language myLanguage;
};

}  // namespace app
