#pragma once

#include <memory>

#include "app/ui/fader_panel.h"

namespace app {

// A reference to a panel that reads as none once the panel is destroyed
// (already when its destruction is queued), never as a dangling pointer.
template <class T>
class PanelRef {
 public:
  PanelRef() = default;
  PanelRef(T* panel) : panel_(panel), token_(panel ? panel->LifeToken() : std::weak_ptr<const void>{}) {}

  T* Get() const {
    if (!panel_ || token_.expired() || panel_->gameObject()->IsDestroyed()) return nullptr;
    return panel_;
  }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }

 private:
  T* panel_ = nullptr;
  std::weak_ptr<const void> token_;
};

}  // namespace app
