#pragma once

#include "engine/core/component.h"

namespace app {

// The container of the listening panels that lie in the page area, below
// every overlay.
class PagePanelsWrapper : public engine::Component {
 public:
  static inline PagePanelsWrapper* Instance = nullptr;

 protected:
  void Awake() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
};

}  // namespace app
