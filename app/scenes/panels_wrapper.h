/*
 * Declares the component that creates the main scene's overlays and pages on request. Other code
 * reaches it through its own static pointer or through the three interfaces it implements, whose
 * pointers lead to the same object. The owner of the scene supplies the templates and the page
 * container; a request then turns a template into a panel, and the result is shown or handed back
 * to the caller. The three panel references at the end are the state kept between requests, and
 * the panels behind them may be gone by the time they are read.
 */
#pragma once

#include <string>
#include <vector>

#include "app/content/content_records.h"
#include "app/listening/listening_panels.h"
#include "app/ownphrases/my_phrases_panels.h"
#include "app/reminders/intent_data.h"
#include "app/state/my_phrase_category_item.h"
#include "app/ui/fader_panel.h"
#include "app/ui/overlay_host.h"
#include "app/ui/panel_ref.h"
#include "engine/core/component.h"
#include "engine/core/object_template.h"
#include "engine/core/static_event.h"

namespace app {

// The names are enough for the pointers and references in this header. The full types are included
// in the implementation, where Create looks up the component.
class GamePlayPanel;
class PlayPhrasesPanel;
class VoiceSelector;
class MessagePopup;
class WelcomePanel;

// The one place every screen of the main scene is opened from. Overlays are
// created under this object, each above the ones before; pages under
// PagesContainer, one current at a time.
class PanelsWrapper : public engine::Component, public OverlayHost, public ListeningPanels, public MyPhrasesPanels {
 public:
  // Set in Awake and cleared in OnDestroy, so it is null outside that span. Each interface has a
  // static of the same name; declaring one here keeps PanelsWrapper::Instance unambiguous and
  // gives it the full type.
  static inline PanelsWrapper* Instance = nullptr;
  // Another name for the event of OverlayHost, not a second event: subscribers under either name
  // receive the same calls.
  static inline engine::Event<bool>& OnSetMainPagesVisible = OverlayHost::OnSetMainPagesVisible;

  // Parent of the pages; it must be set before a page is requested. While it is null, ShowPage
  // logs an error and creates no page.
  engine::GameObject* PagesContainer = nullptr;

  // Templates are tested when a panel is requested, not at start, so one left unset costs only the
  // panel that needs it. The object a template builds must carry the component type its method
  // passes to Create.
  engine::ObjectTemplate GamePlayPanelTemplate;
  engine::ObjectTemplate PlayPhrasesPanelTemplate;
  engine::ObjectTemplate GamePlayTutorialTemplate;
  engine::ObjectTemplate GamePlayMyPhrasesTutorialTemplate;
  engine::ObjectTemplate CategoryInfoPanelTemplate;
  engine::ObjectTemplate PhrasesManagerPanelTemplate;
  engine::ObjectTemplate VoiceSelectorTemplate;
  engine::ObjectTemplate TimerPanelTemplate;
  engine::ObjectTemplate RemindPhrasePanelTemplate;
  engine::ObjectTemplate SettingsPanelTemplate;
  engine::ObjectTemplate NotificationsSettingsPanelTemplate;
  engine::ObjectTemplate AboutAppTemplate;
  // Serves two purposes: the sign-in panel opened on its own, and the sign-in block placed inside
  // the welcome panel.
  engine::ObjectTemplate AuthPanelTemplate;
  engine::ObjectTemplate GenderPanelTemplate;
  engine::ObjectTemplate WelcomePanelTemplate;
  engine::ObjectTemplate MyPhrasesCategoryPanelTemplate;
  engine::ObjectTemplate MyOwnPhrasesAttentionPanelTemplate;
  engine::ObjectTemplate PhrasesTutorialPanelTemplate;
  engine::ObjectTemplate MyPhrasesInfoTutorialPanelTemplate;
  engine::ObjectTemplate AiPanelTemplate;
  engine::ObjectTemplate MyPhrasesAddPanelTemplate;
  engine::ObjectTemplate MyPhrasesEditPanelTemplate;
  engine::ObjectTemplate MyPhrasesCategoryEditPanelTemplate;
  engine::ObjectTemplate MyPhrasesNoEditPanelTemplate;
  engine::ObjectTemplate MyPhrasesTutorialTemplate;
  engine::ObjectTemplate MessagePanelTemplate;
  engine::ObjectTemplate SharePanelTemplate;
  engine::ObjectTemplate RateUsPanelTemplate;
  engine::ObjectTemplate ShareNoticeTemplate;
  engine::ObjectTemplate OfflineModePanelTemplate;
  engine::ObjectTemplate UpdatePanelTemplate;
  engine::ObjectTemplate CloseAppPanelTemplate;

