/*
 * Turns a button press into a microphone permission request and passes a granted answer on as
 * OnPermissionGranted; a refusal, or an answer about another permission, is dropped.
 */
#include "app/ownphrases/mike_permission.h"

#include "platform/microphone.h"
#include "platform/permissions.h"

namespace app {

void MikePermission::Awake() {
  if (!button) button = GetComponent<engine::Button>();
  if (button) button->AddListener([] { platform::Microphone::RequestPermission(); });
  answered = platform::Permissions::OnAnswered.Subscribe([](const std::string& permission, bool granted) {
    if (permission != platform::Microphone::Permission || !granted) return;
    OnPermissionGranted.Invoke();
  });
}

}  // namespace app
