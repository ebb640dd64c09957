#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string_view>

#include "app/content/content_records.h"
#include "app/pages/article_image.h"
#include "engine/core/component.h"
#include "engine/core/object_template.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace app {

class ArticleModal;

// One article in a list: its title and picture, "new" for a week after its
// last update, and a tap that opens it in the reading panel.
class ArticlePreview : public engine::Component {
 public:
  using TimePoint = std::chrono::system_clock::time_point;
  static constexpr int NewForDays = 8;

  engine::Text* Title = nullptr;
  ArticleImage* iconImage = nullptr;
  engine::GameObject* newLabel = nullptr;
  engine::Button* button = nullptr;
  engine::ObjectTemplate articleModalTemplate;
  std::optional<Article> currentArticle;
  // Called with the reading panel once an article is opened.
  std::function<void(ArticleModal&)> OnArticleOpen;

  void SetData(const Article& article);
  // Opens the article set, if any, in a new reading panel over the screens.
  void HandleClick();
  // Whether a tap opens the article (its date could be read).
  bool Opens() const { return opens; }

  // A date ("2026-11-02") or a date and time ("2026-11-02T08:30:00", a space instead of the "T",
  // seconds optional, fractions and a final "Z" for UTC allowed); without "Z" the local time.
  static std::optional<TimePoint> ParseUpdatedAt(std::string_view text);
  // New while less than eight whole days have passed since the update, a later date included.
  static bool IsNew(TimePoint updatedAt, TimePoint now);

  static engine::ObjectTemplate Template(engine::ObjectTemplate modal);

 private:
  bool opens = false;
};

}  // namespace app
