#pragma once

#include "engine/core/component.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/slider.h"

namespace app {

// Turns a slider from 0 to 1 into an on/off switch: it cannot be dragged, and
// a press flips it. The owner hears the change from the slider's own event.
class Toggler : public engine::Component, public engine::IPointerDownHandler {
 public:
  void OnPointerDown(engine::PointerEventData& data) override;

 protected:
  void Awake() override;
  void Start() override;

 private:
  engine::Slider* slider_ = nullptr;
};

}  // namespace app
