#include "app/listening/leave_game.h"

#include "app/listening/following.h"
#include "app/listening/receiver.h"
#include "app/ui/overlay_host.h"
#include "engine/core/awaitables.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"

namespace app {

void LeaveGame::Awake() {
  // A press taken by a panel of the previous scene must not swallow the first press here.
  preventLeaveGame = false;
}

void LeaveGame::LateUpdate() {
  if (engine::Input::BackKeyUp()) OnBackKey();
}

void LeaveGame::OnBackKey() {
  if (preventLeaveGame) {
    preventLeaveGame = false;
    return;
  }
  // Inside a listening the press leaves the listening, never counts towards quitting.
  if (isSceneGame) {
    LeaveListening();
    return;
  }

  ++escapingCount;
  if (auto* panels = OverlayHost::Instance) panels->ShowCloseAppPanel();
  StartRoutine(ClearEscapingCountLater());
  if (escapingCount > 1) {
    ClearEscapingCount();
    engine::Engine::Instance().Quit();
  }
}

void LeaveGame::LeaveListening() {
  if (auto* following = Following::Instance) following->BackFromGame();
  if (auto* receiver = Receiver::Instance) receiver->StartClearPhrases();
}

void LeaveGame::ClearEscapingCount() {
  escapingCount = 0;
  if (auto* panels = OverlayHost::Instance) panels->HideCloseAppPanel();
}

engine::Routine LeaveGame::ClearEscapingCountLater() {
  co_await engine::WaitSeconds(EscapingResetSeconds);
  ClearEscapingCount();
}

}  // namespace app
