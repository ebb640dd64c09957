#pragma once

#include "engine/core/component.h"
#include "engine/core/object_template.h"

namespace app {

// The registry's articles as previews stacked from the top of this object:
// all of them, or only the first previewCount.
class ArticlesList : public engine::Component {
 public:
  static constexpr float Spacing = 12;

  engine::ObjectTemplate articlePreview;
  bool showAll = true;
  int previewCount = 4;

 protected:
  void Start() override;
};

}  // namespace app
