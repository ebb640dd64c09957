#pragma once

#include <string>

#include "app/content/content_records.h"
#include "app/state/my_phrase_category_item.h"
#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"

namespace app {

class PagedScrollView;
class TitleArticles;

// The main page: a pager of the catalogue (under the "For you" and recent
// category cards), the favourites and the own phrases, chosen by tabs or swipes.
class AffirmationsPage : public FaderPanel {
 public:
  static inline AffirmationsPage* Instance = nullptr;

  engine::ObjectTemplate mainPageCategoryTemplate;
  engine::GameObject* mainPageCategoryContainer = nullptr;
  PagedScrollView* pager = nullptr;

  // Rebuilds the "For you" and recent category cards.
  void InitCategories();

  // The last opened category, else the first default one; none when neither is in the registry.
  static const Category* RecentCategory();
  // The questionnaire's own-phrase category of the current language, once it exists.
  static const MyPhraseCategoryItem* PollingCategory();

  static engine::ObjectTemplate Template();

 protected:
  void Awake() override;
  // The bottom menu lights the entry of the page that starts.
  void Start() override;
  void LateUpdate() override;
  // It lays out again what moved; with nothing moved it changes nothing.
  bool AtRest() const override { return true; }
  void OnDestroy() override;

 private:
  // The scrolled column of the catalogue page, sized to what it holds.
  engine::GameObject* catalogueColumn = nullptr;
  float catalogueTop = 0;
  // The music teaser under the tiles, moved as the list's height changes.
  engine::GameObject* musicTeaser = nullptr;
  TitleArticles* articles = nullptr;
  // The category of the recent card as built, empty without one.
  std::string shownRecentId;
};

}  // namespace app
