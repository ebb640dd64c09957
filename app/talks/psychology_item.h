#pragma once

#include "app/content/content_records.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object_template.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace app {

class PsychologistInfoPanel;
class PsychologyImage;

// A talk as a card of the talk list: its picture, its name and a play mark;
// a tap opens the talk's information panel.
class PsychologyItem : public engine::Component {
 public:
  static constexpr float Width = 196;
  static constexpr float Height = 236;

  engine::Text* Title = nullptr;
  PsychologyImage* iconImage = nullptr;
  engine::GameObject* PlayImage = nullptr;
  engine::Button* button = nullptr;
  engine::ObjectTemplate InfoPaneTemplate;
  Category currentCategory;

  void SetData(const Category& category);
  // The information panel of the card's talk, shown as an overlay; none without a panel manager.
  PsychologistInfoPanel* OpenInfoPanel();

  static engine::ObjectTemplate Template();

 protected:
  void Awake() override;
};

}  // namespace app
