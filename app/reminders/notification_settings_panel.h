#pragma once

#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"

namespace app {

// The reminder switches and times.
class NotificationSettingsPanel : public FaderPanel {
 public:
  // The panel last created, while it lives.
  static inline NotificationSettingsPanel* Instance = nullptr;

  static engine::ObjectTemplate Template();

 protected:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace app
