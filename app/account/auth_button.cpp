/*
 * Keeps one button in step with the sign-in state and makes its tap do the opposite of that state.
 * The state is read from the user record on each enabling and again at each tap, while the auth
 * status event switches the labels in between. Signing out runs in a fixed order: sound, session,
 * record, then a reload of the start scene.
 */
#include "app/account/auth_button.h"

#include "app/account/sign_in_session.h"
#include "app/audio/sounds_controller.h"
#include "app/state/app_user_settings_manager.h"
#include "app/ui/overlay_host.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/core/scene.h"

namespace app {
namespace {

// The scene every screen is rebuilt from, named as the scenes register it.
constexpr const char* StartScene = "StartScene";

}  // namespace

// Signed in means a non-empty inner_user_id. Before the manager exists the answer is false, so the
// button offers to sign in.
bool AuthButton::isLoggedIn() {
  const auto* manager = AppUserSettingsManager::Instance;
  return manager && !manager->data.inner_user_id.empty();
}

void AuthButton::Awake() {
  if (auto* button = GetComponent<engine::Button>()) button->AddListener([this] { OnClick(); });
}

void AuthButton::OnEnable() {
  ShowLabels(isLoggedIn());
  // The labels are refreshed at every enabling, but the subscription is made once; without the
  // flag each re-enabling would add another handler.
  if (subscribed) return;
  subscribed = true;
  Subscribe(AppUserSettingsManager::OnUserAuthStatusChanged, [this](bool loggedIn) { ShowLabels(loggedIn); });
}

void AuthButton::ShowLabels(bool loggedIn) {
  if (LoginText) LoginText->gameObject()->SetActive(!loggedIn);
  if (LogoutText) LogoutText->gameObject()->SetActive(loggedIn);
}

void AuthButton::OnClick() {
  // Asks for the state again instead of trusting the visible label.
  if (!isLoggedIn()) {
    if (auto* host = OverlayHost::Instance) host->ShowAuthPanel();
    return;
  }
  if (auto* sounds = SoundsController::Instance) sounds->StopCategory();
  // The session goes first, so the signed-out record that comes back is never sent under it.
  (void)SignInSession::SignOut();
  if (auto* manager = AppUserSettingsManager::Instance) manager->Logout();
  engine::SceneManager::LoadSceneAsync(StartScene);
}

AuthButton* AuthButton::Add(engine::GameObject* parent, const std::string& name, engine::RectTransform rect) {
  auto* button = PanelFrame::AddButton(parent, name, "", rect);
  auto* object = button->gameObject();
  // The button's own label gives way to the two of this component.
  if (auto* label = object->FindChild("Text")) label->SetActive(false);
  // The component starts with null labels and gets them just below, which is why ShowLabels checks
  // both.
  auto* component = object->AddComponent<AuthButton>();
  component->LoginText = PanelFrame::AddText(object, "LoginText", PanelFrame::Tr("sign_in", "Sign in"),
                                             engine::RectTransform::Stretch(), theme::BodySize, theme::TextOnAccent);
  component->LogoutText = PanelFrame::AddText(object, "LogoutText", PanelFrame::Tr("logout", "Sign out"),
                                              engine::RectTransform::Stretch(), theme::BodySize, theme::TextOnAccent);
  for (auto* text : {component->LoginText, component->LogoutText}) text->raycastTarget = false;
  // Both labels fill the same rectangle, so one has to be hidden; signed out is the starting look
  // until OnEnable reads the real state.
  component->LogoutText->gameObject()->SetActive(false);
  return component;
}

}  // namespace app
