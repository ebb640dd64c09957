#pragma once

#include <string_view>
#include <vector>

#include "app/content/content_records.h"
#include "engine/core/component.h"
#include "engine/core/geometry.h"
#include "engine/core/object_template.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace app {

// One voice as a card: its face and its name.
class VoiceBlock : public engine::Component {
 public:
  static constexpr float Height = 64;

  Voice VoiceObject;
  engine::Text* VoiceName = nullptr;
  engine::Image* FaceImage = nullptr;
  // The face pictures, as the colours of the drawn avatar, indexed by FaceIndexOf.
  std::vector<engine::Color> Faces;
  engine::Button* Button = nullptr;

  void InitVoiceObject(const Voice& voice);
  void SetVoiceFace();
  // The face shown, -1 before any.
  int ShownFace() const { return shownFace; }

  // The face of an imageType; every value the table does not name gets face 0.
  static int FaceIndexOf(std::string_view imageType);
  static std::vector<engine::Color> DefaultFaces();

  static engine::ObjectTemplate Template();
  // A card laid out under parent in the given rectangle.
  static VoiceBlock* Create(engine::GameObject* parent, engine::RectTransform rect);

 private:
  int shownFace = -1;
};

}  // namespace app
