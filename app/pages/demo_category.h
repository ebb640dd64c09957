#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/object_template.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace app {

class CategoryIcon;
class ProgressBar;

// The card of the recent category with its heading: "You recently listened
// to" once a category was opened, "Let's start" before.
class DemoCategory : public engine::Component {
 public:
  engine::Text* Title = nullptr;
  engine::Text* CategoryName = nullptr;
  engine::Text* PhrasesCount = nullptr;
  ProgressBar* progressBar = nullptr;
  CategoryIcon* icon = nullptr;
  engine::Button* ContinueButton = nullptr;

  static engine::ObjectTemplate Template();

  void UpdateCategoryProgress();

 protected:
  void Start() override;

 private:
  // The heading and the recent category as they stand now.
  void Show();

  std::string categoryId;
};

}  // namespace app
