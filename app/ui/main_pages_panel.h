#pragma once

#include "app/ui/fader.h"
#include "engine/core/component.h"

namespace app {

// The main pages area, shown and hidden on request of the panel manager
// through the fader on the same object.
class MainPagesPanel : public engine::Component {
 public:
  void Show();
  void Hide();

 protected:
  void Start() override;

 private:
  Fader* fader_ = nullptr;
};

}  // namespace app
