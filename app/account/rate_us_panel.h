#pragma once

#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"
#include "engine/core/routine.h"
#include "engine/ui/button.h"

namespace app {

// Invites the user to rate the application. The first view asks whether the
// user likes it: yes rates, no turns to the second view, which offers a mail
// to support, rating anyway or later. Closing it with the cross (or rating
// from it) means it is never offered again.
class RateUsPanel : public FaderPanel {
 public:
  engine::GameObject* RatePart = nullptr;
  engine::GameObject* NegativePart = nullptr;
  engine::Button* CloseButton = nullptr;
  engine::Button* MailButton = nullptr;
  engine::Button* PositiveButton = nullptr;
  engine::Button* NegativeButton = nullptr;
  engine::Button* RateAnywayButton = nullptr;
  engine::Button* CancelButton = nullptr;
  engine::Button* ShareButton = nullptr;

  static engine::ObjectTemplate Template();

 protected:
  void Start() override;
};

}  // namespace app
