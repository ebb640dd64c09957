/*
 * Runs a sign-in with Google or Apple from the tap to the server's answer. A button starts a
 * coroutine that marks the panel busy and waits for SignInSession, which Update drives frame by
 * frame. On success the session is kept and HandleLoggedIn registers the user with the server,
 * raises the events and hides the panel. Closing or destroying the panel cancels a running
 * sign-in, and each coroutine checks a life token after waiting before it touches the panel again.
 */
#include "app/account/auth_panel.h"

#include <utility>

#include "app/account/sign_in_session.h"
#include "app/net/action_log_events.h"
#include "app/net/auth_requests_service.h"
#include "app/state/app_user_settings_manager.h"
#include "app/ui/load_bar.h"
#include "app/ui/overlay_host.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/core/log.h"

namespace app {

// The base class has its own Awake, which has to be called from here because this override
// replaces it.
void AuthPanel::Awake() {
  FaderPanel::Awake();
  Instance = this;
}

void AuthPanel::OnEnable() {
  // Listeners are added at the first enabling only; a second set would start two sign-ins with one
  // tap.
  if (wired) return;
  wired = true;
  SetBusy(false);
  // Close only raises the event here; this listener does not hide the panel itself.
  if (CloseButton) CloseButton->AddListener([this] { onAuthPanelClose.Invoke(); });
  if (LoginGoogleButton) LoginGoogleButton->AddListener([this] { (void)GoogleSignIn(); });
  if (LoginAppleButton) LoginAppleButton->AddListener([this] { (void)AppleSignIn(); });
}

void AuthPanel::Update() { SignInSession::UpdateSignIn(); }

void AuthPanel::OnPanelClose() { SignInSession::Cancel(); }

void AuthPanel::OnDestroy() {
  SignInSession::Cancel();
  // A newer panel may already have taken Instance, and destroying the older one must not clear it.
  if (Instance == this) Instance = nullptr;
}

// Blocks both provider buttons while the spinner shows, so a second sign-in cannot be started from
// the panel. CloseButton stays usable, as closing is the way to cancel.
void AuthPanel::SetBusy(bool busy) {
  if (Loader) Loader->SetActive(busy);
  for (auto* button : {LoginGoogleButton, LoginAppleButton}) {
    if (button) button->interactable = !busy;
  }
}

engine::Task<> AuthPanel::GoogleSignIn() {
  // Taken before the first wait. The panel can be destroyed while the browser is open, and after
  // that no member may be used.
  const auto alive = LifeToken();
  SetBusy(true);
  auto result = co_await SignInSession::Begin(SignInType::Google);
  if (alive.expired()) co_return;
  using Outcome = platform::SignInResult::Outcome;
  // Cancelling leaves the panel open for another try, while a failure hides it and shows a message
  // over the screen.
  if (result.outcome == Outcome::Cancelled) {
    engine::Log::Info("GoogleSignIn canceled");
    SetBusy(false);
    co_return;
  }
  if (result.outcome == Outcome::Failed) {
    engine::Log::Error("<color=red>GoogleSignIn failed with: " + result.error + "</color>");
    SetBusy(false);
    HidePanel();
    if (auto* host = OverlayHost::Instance) {
      // The provider's own wording, the same in every language.
      host->ShowMessagePanel("Google SignIn error", "Something went wrong, please try again later", true);
    }
    co_return;
  }
  engine::Log::Info("GoogleSignIn signed in! " + result.user.id);
  SignInSession::Keep(SignInType::Google, result.user);
  co_await HandleLoggedIn(SignInType::Google, result.user.id, result.user.name, result.user.email);
}

engine::Task<> AuthPanel::AppleSignIn() {
  const auto alive = LifeToken();
  SetBusy(true);
  auto result = co_await SignInSession::Begin(SignInType::Apple);
  if (alive.expired()) co_return;
  using Outcome = platform::SignInResult::Outcome;
  // Unlike the Google path, cancelling and failing end the same way here: the panel stays open,
  // the buttons work again and onAuthorizationFailed is raised.
  if (result.outcome != Outcome::SignedIn) {
    engine::Log::Error(result.outcome == Outcome::Cancelled
                           ? std::string("<color=red>SignInWithProviderAsync was canceled.</color>")
                           : "<color=red>SignInWithProviderAsync encountered an error: " + result.error + "</color>");
    SetBusy(false);
    onAuthorizationFailed.Invoke();
    co_return;
  }
  SignInSession::Keep(SignInType::Apple, result.user);
  // The strings are passed by value, so result is still whole for the log line below.
  auto handled = HandleLoggedIn(SignInType::Apple, result.user.id, result.user.name, result.user.email);
  engine::Log::Info("User signed in successfully: " + result.user.name + " (" + result.user.id + ")");
  co_await handled;
}

// Takes its strings by value because they must outlive the wait; a reference could dangle once the
// caller's frame is gone.
engine::Task<> AuthPanel::HandleLoggedIn(SignInType type, std::string id, std::string name, std::string email) {
  const auto alive = LifeToken();
  // The name and e-mail are moved as they are not needed again, but id is copied for the action
  // log below.
  const bool answered = co_await AuthRequestsService::LoginOrRegister(type, id, std::move(name), std::move(email));
  // Without a record from the server nothing is signed in: the session is not kept for later.
  if (!answered) (void)SignInSession::SignOut();
  if (!alive.expired()) SetBusy(false);
  // Uses only the coroutine's own values, so the action is logged even if the panel was destroyed
  // during the wait.
  if (auto* log = ActionLogEvents::instance) {
    log->SendAction(ActionType::Login, id, type == SignInType::Apple ? "Apple" : "Google");
  }
  if (alive.expired()) co_return;
  onAuthorized.Invoke();
  // Read after the onAuthorized handlers, so a value they set still counts, and before HidePanel,
  // so that no member is touched after hiding.
  const bool prevent = PreventCallOnAuthSuccess;
  HidePanel();
  if (!prevent) AppUserSettingsManager::OnAuthSuccess.Invoke();
}

engine::ObjectTemplate AuthPanel::Template() {
  return engine::ObjectTemplate([] {
    auto root =
        PanelFrame::Build<AuthPanel>("AuthPanel", PanelFrame::Kind::Sheet, PanelFrame::Tr("sign_in", "Sign in"));
    auto* panel = root->GetComponent<AuthPanel>();
    auto* content = PanelFrame::Content(*root);
    auto* text = PanelFrame::AddText(
        content, "Text", PanelFrame::Tr("create_account_or_sign_in", "Create an account or sign in"),
        engine::RectTransform::Centered({330, 90}, {0, 150}), theme::BodySize, theme::TextSecondary);
    text->raycastTarget = false;
    panel->LoginGoogleButton = PanelFrame::AddButton(
        content, "LoginGoogleButton", PanelFrame::Tr("sing_in_with_google", "Sign in with Google"),
        engine::RectTransform::Centered({300, theme::ButtonHeight}, {0, 40}));
    panel->LoginAppleButton =
        PanelFrame::AddButton(content, "LoginAppleButton", PanelFrame::Tr("sing_in_with_apple", "Sign in with Apple"),
                              engine::RectTransform::Centered({300, theme::ButtonHeight}, {0, -30}), false);
    panel->Loader = LoadBar::AddSpinner(content, "Loader", 44, theme::Surface);
    panel->Loader->rect->SetAnchoredPosition({0, -120});
    // The caption is a child of Loader, so SetBusy shows and hides it together with the spinner.
    auto* waiting = PanelFrame::AddText(panel->Loader, "Caption", PanelFrame::Tr("please_wait", "Please wait..."),
                                        engine::RectTransform::Centered({300, 24}, {0, -48}), theme::CaptionSize,
                                        theme::TextSecondary);
    waiting->raycastTarget = false;
    panel->CloseButton = PanelFrame::CloseButton(*root);
    return root;
  });
}

}  // namespace app
