#pragma once

#include <string>
#include <vector>

#include "app/pages/remote_image.h"
#include "engine/core/component.h"
#include "engine/ui/image.h"

namespace app {

// The picture of an article: one of the content's article pictures, fetched
// once into the "articleImage" folder and shown from there afterwards.
class ArticleImage : public engine::Component {
 public:
  static constexpr const char* InnerPath = "articleImage";
  static constexpr int ContentIconCount = 6;

  // The addresses of the pictures available to articles, by icon number.
  std::vector<std::string> icons;
  engine::Image* iconImage = nullptr;

  // Shows icons[icon]; an icon outside the list leaves the picture as it is.
  void SetImage(int icon);
  // The content's article pictures on the CDN: article_<i>.jpg.
  static std::vector<std::string> ContentIcons();

 protected:
  void OnEnable() override;

 private:
  RemoteImage* Remote();

  // Asked for while hidden (a panel filled before it is shown): fetched once it is shown.
  std::string pending;
};

}  // namespace app
