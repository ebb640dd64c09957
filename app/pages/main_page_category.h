#pragma once

#include <functional>
#include <string>

#include "app/content/content_records.h"
#include "app/state/my_phrase_category_item.h"
#include "engine/core/component.h"
#include "engine/core/object_template.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace app {

class CategoryIcon;
class ProgressBar;

// A card of the main page: an affirmation category, or the "For you" category
// of the welcome questionnaire.
class MainPageCategory : public engine::Component {
 public:
  static constexpr float Height = 168;

  engine::Text* CategoryName = nullptr;
  ProgressBar* progressBar = nullptr;
  CategoryIcon* icon = nullptr;
  engine::Button* Button = nullptr;
  std::string categoryId;
  bool isPollingCategory = false;

  // A tap opens the category's information.
  void SetCategory(const Category& category);
  // A tap runs the "For you" action.
  void SetMyPhraseCategory(const MyPhraseCategoryItem& category);
  void UpdateCategoryProgress();
  // The percentage the card shows.
  int ProgressPercent() const;

  static engine::ObjectTemplate Template();

 protected:
  void OnEnable() override;

 private:
  // What both kinds of card share: the shown fields, the progress and what a tap does.
  void Show(bool polling, const std::string& id, int iconIndex, const std::string& name, std::function<void()> onTap);
  static void OpenForYou(engine::GameObject* card);

  bool subscribed = false;
};

}  // namespace app
