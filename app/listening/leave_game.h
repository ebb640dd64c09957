#pragma once

#include "app/ui/fader.h"
#include "engine/core/component.h"

namespace app {

// The back key once no fading panel took it: inside a listening it leaves the
// listening; outside, a first press shows the close-application panel and a
// second one within two seconds quits.
class LeaveGame : public engine::Component {
 public:
  static constexpr double EscapingResetSeconds = 2.0;

  // The next back press was already handled by a panel that closed on it.
  static inline bool& preventLeaveGame = Fader::backKeyHandled;
  // A listening is on screen.
  static inline bool isSceneGame = false;

  int escapingCount = 0;

  void ClearEscapingCount();

 protected:
  void Awake() override;
  // After every Update, so the faders have marked the press as theirs by then.
  void LateUpdate() override;
  // It polls for the back key alone.
  bool AtRest() const override { return true; }

 private:
  void OnBackKey();
  void LeaveListening();
  engine::Routine ClearEscapingCountLater();
};

}  // namespace app
