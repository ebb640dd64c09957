/*
 * Opens the panels and pages of the main scene by instantiating templates, and keeps track of the
 * few it must find again. Nearly all of the Show methods go through Create, which builds a panel
 * without showing it; ShowNew adds the Show call for panels that need no data first, and the other
 * methods pass their data in between. Pages take a separate path through ShowPage, which closes
 * the current page and the panels open in the page area before the new page appears. Awake
 * publishes this object through static pointers, Start connects it to events raised elsewhere, and
 * OnDestroy withdraws the pointers.
 */
#include "app/scenes/panels_wrapper.h"

#include "app/account/auth_button.h"
#include "app/account/auth_panel.h"
#include "app/account/gender_panel.h"
#include "app/account/profile_page.h"
#include "app/account/rate_app.h"
#include "app/account/rate_us_panel.h"
#include "app/account/settings.h"
#include "app/account/share_message_panel.h"
#include "app/account/share_notice.h"
#include "app/content/data_service.h"
#include "app/listening/category_info_panel.h"
#include "app/listening/game_play_my_phrases_tutorial.h"
#include "app/listening/game_play_panel.h"
#include "app/listening/game_play_tutorial.h"
#include "app/listening/phrases_manager_panel.h"
#include "app/listening/phrases_tutorial.h"
#include "app/listening/play_phrases_panel.h"
#include "app/listening/remind_phrase_panel.h"
#include "app/listening/timer_panel.h"
#include "app/listening/voice_selector.h"
#include "app/onboarding/welcome_panel.h"
#include "app/ownphrases/ai_panel.h"
#include "app/ownphrases/my_own_phrases_attention_panel.h"
#include "app/ownphrases/my_phrases_add_panel.h"
#include "app/ownphrases/my_phrases_category_edit_panel.h"
#include "app/ownphrases/my_phrases_category_panel.h"
#include "app/ownphrases/my_phrases_edit_panel.h"
#include "app/pages/affirmations_page.h"
#include "app/pages/articles_page.h"
#include "app/pages/category_block.h"
#include "app/pages/music_page.h"
#include "app/prefs/prefs_service.h"
#include "app/reminders/notification_settings_panel.h"
#include "app/reminders/notifications_manager.h"
#include "app/state/app_user_settings_manager.h"
#include "app/talks/virtual_mentor_page.h"
#include "app/ui/message_popup.h"
#include "app/ui/page_panels_wrapper.h"
#include "app/ui/panel_frame.h"
#include "engine/core/log.h"

