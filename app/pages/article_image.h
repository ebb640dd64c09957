#pragma once

#include <string>
#include <vector>

#include "app/pages/remote_image.h"
#include "engine/core/component.h"
#include "engine/ui/image.h"

namespace app {

// The picture of an article: one of the content's article pictures, fetched
// once into the "articleImage" folder and shown from there afterwards. It is
// fetched and decoded once it is shown within a screen of the screen, so the main
// page's block of articles, under the whole catalogue, costs nothing until it is
// scrolled near.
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
  // On a frame after the one that asked for it, once its page has laid it out.
  void Update() override;
  // Waiting for a scroll, it has nothing to do.
  bool AtRest() const override { return pending.empty() || !NearTheScreen(); }

 private:
  RemoteImage* Remote();
  // Within a screen's width and height of the screen.
  bool NearTheScreen() const;

  // Asked for and not yet fetched.
  std::string pending;
  static inline long startedOnFrame = -1;
};

}  // namespace app
