/*
 * Builds the onboarding sheet as a horizontal strip of pages and decides when to move from one to
 * the next. Template adds the pages in the order of the Page enum, whose values are what GoToPage
 * receives, so the two must change together. Arriving at a page is what starts its work: the
 * handler set in OnEnable shows the sign-in block or the reminder settings, or starts the scoring.
 * When the loader finishes, the Continue button appears, and GoNextAfterScoring picks the next
 * page or closes the panel.
 */
#include "app/onboarding/welcome_panel.h"

#include <string>

#include "app/net/action_log_events.h"
#include "app/onboarding/polling_result_loader.h"
#include "app/onboarding/welcome_polling.h"
#include "app/state/app_user_settings_manager.h"
#include "app/ui/overlay_host.h"
#include "app/ui/paged_scroll_view.h"
#include "app/ui/panel_frame.h"
#include "app/ui/scroll_view_ex.h"
#include "app/ui/theme.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_mask.h"

namespace app {
namespace {

// A full-width strip measured downwards from the parent's top edge. Offsets grow upwards, hence
// the minus signs: Band(40, 84) runs from -124 to -40.
engine::RectTransform Band(float top, float height) {
  return {{0, 1}, {1, 1}, {0.5f, 1}, {0, -top - height}, {0, -top}};
}
// With a lift of ButtonHeight + 16 a second button stands 16 above the top of an unlifted one.
engine::RectTransform BottomButton(float lift = 0) {
  return {{0, 0}, {1, 0}, {0.5f, 0}, {0, 24 + lift}, {0, 24 + lift + theme::ButtonHeight}};
}

// Returns the inner Content, not the holder that is the strip's direct child, so callers fill a
// page without touching the object that stands for it in the strip.
engine::GameObject* AddPage(engine::GameObject* pages, const std::string& name) {
  auto* holder = pages->AddChild(name);
  holder->rect = engine::RectTransform::Stretch();
  auto* content = holder->AddChild("Content");
  content->rect = engine::RectTransform::Stretch();
  return content;
}

// The subtitle starts 96 below the title's top, 12 under its 84-high band: with top 160 the title
// takes 160 to 244 and the subtitle 256 to 366.
void AddHeading(engine::GameObject* page, const char* titleKey, const char* title, const char* subtitleKey,
                const char* subtitle, float top = 40) {
  PanelFrame::AddText(page, "Title", PanelFrame::Tr(titleKey, title), Band(top, 84), theme::TitleSize,
                      theme::TextPrimary)
      ->raycastTarget = false;
  PanelFrame::AddText(page, "Subtitle", PanelFrame::Tr(subtitleKey, subtitle), Band(top + 96, 110), theme::BodySize,
                      theme::TextSecondary)
      ->raycastTarget = false;
}

// A heading over a hosted block, which brings its own title below it.
void AddCompactHeading(engine::GameObject* page, const char* titleKey, const char* title, const char* subtitleKey,
                       const char* subtitle) {
  // This heading ends 132 below the page's top (52 + 80), just above the 136 at which the hosted
  // blocks begin. Changing either number means checking the other.
  PanelFrame::AddText(page, "Title", PanelFrame::Tr(titleKey, title), Band(0, 48), theme::TitleSize, theme::TextPrimary)
      ->raycastTarget = false;
  PanelFrame::AddText(page, "Subtitle", PanelFrame::Tr(subtitleKey, subtitle), Band(52, 80), theme::BodySize - 2,
                      theme::TextSecondary)
      ->raycastTarget = false;
}

Fader* AddFadingBlock(engine::GameObject* parent, const std::string& name, engine::RectTransform rect) {
  auto* block = parent->AddChild(name);
  block->rect = rect;
  block->AddComponent<engine::CanvasGroup>();
  auto* fader = block->AddComponent<Fader>();
  fader->handleEscapeClick = false;
  return fader;
}

}  // namespace

// Continue and the conclusion start hidden and stay so until HandleScoringFinished fades them in,
// so the analysis page cannot be left by its button while the request is running.
void WelcomePanel::Awake() {
  FaderPanel::Awake();
  if (ContinueButton) {
    ContinueButton->HideForce();
    if (auto* button = ContinueButton->GetComponent<engine::Button>())
      button->AddListener([this] { GoNextAfterScoring(); });
  }
  if (ConclusionText) ConclusionText->HideForce();
  if (SkipSignInButton) SkipSignInButton->AddListener([this] { GoToNotificationsPage(); });
}

void WelcomePanel::OnEnable() {
  // The panel can be enabled more than once. Without this guard every subscription below would be
  // added again, and one arrival at the analysis page would start the scoring twice.
  if (enabledOnce) return;
  enabledOnce = true;
  if (pagedScrollView) {
    Subscribe(pagedScrollView->OnPageChange, [this](int page) {
      if (page == SignInPage) {
        // The reference is read on arrival, not when subscribing, so a block handed to
        // HostAuthPanel after the panel was enabled is still shown.
        if (auto* block = AuthPanel.Get()) block->Show();
      }
      if (page == NotificationsPage) {
        if (auto* reminders = NotificationsPanel.Get()) reminders->Show();
      }
      if (page != AnalysisPage || !PollingResultLoader) return;
      // Subscribed before StartScoring, so the finish cannot come ahead of its handler.
      Subscribe(PollingResultLoader->onFinish, [this] { HandleScoringFinished(); });
      // Undoes the hiding done by HandleScoringFinished, for a page that is reached again.
      if (PollingResultLoader->text) PollingResultLoader->text->gameObject()->SetActive(true);
      PollingResultLoader->StartScoring();
    });
  }
  if (auto* reminders = NotificationsPanel.Get()) {
    Subscribe(reminders->onNotificationSettingsClose, [this] { HandleNotificationsClose(); });
  }
  Subscribe(AppUserSettingsManager::OnAuthSuccess, [this] { HidePanel(); });
  if (closeButton) closeButton->gameObject()->SetActive(isPollingOnly);
}

void WelcomePanel::ShowPollingOnly() {
  // Set before Show, because OnEnable reads the flag to decide on the close button.
  isPollingOnly = true;
  Show();
  // OnEnable sets the button on the first enabling only, so a panel that was enabled earlier needs
  // it switched on here.
  if (closeButton) closeButton->gameObject()->SetActive(true);
  if (pagedScrollView) pagedScrollView->GoToPageForce(IntroPage);
}

int WelcomePanel::CurrentPage() const { return pagedScrollView ? pagedScrollView->CurrentPage() : 0; }

// Also runs when all attempts have failed, since the loader raises onFinish on both paths;
// Continue therefore appears either way and the user is not stuck on the page.
void WelcomePanel::HandleScoringFinished() {
  if (ContinueButton) ContinueButton->FadeIn();
  if (ConclusionText) ConclusionText->FadeIn();
  // The conclusion says it is ready: a caption still at its last stage would say it is being made.
  if (PollingResultLoader && PollingResultLoader->text) PollingResultLoader->text->gameObject()->SetActive(false);
  OnPollingResultReady.Invoke();
  if (auto* log = ActionLogEvents::instance) log->SendAction(ActionType::Finish_polling);
}

void WelcomePanel::GoNextAfterScoring() {
  if (isPollingOnly) {
    HidePanel();
    return;
  }
  const auto* settings = AppUserSettingsManager::Instance;
  // Signed in means a non-empty inner_user_id. Missing settings count as signed out and lead to
  // the sign-in page.
  const bool signedIn = settings && !settings->data.inner_user_id.empty();
  if (pagedScrollView) pagedScrollView->GoToPage(signedIn ? NotificationsPage : SignInPage);
}

void WelcomePanel::HostAuthPanel(FaderPanel* block) {
  AuthPanel = block;
  // A null block brings the skip button back, which keeps a way past the sign-in page when nothing
  // is hosted there.
  if (SkipSignInButton) SkipSignInButton->gameObject()->SetActive(block == nullptr);
}

void WelcomePanel::GoToNotificationsPage() {
  if (pagedScrollView) pagedScrollView->GoToPage(NotificationsPage);
}

// The sheet closes first, then the category with the new phrases opens. If there is no such
// category, or no overlay host, closing is all that happens.
void WelcomePanel::HandleNotificationsClose() {
  HidePanel();
  const auto* settings = AppUserSettingsManager::Instance;
  const auto* polling = settings ? settings->data.pollingUserPhrasesCategory() : nullptr;
  if (polling && OverlayHost::Instance) OverlayHost::Instance->ShowMyPhrasesCategoryPanel(*polling);
}

engine::ObjectTemplate WelcomePanel::Template() {
  return engine::ObjectTemplate([] {
    auto root = PanelFrame::Build<WelcomePanel>("WelcomePanel", PanelFrame::Kind::Sheet, "");
    auto* panel = root->GetComponent<WelcomePanel>();
    panel->closeButton = PanelFrame::CloseButton(*root);
    // The pages fill the sheet, under its close button.
    auto* content = PanelFrame::Content(*root);

    auto* pagerObject = content->AddChild("Pager");
    pagerObject->rect = engine::RectTransform::Stretch();
    // The strip is wider than what is seen at once; the mask cuts it to the pager's own rectangle,
    // which also serves as the viewport.
    pagerObject->AddComponent<engine::RectMask>();
    auto* view = pagerObject->AddComponent<ScrollViewEx>();
    view->horizontal = true;
    view->vertical = false;
    view->viewport = pagerObject;
    panel->pagedScrollView = pagerObject->AddComponent<PagedScrollView>();
    // Pages turn by the panel's buttons and answers only.
    panel->pagedScrollView->LockedManualPageChange = true;
    auto* pages = pagerObject->AddChild("Pages");
    pages->rect = engine::RectTransform{{0, 0}, {1, 1}, {0, 1}, {0, 0}, {0, 0}};
    view->content = pages;
    auto* pager = panel->pagedScrollView;
    // The listener copies the pager pointer and the page number, so it stays valid after this
    // builder and its local lambda are gone.
    const auto turnTo = [pager](engine::Button* button, int page) {
      button->AddListener([pager, page] { pager->GoToPage(page); });
    };

    auto* first = AddPage(pages, "FirstPage");
    AddHeading(first, "welcome_to", "Welcome to Orvessa", "welcome_to_subtitle",
               "A few minutes of kind words a day can change the way you speak to yourself.", 160);
    turnTo(PanelFrame::AddButton(first, "LetsBeginButton", PanelFrame::Tr("lets_begin", "Let's begin"), BottomButton()),
           IntroPage);

    auto* intro = AddPage(pages, "IntroPage");
    AddHeading(intro, "welcome_own_program_title", "Your own program", "welcome_own_program_subtitle",
               "Answer a few questions, and we will put together affirmations chosen for you.", 160);
    turnTo(PanelFrame::AddButton(intro, "StartPollingButton", PanelFrame::Tr("continue_string", "Continue"),
                                 BottomButton()),
           QuestionsPage);

    auto* questions = AddPage(pages, "QuestionsPage");
    // The polling component looks for its pager among its ancestors, so it has to be placed
    // somewhere below pagerObject.
    questions->AddChild(WelcomePolling::Template().Build());

    auto* analysis = AddPage(pages, "AnalysisPage");
    // Inside WelcomePanel the member PollingResultLoader hides the class of the same name, hence
    // the app:: qualifier.
    auto* loaderObject = analysis->AddChild(app::PollingResultLoader::Template().Build());
    panel->PollingResultLoader = loaderObject->GetComponent<app::PollingResultLoader>();
    panel->ConclusionText = AddFadingBlock(analysis, "Conclusion", Band(60, 220));
    // The heading starts at 0 here, as the block itself is already placed: its subtitle ends at
    // 206, inside the block's height of 220.
    AddHeading(panel->ConclusionText->gameObject(), "welcome_polling_conclusion_title", "Your program is ready",
               "welcome_polling_conclusion_subtitle", "You will find it on the main page under For you.", 0);
    auto* continueButton = PanelFrame::AddButton(analysis, "ContinueButton",
                                                 PanelFrame::Tr("continue_string", "Continue"), BottomButton());
    continueButton->gameObject()->AddComponent<engine::CanvasGroup>();
    panel->ContinueButton = continueButton->gameObject()->AddComponent<Fader>();
    panel->ContinueButton->handleEscapeClick = false;

    auto* signIn = AddPage(pages, "SignInPage");
    AddCompactHeading(signIn, "sing_in_title", "Save your progress", "sing_in_description",
                      "Sign in to keep your favourites, progress and own phrases on all your devices.");
    // The host's lower edge is at 40 + ButtonHeight, 16 above the top of the sign-in button's
    // place, which ends at 24 + ButtonHeight.
    panel->AuthPanelHost = signIn->AddChild("AuthPanelHost");
    // A little wider than the page, as the reminder settings below.
    panel->AuthPanelHost->rect =
        engine::RectTransform{{0, 0}, {1, 1}, {0.5f, 0.5f}, {-12, 40 + theme::ButtonHeight}, {12, -136}};
    panel->SignInButtonHost = signIn->AddChild("SignInButtonHost");
    panel->SignInButtonHost->rect = BottomButton();
    // Its lower edge, 24 + ButtonHeight + 16, is the same as the host's, so the two overlap and
    // must not be visible together; HostAuthPanel sees to that.
    panel->SkipSignInButton =
        PanelFrame::AddButton(signIn, "SkipSignInButton", PanelFrame::Tr("continue_string", "Continue"),
                              BottomButton(theme::ButtonHeight + 16), false);

    auto* reminders = AddPage(pages, "NotificationsPage");
    AddCompactHeading(reminders, "switch_on_notifications_title", "Turn on reminders",
                      "switch_on_notifications_subtitle",
                      "We will gently remind you to listen: in the morning, in the evening or whenever suits you.");
    auto* settings = reminders->AddChild(NotificationSettingsPanel::Template().Build());
    // A little wider than the page, its own margins being those of a whole screen; its cross stays inside.
    settings->rect = engine::RectTransform{{0, 0}, {1, 1}, {0.5f, 0.5f}, {-12, -theme::Margin}, {12, -136}};
    panel->NotificationsPanel = settings->GetComponent<NotificationSettingsPanel>();
    return root;
  });
}

}  // namespace app