namespace app {

// The three interface pointers are set as well as the class's own, so code that knows only
// OverlayHost, ListeningPanels or MyPhrasesPanels reaches this object without depending on
// PanelsWrapper. The request for the gender panel is subscribed here already, the other events in
// Start.
void PanelsWrapper::Awake() {
  Instance = this;
  OverlayHost::Instance = this;
  ListeningPanels::Instance = this;
  MyPhrasesPanels::Instance = this;
  Subscribe(AppUserSettingsManager::OnGenderPanelRequest, [this] { ShowGenderPanel(); });
}

// These events come from components that do not hold a pointer to this object. Both sources of
// IntentData, a notification and the share button of the game play panel, end in the same share
// panel.
void PanelsWrapper::Start() {
  Subscribe(CategoryBlock::OnCategoryOpen, [this](const Category& c) { ShowCategoryInfoPanel(c); });
  Subscribe(CategoryInfoPanel::OnPhrasesManagerOpen, [this](const Category& c) { ShowPhrasesManagerPanel(c); });
  Subscribe(NotificationsManager::OnIntentDataExist, [this](const IntentData& d) { ShowSharePanel(d); });
  Subscribe(GamePlayPanel::OnShareButtonClick, [this](const IntentData& d) { ShowSharePanel(d); });
}

// Each pointer is cleared only while it still points here. If another wrapper has run its Awake
// before this one is destroyed, its registration stays untouched.
void PanelsWrapper::OnDestroy() {
  if (Instance == this) Instance = nullptr;
  if (OverlayHost::Instance == this) OverlayHost::Instance = nullptr;
  if (ListeningPanels::Instance == this) ListeningPanels::Instance = nullptr;
  if (MyPhrasesPanels::Instance == this) MyPhrasesPanels::Instance = nullptr;
}

// Gives back a panel that has not been shown, or null after logging the reason, so callers have to
// test the result. T must be a component on the object the template builds. When both template and
// parent are missing, the message names the container, because parent is what the conditional
// tests.
template <class T>
T* PanelsWrapper::Create(const engine::ObjectTemplate& panelTemplate, engine::GameObject* parent, const char* what) {
  if (!panelTemplate || !parent) {
    engine::Log::Error(std::string("The panel manager has no ") + (parent ? "template" : "container") + " for " + what);
    return nullptr;
  }
  auto* object = FaderPanel::InstantiatePanel(panelTemplate, parent);
  auto* panel = object->GetComponent<T>();
  if (!panel) {
    engine::Log::Error(std::string("The template for ") + what + " lacks its panel component");
    // Without its component nobody could show or hide the object, so it is destroyed instead of
    // being left under the parent. The null found above is then returned.
    engine::GameObject::Destroy(object);
  }
  return panel;
}

// For panels that can open as they are. A panel that needs data must go through Create instead,
// because Show has already been called when this returns.
template <class T>
T* PanelsWrapper::ShowNew(const engine::ObjectTemplate& panelTemplate, const char* what) {
  auto* panel = Create<T>(panelTemplate, gameObject(), what);
  if (panel) panel->Show();
  return panel;
}

// The reference is tested on each call: a live panel is returned again, otherwise a new one takes
// its place. The panel is not shown here, and the result is null when Create fails.
GamePlayPanel* PanelsWrapper::GetGamePlayPanel() {
  if (auto* live = gamePlayPanelInstance.Get()) return live;
  gamePlayPanelInstance = Create<GamePlayPanel>(GamePlayPanelTemplate, gameObject(), "GamePlayPanel");
  return gamePlayPanelInstance.Get();
}

PlayPhrasesPanel* PanelsWrapper::ShowPlayPhrasesPanel() {
  return ShowNew<PlayPhrasesPanel>(PlayPhrasesPanelTemplate, "PlayPhrasesPanel");
}

// The two tutorials are unrelated types with a template each, and both open through
// ShowTutorialPage instead of Show, which is why ShowNew does not serve here.
void PanelsWrapper::ShowGamePlayTutorial(bool isMyPhrases) {
  if (isMyPhrases) {
    if (auto* tutorial = Create<GamePlayMyPhrasesTutorial>(GamePlayMyPhrasesTutorialTemplate, gameObject(),
                                                           "GamePlayMyPhrasesTutorial")) {
      tutorial->ShowTutorialPage();
    }
    return;
  }
  if (auto* tutorial = Create<GamePlayTutorial>(GamePlayTutorialTemplate, gameObject(), "GamePlayTutorial")) {
    tutorial->ShowTutorialPage();
  }
}

void PanelsWrapper::ShowCategoryInfoPanel(const Category& category) {
  if (auto* panel = Create<CategoryInfoPanel>(CategoryInfoPanelTemplate, gameObject(), "CategoryInfoPanel")) {
    // The category is handed over before Show, so the panel never appears without its content. The
    // phrases manager below keeps the same order.
    panel->InitPanel(category);
    panel->Show();
  }
}

void PanelsWrapper::ShowPhrasesManagerPanel(const Category& category) {
  if (auto* panel = Create<PhrasesManagerPanel>(PhrasesManagerPanelTemplate, gameObject(), "PhrasesManagerPanel")) {
    panel->InitPanel(category);
    panel->Show();
  }
}

// The own-voice button and the list are both in place before the selector is shown. The selector
// is returned so that the caller can attach its callback; null means nothing was opened.
VoiceSelector* PanelsWrapper::ShowVoicesSelector(const std::vector<Voice>& voices, bool withMyOwnVoice) {
  auto* selector = Create<VoiceSelector>(VoiceSelectorTemplate, gameObject(), "VoiceSelector");
  if (!selector) return nullptr;
  if (withMyOwnVoice) selector->AddMyOwnVoiceButton();
  selector->BuildVoicesList(voices);
  selector->Show();
  return selector;
}

engine::GameObject* PanelsWrapper::ShowOwnPhrasesVoicesSelector(bool withMyOwnVoice,
                                                                std::function<void(const Voice&)> onVoiceSelected) {
  const std::vector<Voice> none;
  // Without a DataService the selector still opens, with an empty list and, if asked for, the
  // own-voice button.
  auto* selector = ShowVoicesSelector(DataService::Instance ? DataService::Instance->voices() : none, withMyOwnVoice);
  if (!selector) return nullptr;
  // ShowVoicesSelector builds and shows in one step, so the callback can only be attached
  // afterwards. It is moved in, as this method has no further use for it.
  selector->OnVoiceSelected = std::move(onVoiceSelected);
  return selector->gameObject();
}

void PanelsWrapper::ShowTimerPanel() { ShowNew<TimerPanel>(TimerPanelTemplate, "TimerPanel"); }

void PanelsWrapper::ShowRemindPhrasePanel(const std::string& phraseText) {
  if (auto* panel = Create<RemindPhrasePanel>(RemindPhrasePanelTemplate, gameObject(), "RemindPhrasePanel")) {
    panel->phraseText = phraseText;
    panel->Show();
  }
}

void PanelsWrapper::ShowSettingsPanel() { ShowNew<Settings>(SettingsPanelTemplate, "Settings"); }

void PanelsWrapper::ShowNotificationsSettingsPanel() {
  ShowNew<NotificationSettingsPanel>(NotificationsSettingsPanelTemplate, "NotificationSettingsPanel");
}

void PanelsWrapper::ShowAboutAppPanel() { ShowNew<FaderPanel>(AboutAppTemplate, "the about panel"); }
void PanelsWrapper::ShowAuthPanel() { ShowNew<AuthPanel>(AuthPanelTemplate, "AuthPanel"); }
void PanelsWrapper::ShowGenderPanel() { ShowNew<GenderPanel>(GenderPanelTemplate, "GenderPanel"); }

void PanelsWrapper::ShowWelcomePanel(bool pollingOnly) {
  auto* panel = Create<WelcomePanel>(WelcomePanelTemplate, gameObject(), "WelcomePanel");
  if (!panel) return;
  // The sign-in parts are added before either way of opening, so the polling-only form has them
  // too.
  HostSignIn(*panel);
  if (pollingOnly) {
    panel->ShowPollingOnly();
  } else {
    panel->Show();
  }
}

// Fills two independent places on the welcome panel. Either host may be absent, and then only its
// part is left out.
void PanelsWrapper::HostSignIn(WelcomePanel& panel) {
  if (panel.SignInButtonHost) {
    auto* button = AuthButton::Add(panel.SignInButtonHost, "SignInButton", engine::RectTransform::Stretch());
    if (button->LoginText) button->LoginText->text = PanelFrame::Tr("have_an_account", "Already have an account?");
    panel.SignInButton = button->GetComponent<engine::Button>();
  }
  // The template is tested here although Create tests it too: a welcome panel without a sign-in
  // block is accepted silently, where Create would log an error.
  if (!AuthPanelTemplate || !panel.AuthPanelHost) return;
  auto* block = Create<AuthPanel>(AuthPanelTemplate, panel.AuthPanelHost, "AuthPanel");
  if (!block) return;
  // The welcome panel goes on by itself after this block's sign-in, to the reminder settings.
  block->PreventCallOnAuthSuccess = true;
  // Closing the block, signing in and failing to sign in all lead to the notifications page, so a
  // failed sign-in does not hold up the welcome steps. The braced list compiles only while the
  // three events have the same type.
  for (auto* event : {&block->onAuthPanelClose, &block->onAuthorized, &block->onAuthorizationFailed}) {
    panel.Subscribe(*event, [&panel] { panel.GoToNotificationsPage(); });
  }
  panel.HostAuthPanel(block);
}

void PanelsWrapper::ShowMyPhrasesCategoryPanel(const MyPhraseCategoryItem& category) {
  if (auto* panel =
          Create<MyPhrasesCategoryPanel>(MyPhrasesCategoryPanelTemplate, gameObject(), "MyPhrasesCategoryPanel")) {
    panel->SetCategory(category);
    panel->Show();
  }
}

void PanelsWrapper::ShowMyOwnPhrasesAttentionPanel() {
  if (auto* panel = Create<MyOwnPhrasesAttentionPanel>(MyOwnPhrasesAttentionPanelTemplate, gameObject(),
                                                       "MyOwnPhrasesAttentionPanel")) {
    panel->OpenPanel();
  }
}

void PanelsWrapper::ShowPhrasesTutorialPanel() {
  ShowNew<PhrasesTutorial>(PhrasesTutorialPanelTemplate, "PhrasesTutorial");
}

void PanelsWrapper::ShowMyPhrasesInfoTutorialPanel() {
  ShowNew<FaderPanel>(MyPhrasesInfoTutorialPanelTemplate, "the own phrases information panel");
}

void PanelsWrapper::ShowAiPanel() { ShowNew<AiPanel>(AiPanelTemplate, "AiPanel"); }

// This and the four Create methods after it return the panel unshown, or null on failure. Filling
// it and showing it is left to the caller.
MyPhrasesAddPanel* PanelsWrapper::CreateMyPhrasesAddPanel() {
  return Create<MyPhrasesAddPanel>(MyPhrasesAddPanelTemplate, gameObject(), "MyPhrasesAddPanel");
}

MyPhrasesEditPanel* PanelsWrapper::CreateMyPhrasesEditPanel() {
  return Create<MyPhrasesEditPanel>(MyPhrasesEditPanelTemplate, gameObject(), "MyPhrasesEditPanel");
}

MyPhrasesCategoryEditPanel* PanelsWrapper::CreateMyPhrasesCategoryEditPanel() {
  return Create<MyPhrasesCategoryEditPanel>(MyPhrasesCategoryEditPanelTemplate, gameObject(),
                                            "MyPhrasesCategoryEditPanel");
}

FaderPanel* PanelsWrapper::CreateMyPhrasesNoEditPanel() {
  return Create<FaderPanel>(MyPhrasesNoEditPanelTemplate, gameObject(), "MyPhrasesNoEditPanel");
}

FaderPanel* PanelsWrapper::CreateMyPhrasesTutorial() {
  return Create<FaderPanel>(MyPhrasesTutorialTemplate, gameObject(), "MyPhrasesTutorial");
}

void PanelsWrapper::ShowMessagePanel(const std::string& header, const std::string& text, bool isDanger) {
  if (auto* popup = Create<MessagePopup>(MessagePanelTemplate, gameObject(), "MessagePopup")) {
    popup->SetData(header, text, isDanger);
    popup->Show();
  }
}

void PanelsWrapper::ShowSharePanel(const IntentData& intentData) {
  if (auto* panel = Create<ShareMessagePanel>(SharePanelTemplate, gameObject(), "ShareMessagePanel")) {
    panel->ShowPanel(intentData);
  }
}

void PanelsWrapper::ShowRateUsPanel() { ShowNew<RateUsPanel>(RateUsPanelTemplate, "RateUsPanel"); }

void PanelsWrapper::ShowShareNotice(const std::string& text) {
  if (auto* notice = Create<ShareNotice>(ShareNoticeTemplate, gameObject(), "ShareNotice")) notice->ShowNotice(text);
}
void PanelsWrapper::ShowOfflineModePanel() { ShowNew<FaderPanel>(OfflineModePanelTemplate, "the offline notice"); }
void PanelsWrapper::ShowNewVersionPanel() { ShowNew<FaderPanel>(UpdatePanelTemplate, "the new-version notice"); }

void PanelsWrapper::ShowCloseAppPanel() {
  auto* panel = Create<FaderPanel>(CloseAppPanelTemplate, gameObject(), "the close-app notice");
  if (!panel) return;
  // Remembered before it is shown so that HideCloseAppPanel can find it. A failed Create returns
  // earlier and leaves the former reference as it was.
  closeAppPanel = panel;
  panel->Show();
}

void PanelsWrapper::HideCloseAppPanel() {
  if (auto* panel = closeAppPanel.Get()) panel->HidePanel();
}

// Hides what is open first and creates second. If the new page cannot be created, the old one has
// already been told to hide and currentPage is not changed.
void PanelsWrapper::ShowPage(const engine::ObjectTemplate& pageTemplate, const char* what) {
  HideCurrentPage();
  // The players in the page area belong to the page they were opened from: left open they would
  // cover the page the menu turns to.
  if (auto* area = PagePanelsWrapper::Instance) {
    // The panels are collected first and hidden in a second loop, so hiding one may alter the list
    // of children without disturbing the iteration. Children that are destroyed, inactive or not a
    // FaderPanel are passed over.
    std::vector<FaderPanel*> open;
    for (const auto& child : area->gameObject()->Children()) {
      if (child->IsDestroyed() || !child->ActiveSelf()) continue;
      if (auto* panel = child->GetComponent<FaderPanel>()) open.push_back(panel);
    }
    for (auto* panel : open) panel->HidePanel();
  }
  // The page is created as a FaderPanel, the one type ShowPage needs to show and hide it, so each
  // page template must carry a component of that type.
  auto* page = Create<FaderPanel>(pageTemplate, PagesContainer, what);
  if (!page) return;
  currentPage = page;
  page->Show();
}

void PanelsWrapper::ShowAffirmationsPage() { ShowPage(AffirmationsPageTemplate, "AffirmationsPage"); }
void PanelsWrapper::ShowVirtualMentorPage() { ShowPage(VirtualMentorPageTemplate, "VirtualMentorPage"); }
void PanelsWrapper::ShowMusicPage() { ShowPage(MusicPageTemplate, "MusicPage"); }
void PanelsWrapper::ShowArticlesPage() { ShowPage(ArticlesPageTemplate, "ArticlesPage"); }
void PanelsWrapper::ShowProfilePage() { ShowPage(ProfilePageTemplate, "ProfilePage"); }

void PanelsWrapper::HideCurrentPage() {
  if (auto* page = currentPage.Get()) page->HidePanel();
}

// Static, so it also works while no wrapper exists; it only raises the shared event.
void PanelsWrapper::SetMainPagesVisible(bool visible) { OnSetMainPagesVisible.Invoke(visible); }

// Offers a rating by the number of counted exits and stops for good once the rating is recorded as
// done. The count is read, not raised, so calling this twice for one exit repeats the same offer.
void PanelsWrapper::ShowAppropriatePanelAfterExit() {
  if (PrefsService::IsRateDoneState()) return;
  const int n = PrefsService::CategoryExitCount.Get();
  // Exit 10 asks through RateNative, and every third exit shows the app's own panel: 3, 6, 9, then
  // 12, 15. Since 10 % 3 is 1, the two never compete. The test n > 0 is needed because 0 % 3 is 0
  // as well and would bring the offer before the first exit.
  if (n == 10) {
    RateApp::RateNative();
  } else if (n > 0 && n % 3 == 0) {
    ShowRateUsPanel();
  }
}

}  // namespace app
