#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/object_template.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace app {

// One suggestion of the advice service; a tap adds it to the own phrases, once.
class SuggestedPhrase : public engine::Component {
 public:
  static constexpr float Height = 76;
  static constexpr float TextRightMargin = 10;

  engine::Text* phrase = nullptr;
  engine::Button* AddButton = nullptr;
  engine::Button* SelfAddButton = nullptr;
  engine::GameObject* AddedIntoMyText = nullptr;
  std::string userQuery;

  void Init(const std::string& text, const std::string& query);
  void HandleAddClick();
  void AddToMyPhrases();
  void ChangeSelectedColor();
  void ExtendTextSize();

  static engine::ObjectTemplate Template();

 protected:
  void OnEnable() override;

 private:
  bool bound = false;
};

}  // namespace app
