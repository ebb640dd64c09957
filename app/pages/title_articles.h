#pragma once

#include "engine/core/component.h"
#include "engine/core/geometry.h"
#include "engine/ui/button.h"

namespace app {

class ArticlesList;

// The articles block of another page: a heading with a button that opens
// the articles page, over the first few articles.
class TitleArticles : public engine::Component {
 public:
  static constexpr float HeadingHeight = 40;
  static constexpr int PreviewCount = 3;

  engine::Button* GoToPageButton = nullptr;
  ArticlesList* list = nullptr;

  // The heading and the previews below it, once the list has been filled.
  float Height() const;

  static TitleArticles* Create(engine::GameObject* parent, engine::RectTransform rect);

 protected:
  void Start() override;
};

}  // namespace app
