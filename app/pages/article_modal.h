#pragma once

#include <string>

#include "app/content/content_records.h"
#include "app/pages/article_image.h"
#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"

namespace app {

// The reading panel: an article's picture, title and text, scrolled.
class ArticleModal : public FaderPanel {
 public:
  engine::Text* Header = nullptr;
  engine::Text* ArticleText = nullptr;
  app::ArticleImage* ArticleImage = nullptr;
  engine::ScrollRect* scroll = nullptr;

  // Fills the panel and brings the text back to its top.
  void SetArticle(const Article& article);

  static engine::ObjectTemplate Template();

 protected:
  void LateUpdate() override;

 private:
  // Sizes the picture, the title and the text to the width of the view.
  void Arrange(float width);

  float arrangedWidth = 0;
  std::string arrangedText;
};

}  // namespace app
