#pragma once

#include <functional>
#include <string>

#include "app/content/content_records.h"
#include "app/state/my_phrase_category_item.h"
#include "engine/core/game_object.h"
#include "engine/core/static_event.h"

namespace app {

// The panel manager as the floors below it see it. They name the screen they
// want; the manager, which alone holds every panel's template, builds it and
// shows it above the ones before. Set while the manager lives.
class OverlayHost {
 public:
  static inline OverlayHost* Instance = nullptr;
  // Shows (true) or hides the main pages area; MainPagesPanel listens.
  static inline engine::Event<bool> OnSetMainPagesVisible;

  // Where overlays are created, each above the ones before.
  virtual engine::GameObject* OverlayLayer() = 0;

  virtual void ShowGamePlayTutorial(bool isMyPhrases) = 0;
  virtual void ShowTimerPanel() = 0;
  virtual void ShowRemindPhrasePanel(const std::string& phraseText) = 0;
  virtual void ShowSettingsPanel() = 0;
  // The reminder settings (switches, times, permission), from the profile page.
  virtual void ShowNotificationsSettingsPanel() = 0;
  virtual void ShowAboutAppPanel() = 0;
  virtual void ShowAuthPanel() = 0;
  virtual void ShowMessagePanel(const std::string& header, const std::string& text, bool isDanger) = 0;
  virtual void ShowGenderPanel() = 0;
  virtual void ShowWelcomePanel(bool pollingOnly) = 0;
  virtual void ShowMyPhrasesCategoryPanel(const MyPhraseCategoryItem& category) = 0;
  virtual void ShowMyOwnPhrasesAttentionPanel() = 0;
  virtual void ShowPhrasesTutorialPanel() = 0;
  virtual void ShowMyPhrasesInfoTutorialPanel() = 0;
  // Every voice of the registry, the own voice's card first when asked; the
  // choice goes to onVoiceSelected. None when the selector cannot be built.
  virtual engine::GameObject* ShowOwnPhrasesVoicesSelector(bool withMyOwnVoice,
                                                           std::function<void(const Voice&)> onVoiceSelected) = 0;
  virtual void ShowAiPanel() = 0;
  virtual void ShowRateUsPanel() = 0;
  // A short notice that goes by itself: what a share did on the desktop.
  virtual void ShowShareNotice(const std::string& text) = 0;
  virtual void ShowOfflineModePanel() = 0;
  virtual void ShowNewVersionPanel() = 0;
  virtual void ShowCloseAppPanel() = 0;
  virtual void HideCloseAppPanel() = 0;

  virtual void ShowAffirmationsPage() = 0;
  virtual void ShowVirtualMentorPage() = 0;
  virtual void ShowMusicPage() = 0;
  virtual void ShowArticlesPage() = 0;
  virtual void ShowProfilePage() = 0;

  // The offer after a listening ends; the caller has just counted the exit.
  virtual void ShowAppropriatePanelAfterExit() = 0;

 protected:
  ~OverlayHost() = default;
};

}  // namespace app
