#pragma once

#include "app/ui/fader_panel.h"
#include "engine/core/game_object.h"
#include "engine/core/object_template.h"
#include "engine/core/routine.h"

namespace app {

class PsychologyCategoriesList;

// The Mentor page of the main menu: the psychologist's talks as cards, the
// count of people listening now, and the links to the therapists' site.
class VirtualMentorPage : public FaderPanel {
 public:
  static constexpr float RowGap = 18;

  engine::GameObject* content = nullptr;
  PsychologyCategoriesList* talks = nullptr;

  static engine::ObjectTemplate Template();

 protected:
  // The bottom menu lights the entry of the page that starts.
  void Start() override;

 private:
  // The rows of the scrolled content one under the other, and its height.
  void StackRows();
  engine::Routine StackRowsNextFrame();
};

}  // namespace app
