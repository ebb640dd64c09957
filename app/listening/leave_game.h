#pragma once

namespace app {

// The listening screen's back-key handling. A fader that consumed the back
// key sets preventLeaveGame so the listening ignores that press once.
class LeaveGame {
 public:
  static inline bool preventLeaveGame = false;
};

}  // namespace app
