#pragma once

#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"

namespace app {

// Sign-in with Google or Apple.
class AuthPanel : public FaderPanel {
 public:
  // The panel last created, while it lives.
  static inline AuthPanel* Instance = nullptr;

  static engine::ObjectTemplate Template();

 protected:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace app
