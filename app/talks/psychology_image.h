#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/image.h"

namespace app {

// A talk's picture: one of the pictures the application carries, chosen by
// the talk's image_id.
class PsychologyImage : public engine::Component {
 public:
  // The picture files, by index.
  std::vector<std::string> icons;
  engine::Image* iconImage = nullptr;

  // Shows icons[icon]; an index outside the pictures leaves the picture as it was.
  void SetImage(int icon);

  // The talks' pictures drawn at build time: <pictures>/talks/<index>.jpg.
  static std::vector<std::string> DefaultIcons();
  // A picture of the given rectangle under parent, with the default pictures.
  static PsychologyImage* Create(engine::GameObject* parent, engine::RectTransform rect, float cornerRadius);
};

}  // namespace app
