#pragma once

#include "engine/core/component.h"

namespace platform {

class SimulatedNativePlayer;

// The simulated player's presence in the frame loop: it advances the player
// on frame time and passes on the application's pause and focus events.
class NativePlayerHost : public engine::Component {
 public:
  explicit NativePlayerHost(SimulatedNativePlayer& player) : player_(player) {}
  ~NativePlayerHost() override;
  std::string TypeName() const override { return "NativePlayerHost"; }

 protected:
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;
  void OnDestroy() override;

 private:
  SimulatedNativePlayer& player_;
};

}  // namespace platform
