#pragma once

#include "engine/core/component.h"
#include "engine/ui/event_handlers.h"

namespace engine {

// The base of the widgets the user operates: the interactable flag, the
// pressed state and the focus. A press on an interactable widget selects it.
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
 public:
  bool interactable = true;

  // Interactable itself and under every enclosing opacity group.
  bool IsInteractable() const;
  bool IsPressed() const { return pressed; }
  bool IsSelected() const;
  void Select();

  void OnPointerDown(PointerEventData& data) override;
  void OnPointerUp(PointerEventData& data) override;
  void OnSelect() override {}
  void OnDeselect() override {}

 protected:
  void OnDisable() override;

 private:
  bool pressed = false;
};

}  // namespace engine
