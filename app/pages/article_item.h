#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/object_template.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace app {

// A title with a text that folds out below it on a tap of the toggle, the
// block growing to the text's height over 0.9 s and shrinking back.
class ArticleItem : public engine::Component {
 public:
  static constexpr double Duration = 0.9;
  // Of the folded height, the part the text's own height replaces when open.
  static constexpr float TitleOverlap = 40;

  engine::Text* Title = nullptr;
  engine::Text* ArticleText = nullptr;
  engine::Button* ToggleButton = nullptr;
  float initialHeight = 0;
  bool isOpened = false;

  void SetArticle(const std::string& title, const std::string& text);
  void ToggleOpening();
  bool Animating() const { return static_cast<bool>(animation); }

  static engine::ObjectTemplate Template();

 protected:
  void Start() override;

 private:
  engine::Routine AnimateHeight(float target);
  float Height() const;
  void SetHeight(float height);

  engine::RoutineRef animation;
};

}  // namespace app