  // Pages are created as plain FaderPanel by ShowPage, whatever more specific component they
  // carry.
  engine::ObjectTemplate AffirmationsPageTemplate;
  engine::ObjectTemplate VirtualMentorPageTemplate;
  engine::ObjectTemplate MusicPageTemplate;
  engine::ObjectTemplate ArticlesPageTemplate;
  engine::ObjectTemplate ProfilePageTemplate;

  // Created once and reused while it lives; not shown here.
  GamePlayPanel* GetGamePlayPanel();
  PlayPhrasesPanel* ShowPlayPhrasesPanel() override;
  void ShowGamePlayTutorial(bool isMyPhrases) override;
  void ShowCategoryInfoPanel(const Category& category);
  void ShowPhrasesManagerPanel(const Category& category);
  VoiceSelector* ShowVoicesSelector(const std::vector<Voice>& voices, bool withMyOwnVoice) override;
  void ShowTimerPanel() override;
  void ShowRemindPhrasePanel(const std::string& phraseText) override;
  void ShowSettingsPanel() override;
  void ShowNotificationsSettingsPanel() override;
  void ShowAboutAppPanel() override;
  void ShowAuthPanel() override;
  void ShowGenderPanel() override;
  void ShowWelcomePanel(bool pollingOnly) override;
  void ShowMyPhrasesCategoryPanel(const MyPhraseCategoryItem& category) override;
  void ShowMyOwnPhrasesAttentionPanel() override;
  void ShowPhrasesTutorialPanel() override;
  void ShowMyPhrasesInfoTutorialPanel() override;
  engine::GameObject* ShowOwnPhrasesVoicesSelector(bool withMyOwnVoice,
                                                   std::function<void(const Voice&)> onVoiceSelected) override;
  void ShowAiPanel() override;
  MyPhrasesAddPanel* CreateMyPhrasesAddPanel() override;
  MyPhrasesEditPanel* CreateMyPhrasesEditPanel() override;
  MyPhrasesCategoryEditPanel* CreateMyPhrasesCategoryEditPanel() override;
  FaderPanel* CreateMyPhrasesNoEditPanel() override;
  FaderPanel* CreateMyPhrasesTutorial() override;
  void ShowMessagePanel(const std::string& header, const std::string& text, bool isDanger) override;
  void ShowSharePanel(const IntentData& intentData);
  void ShowRateUsPanel() override;
  void ShowShareNotice(const std::string& text) override;
  void ShowOfflineModePanel() override;
  void ShowNewVersionPanel() override;
  void ShowCloseAppPanel() override;
  void HideCloseAppPanel() override;

  void ShowAffirmationsPage() override;
  void ShowVirtualMentorPage() override;
  void ShowMusicPage() override;
  void ShowArticlesPage() override;
  void ShowProfilePage() override;
  void HideCurrentPage();

  static void SetMainPagesVisible(bool visible);
  // The offer after a listening ends; the caller has just counted the exit.
  void ShowAppropriatePanelAfterExit() override;

  // The same object that Create receives as parent for overlays, so whatever is added through this
  // layer becomes a sibling of the panels.
  engine::GameObject* OverlayLayer() override { return gameObject(); }
  // May be null: before the first page is opened, and when the reference no longer leads to a live
  // panel.
  FaderPanel* CurrentPage() const { return currentPage.Get(); }
  FaderPanel* CloseAppPanel() const { return closeAppPanel.Get(); }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  // A new panel from the template, last under parent; none (and logged) on a scene error.
  template <class T>
  T* Create(const engine::ObjectTemplate& panelTemplate, engine::GameObject* parent, const char* what);
  // Like Create, defined in the implementation file, so it can be instantiated only there. That is
  // enough for a private member.
  template <class T>
  T* ShowNew(const engine::ObjectTemplate& panelTemplate, const char* what);
  void ShowPage(const engine::ObjectTemplate& pageTemplate, const char* what);
  // The sign-in button and the sign-in block on the welcome panel's sign-in page.
  void HostSignIn(WelcomePanel& panel);

  // The wrapper does not reset these references when it hides a panel. Read them through Get and
  // test the result on each use instead of keeping the raw pointer.
  PanelRef<FaderPanel> closeAppPanel;
  PanelRef<FaderPanel> currentPage;
  PanelRef<GamePlayPanel> gamePlayPanelInstance;
};

}  // namespace app
