#pragma once

#include "app/reminders/notification_settings_panel.h"
#include "app/ui/fader.h"
#include "app/ui/fader_panel.h"
#include "app/ui/panel_ref.h"
#include "engine/core/object_template.h"
#include "engine/core/static_event.h"
#include "engine/ui/button.h"

namespace app {

class PagedScrollView;
class PollingResultLoader;

// The welcome panel of the first start: greeting, introduction, the questions, the analysis that
// writes the "For you" category, sign-in and the reminder settings, one page each. Opened again
// from the main page it runs the questionnaire alone, from the introduction, and Continue after
// the analysis closes it.
class WelcomePanel : public FaderPanel {
 public:
  enum Page {
    FirstPage = 0,
    IntroPage = 1,
    QuestionsPage = 2,
    AnalysisPage = 3,
    SignInPage = 4,
    NotificationsPage = 5
  };

  // The questionnaire's result is stored; the main page rebuilds its cards.
  static inline engine::Event<> OnPollingResultReady;

  PagedScrollView* pagedScrollView = nullptr;
  app::PollingResultLoader* PollingResultLoader = nullptr;
  // Where the panel manager places the sign-in block (HostAuthPanel), shown on arrival at its page;
  // its close, success and failure all go on to the reminder settings (GoToNotificationsPage).
  engine::GameObject* AuthPanelHost = nullptr;
  PanelRef<FaderPanel> AuthPanel;
  // Where the panel manager places the sign-in button, which opens the sign-in panel; SignInButton
  // is its button.
  engine::GameObject* SignInButtonHost = nullptr;
  // The reminder settings on the last page, shown on arrival there; its closing ends the onboarding.
  PanelRef<NotificationSettingsPanel> NotificationsPanel;
  Fader* ContinueButton = nullptr;
  Fader* ConclusionText = nullptr;
  engine::Button* SignInButton = nullptr;
  engine::Button* closeButton = nullptr;
  // Shown only while no sign-in block is hosted: moves on as the block's close would.
  engine::Button* SkipSignInButton = nullptr;
  bool isPollingOnly = false;

  void ShowPollingOnly();
  void GoNextAfterScoring();
  void GoToNotificationsPage();
  void HostAuthPanel(FaderPanel* block);
  void HandleScoringFinished();
  void HandleNotificationsClose();
  int CurrentPage() const;

  static engine::ObjectTemplate Template();

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  bool enabledOnce = false;
};

}  // namespace app
