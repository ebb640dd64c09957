// The own-phrases page and its panels in the real main scene: rows and the
// placeholder, the phrase and category edit panels, the lock of a voiced
// text, the start of a listening, and the advice panel against the real
// stand-in server.
#include <string>
#include <vector>

#include "app/content/base_urls.h"
#include "app/content/data_service.h"
#include "app/listening/voice_block.h"
#include "app/listening/voice_selector.h"
#include "app/net/requester.h"
#include "app/ownphrases/ai_panel.h"
#include "app/ownphrases/my_phrases_category.h"
#include "app/ownphrases/my_phrases_category_edit_panel.h"
#include "app/ownphrases/my_phrases_data.h"
#include "app/ownphrases/my_phrases_downloader.h"
#include "app/ownphrases/my_phrases_edit_panel.h"
#include "app/ownphrases/my_phrases_menu.h"
#include "app/ownphrases/my_phrases_page.h"
#include "app/ownphrases/my_phrases_phrase.h"
#include "app/ownphrases/suggested_phrase.h"
#include "app/pages/affirmations_page.h"
#include "app/prefs/prefs_service.h"
#include "app/scenes/main_scene.h"
#include "app/scenes/panels_wrapper.h"
#include "app/state/app_user_settings_manager.h"
#include "app/ui/paged_scroll_view.h"
#include "app/ui/panel_frame.h"
#include "engine/files/files.h"
#include "engine/net/http_client.h"
#include "engine/util/json_record.h"
#include "scene_test_fixture.h"
#include "suite_server.h"

namespace {

using app::MyPhraseCategoryItem;
using app::MyPhraseItem;
using app::MyPhrasesData;
using app::MyPhrasesPage;

// Collects components from direct children, in child order, and does not search deeper. Destroyed
// children are skipped because they can still be in the list. A null parent gives an empty result.
// The pointers are borrowed from the scene, so fetch them again after rows or cards are rebuilt.
template <class T>
std::vector<T*> Live(const engine::GameObject* parent) {
  std::vector<T*> found;
  if (!parent) return found;
  for (const auto& child : parent->Children()) {
    if (child->IsDestroyed()) continue;
    if (auto* component = child->GetComponent<T>()) found.push_back(component);
  }
  return found;
}

// Drives the page and its panels through their buttons and events, then compares three views of
// the result: the rows on the page, the phrases held in memory and, where it matters, the record
// in the preferences or the forms the server received.
class MyPhrasesScreensTest : public apptest::SceneTestFixture {
 protected:
  static void SetUpTestSuite() { server_.Start({"--token", app::BaseUrls::apiToken}); }
  static void TearDownTestSuite() { server_.Stop(); }

  void SetUp() override {
    SceneTestFixture::SetUp();
    savedBaseUrl_ = app::Requester::apiProdBaseUrl;
    app::Requester::apiProdBaseUrl = server_->AppUrl();
    app::PrefsService::SetLanguage("en");
    // The number of voices matters: the voice selector test expects these two plus the user's own
    // voice, three cards in all.
    registry.set_voices({{"en_ana", "Ana", "female"}, {"en_tom", "Tom", "male"}});
    app::DataService::Instance = &registry;
    MyPhrasesData::currentPhrasesToListening.reset();
  }
  void TearDown() override {
    app::Requester::apiProdBaseUrl = savedBaseUrl_;
    // The phrases chosen for a listening are static state, so they are cleared on both sides of a
    // test to keep one test's choice out of the next.
    MyPhrasesData::currentPhrasesToListening.reset();
    SceneTestFixture::TearDown();
    app::DataService::Instance = nullptr;
  }

  // Stores the record, loads the scene and turns to the phrases page. It returns void because the
  // ASSERT macros used inside require that.
  void StartScene(const app::AppUserSettings& stored = {}) {
    app::PrefsService::AppUserSettings.Set(engine::ToJsonText(stored));
    Load([](engine::Scene& scene) {
      scene.AddRoot(engine::GameObject::Create("AppUserSettingsManager"))->AddComponent<app::AppUserSettingsManager>();
      app::BuildMainScene(scene);
    });
    Frames(2);
    ASSERT_NE(app::AffirmationsPage::Instance, nullptr);
    // The page has to be the current one before the tests look at its rows; the frames that follow
    // let the pager settle, and the last assertion confirms that the page is active.
    app::AffirmationsPage::Instance->pager->GoToPageForce(app::AiPanel::MyPhrasesPageIndex);
    Frames(30);
    ASSERT_NE(MyPhrasesPage::Instance, nullptr);
    ASSERT_TRUE(MyPhrasesPage::Instance->IsActiveAndEnabled());
  }
  static MyPhrasesPage& Page() { return *MyPhrasesPage::Instance; }
  static std::vector<std::string> PageRows() {
    std::vector<std::string> rows;
    for (const auto& child : Page().PhasesListParent->Children()) {
      if (child->IsDestroyed()) continue;
      if (auto* c = child->GetComponent<app::MyPhrasesCategory>()) rows.push_back("category " + c->currentItem.name);
      if (auto* p = child->GetComponent<app::MyPhrasesPhrase>())
        rows.push_back("phrase " + p->currentPhraseItem.phrase);
    }
    return rows;
  }
  static bool PlaceholderShown() { return Page().placeholder.front()->ActiveSelf(); }
  static engine::GameObject* Overlay(const std::string& name) { return engine::SceneManager::Find("//" + name); }
  template <class T>
  static T* Open(const std::string& name) {
    auto* object = Overlay(name);
    // Null means either that no such panel is up or that it lacks the component, so callers check
    // before use.
    return object ? object->GetComponent<T>() : nullptr;
  }
  static void Raise(engine::Event<>& event) { event.Invoke(); }

  // Writes a phrase through the edit panel as the user does.
  static void WritePhrase(const std::string& text, int categoryOption = 0) {
    Raise(app::MyPhrasesMenu::OnOpenEditPanelButtonClick);
    // The panel is opened by an event and needs frames to come up before it is looked up.
    Frames(30);
    auto* panel = Open<app::MyPhrasesEditPanel>("MyPhrasesEditPanel");
    ASSERT_NE(panel, nullptr);
    panel->phraseInput->SetText(text);
    // Option 0 stands for no category; the categories follow from option 1.
    panel->CategorySelector->SetValue(categoryOption);
    panel->SaveButton->Click();
    // By now a saved phrase has closed the panel, while a text that trims to nothing has left it
    // open.
    Frames(30);
  }
  static MyPhraseCategoryItem AddCategory(const std::string& name) {
    MyPhraseCategoryItem category;
    // The id is built from the name so that tests can predict it: "Sleep" becomes "cat-Sleep".
    category.id = "cat-" + name;
    category.name = name;
    return MyPhrasesData::GetOrAddNewCategory(category, false);
  }

  // The forms the advice route was asked with, oldest first.
  static engine::Json AdviceForms() {
    auto request = engine::HttpRequest::Get(server_->AppUrl() + "/__advice");
    // The client is polled directly instead of running frames, so the scene does not move on while
    // the test reads the server's record.
    engine::HttpClient::Instance().Send(request);
    while (!request->IsDone()) engine::HttpClient::Instance().Poll(10);
    return engine::Json::parse(request->Body()).at("requests");
  }

  static inline apptest::SuiteServer server_;
  std::string savedBaseUrl_;
  app::DataService registry;
};

TEST_F(MyPhrasesScreensTest, WritingPhrasesFillsThePageAndAnEmptyTextKeepsThePanelOpen) {
  StartScene();
  EXPECT_TRUE(PlaceholderShown());

  // Spaces, the tab, the asterisk and the apostrophe are all trimmed off, which leaves an empty
  // text that must not be stored.
  WritePhrase(" *' \t");
  EXPECT_TRUE(MyPhrasesData::GetPhraseItems().empty()) << "nothing but trimmed characters";
  ASSERT_NE(Open<app::MyPhrasesEditPanel>("MyPhrasesEditPanel"), nullptr) << "the panel stays open";
  EXPECT_EQ(app::PanelFrame::Title(*Overlay("MyPhrasesEditPanel"))->text, "Add a phrase");
  // The panel left open is closed first, so the next WritePhrase starts with a fresh one.
  Open<app::MyPhrasesEditPanel>("MyPhrasesEditPanel")->HidePanel();
  Frames(30);

  WritePhrase("  *I am calm.'  ");
  ASSERT_EQ(MyPhrasesData::GetPhraseItems().size(), 1u);
  EXPECT_EQ(MyPhrasesData::GetPhraseItems()[0].phrase, "I am calm.");
  EXPECT_EQ(Overlay("MyPhrasesEditPanel"), nullptr) << "a saved phrase closes the panel";
  EXPECT_FALSE(PlaceholderShown());
  EXPECT_EQ(PageRows(), std::vector<std::string>{"phrase I am calm."});

  Live<app::MyPhrasesPhrase>(Page().PhasesListParent)[0]->RemoveButton->Click();
  // Removal takes effect on the page by the next frame, after which the empty list brings the
  // placeholder back.
  Frames(1);
  EXPECT_TRUE(PlaceholderShown()) << "the last phrase removed";
  EXPECT_TRUE(PageRows().empty());
}

TEST_F(MyPhrasesScreensTest, MovingAPhraseIntoAndOutOfACategoryUpdatesThePageRows) {
  StartScene();
  AddCategory("Sleep");
  Frames(1);
  WritePhrase("I rest.");
  // The category row comes before phrases that belong to no category.
  EXPECT_EQ(PageRows(), (std::vector<std::string>{"category Sleep", "phrase I rest."}));

  const MyPhraseItem stored = MyPhrasesData::GetPhraseItems()[0];
  // Raises the edit event directly with a copy of the stored phrase; the panel then works on an
  // existing item instead of a new one.
  app::MyPhrasesPhrase::OnPhraseEdit.Invoke(stored);
  Frames(30);
  auto* edit = Open<app::MyPhrasesEditPanel>("MyPhrasesEditPanel");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(app::PanelFrame::Title(*edit->gameObject())->text, "Edit") << "an existing phrase is edited";
  EXPECT_EQ(edit->CategorySelector->value(), 0) << "no category";
  // "Sleep" is the sole category here, so it is option 1.
  edit->CategorySelector->SetValue(1);
  edit->SaveButton->Click();
  Frames(30);
  EXPECT_EQ(MyPhrasesData::GetPhraseItems()[0].categoryId, "cat-Sleep");
  EXPECT_EQ(PageRows(), std::vector<std::string>{"category Sleep"}) << "moved in: its page row goes";

  app::MyPhrasesPhrase::OnPhraseEdit.Invoke(MyPhrasesData::GetPhraseItems()[0]);
  Frames(30);
  // Saving closed the earlier panel, so the old pointer must not be used again and the new panel
  // is looked up.
  edit = Open<app::MyPhrasesEditPanel>("MyPhrasesEditPanel");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->CategorySelector->value(), 1);
  edit->CategorySelector->SetValue(0);
  edit->SaveButton->Click();
  Frames(30);
  EXPECT_EQ(PageRows(), (std::vector<std::string>{"category Sleep", "phrase I rest."})) << "moved out: back";
}

TEST_F(MyPhrasesScreensTest, AVoicedPhraseKeepsItsTextButCanChangeItsCategory) {
  StartScene();
  AddCategory("Sleep");
  WritePhrase("I rest.");
  // A text counts as voiced once its file lies in a voice's folder, so the test creates that state
  // on disk without the server. The content is a dummy: the lock depends on the file being there,
  // not on playable audio.
  const auto folder = app::MyPhrasesDownloader::GetCurrentPath("en_tom", true);
  engine::CreateDirectories(folder);
  engine::WriteFileAtomic(engine::JoinPath(folder, *MyPhrasesData::VoicedFileName("I rest.", ".mp3")), "mp3");

  app::MyPhrasesPhrase::OnPhraseEdit.Invoke(MyPhrasesData::GetPhraseItems()[0]);
  Frames(30);
  auto* edit = Open<app::MyPhrasesEditPanel>("MyPhrasesEditPanel");
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->IsTextLocked());
  EXPECT_TRUE(edit->NoEditBlockButton->gameObject()->ActiveSelf());
  edit->phraseInput->ActivateInputField();
  // The cover button lies over the locked text and opens the explaining panel when tapped.
  edit->NoEditBlockButton->Click();
  Frames(30);
  EXPECT_NE(Overlay("MyPhrasesNoEditPanel"), nullptr) << "a tap on the cover explains";
  // The lock covers the text alone; the category can still be changed and saved through the same
  // panel.
  edit->CategorySelector->SetValue(1);
  edit->SaveButton->Click();
  Frames(30);
  EXPECT_EQ(MyPhrasesData::GetPhraseItems()[0].phrase, "I rest.");
  EXPECT_EQ(MyPhrasesData::GetPhraseItems()[0].categoryId, "cat-Sleep");
}

TEST_F(MyPhrasesScreensTest, TwoPhrasesOfOneTextSwitchOnAndOffApart) {
  StartScene();
  WritePhrase("I am here.");
  WritePhrase("I am here.");
  auto rows = Live<app::MyPhrasesPhrase>(Page().PhasesListParent);
  ASSERT_EQ(rows.size(), 2u);
  // Switching the second row must find its item by identity rather than by text, or the first
  // phrase would be switched off too.
  rows[1]->ActiveSwitcher->SetIsOn(false);
  const auto items = MyPhrasesData::GetPhraseItems();
  EXPECT_TRUE(items[0].active);
  EXPECT_FALSE(items[1].active);
  // Reads the record back from the preferences, so the check covers what was written and not just
  // the copy in memory. No frame runs between the switch and this read.
  const auto stored = engine::FromJsonText<app::AppUserSettings>(*app::PrefsService::AppUserSettings.Get());
  EXPECT_FALSE(stored.user_phrases.at(0).phraseItems.at(1).active) << "written at once";
  EXPECT_EQ(MyPhrasesData::GetActivePhraseItems().size(), 1u);
}

TEST_F(MyPhrasesScreensTest, ListeningAsksForAVoiceOrShowsTheTutorialWhenNothingIsActive) {
  StartScene();
  // With no phrase stored, the start button leads to the tutorial and the voice selector stays
  // away.
  app::MyPhrasesMenu::OnStartListeningButtonClick.Invoke();
  Frames(30);
  EXPECT_NE(Overlay("MyPhrasesTutorial"), nullptr);
  EXPECT_EQ(Overlay("VoiceSelector"), nullptr);

  WritePhrase("I rest.");
  std::vector<std::string> started;
  // The returned subscription is kept in a variable for the rest of the test. It is declared after
  // the list it fills, so it is destroyed first.
  auto subscription =
      app::MyPhrasesDownloader::OnVoicesDownloaded.Subscribe([&](const std::string& v) { started.push_back(v); });
  app::MyPhrasesMenu::OnStartListeningButtonClick.Invoke();
  Frames(30);
  auto* selector = Open<app::VoiceSelector>("VoiceSelector");
  ASSERT_NE(selector, nullptr);
  const auto cards = selector->Cards();
  // Two registered voices and the user's own one, which comes first.
  ASSERT_EQ(cards.size(), 3u);
  cards[0]->Button->Click();
  // Checked straight after the click with no frame run: choosing the own voice reports it as ready
  // within the click.
  EXPECT_EQ(started, std::vector<std::string>{"myOwn"}) << "the own voice needs no preparing";
}

// The gender goes with the question as the user record has it: the questionnaire's first answer, else
// the listening settings' gender; with neither the field is sent empty and the gender panel is offered.
TEST_F(MyPhrasesScreensTest, TheAdviceRequestCarriesTheStoredGenderOrNone) {
  // One round of the test: what the user record holds, and the gender expected in the form. A null
  // answer means that the questionnaire was not answered.
  struct Case {
    const char* settingsGender;
    const char* firstAnswer;
    const char* sent;
  };
  StartScene();
  // The third case sets both sources: the settings say "female" but the answer
  // "answer_gender_other" wins, so "neutral" is sent.
  for (const Case& c :
       {Case{"", nullptr, ""}, Case{"female", nullptr, "female"}, Case{"female", "answer_gender_other", "neutral"}}) {
    SCOPED_TRACE(c.sent);
    auto& data = app::AppUserSettingsManager::Instance->data;
    data.settings.gender = c.settingsGender;
    // The record is shared by all rounds, so the answers are emptied before this round's answer is
    // added.
    data.polling_result.clear();
    if (c.firstAnswer) data.polling_result.push_back({"question_gender", c.firstAnswer});
    // The panel is opened after the record is prepared, because the offer of the gender panel is
    // checked as soon as it is up.
    app::OverlayHost::Instance->ShowAiPanel();
    Frames(30);
    auto* ai = Open<app::AiPanel>("AiPanel");
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(Overlay("GenderPanel") != nullptr, std::string(c.sent).empty());
    // The server keeps its list across the tests of this suite, so the test counts from the
    // present size instead of from zero.
    const std::size_t before = AdviceForms().size();
    ai->QueryInput->SetText("I cannot sleep");
    ai->SendQueryButton->Click();
    engine::Engine::Instance().networkWaitMs = 2;
    // Runs frames until the first suggestion card appears, with a cap of 3000 so that a missing
    // answer ends in a failed check and not in an endless loop.
    for (int i = 0; i < 3000 && Live<app::SuggestedPhrase>(ai->PhrasesParent).empty(); ++i) Frames(1);
    const auto forms = AdviceForms();
    ASSERT_EQ(forms.size(), before + 1);
    // The whole form is compared, so an extra or missing field fails as well. The count travels as
    // the text "5", not as a number.
    EXPECT_EQ(forms.back(),
              (engine::Json{{"query", "I cannot sleep"}, {"language_id", "en"}, {"gender", c.sent}, {"count", "5"}}));
    // The gender panel is up in the first round but not in the others, hence the null check.
    // Closing both lets the next round open its panels against the new record.
    for (const char* panel : {"AiPanel", "GenderPanel"}) {
      if (auto* open = Open<app::FaderPanel>(panel)) open->HidePanel();
    }
    Frames(40);
  }
}

TEST_F(MyPhrasesScreensTest, SuggestionsOfOneQuestionGoIntoOneCategoryAndAnAddedCardAddsNothingMore) {
  StartScene();
  app::OverlayHost::Instance->ShowAiPanel();
  Frames(30);
  auto* ai = Open<app::AiPanel>("AiPanel");
  ASSERT_NE(ai, nullptr);
  EXPECT_NE(Overlay("GenderPanel"), nullptr) << "no gender stored";
  ai->QueryInput->SetText("I cannot sleep");
  ai->SendQueryButton->Click();
  engine::Engine::Instance().networkWaitMs = 2;
  for (int i = 0; i < 3000 && Live<app::SuggestedPhrase>(ai->PhrasesParent).empty(); ++i) Frames(1);
  // The loop above stops at the first card; these frames let the rest of the answer settle before
  // it is checked.
  Frames(30);
  EXPECT_FALSE(ai->AdviceText->text.empty());
  EXPECT_TRUE(ai->AnswerBlock->gameObject()->ActiveSelf());
  EXPECT_FALSE(ai->QuestionBlock->gameObject()->ActiveSelf());
  auto cards = Live<app::SuggestedPhrase>(ai->PhrasesParent);
  // Matches the count of 5 that the request asks for.
  ASSERT_EQ(cards.size(), 5u);
  // Four clicks on two cards must give two phrases. The first card is added through one button and
  // then tried through the other, the second is clicked twice on the same button, so both ways of
  // adding twice are covered.
  cards[0]->AddButton->Click();
  cards[0]->SelfAddButton->Click();
  cards[1]->SelfAddButton->Click();
  cards[1]->SelfAddButton->Click();
  EXPECT_EQ(MyPhrasesData::GetPhraseItems().size(), 2u) << "each card adds once";
  const auto categories = MyPhrasesData::GetPhrasesCategories(false);
  ASSERT_EQ(categories.size(), 1u);
  // The category takes the question as its name, and the second card joins it instead of creating
  // another.
  EXPECT_EQ(categories[0].name, "I cannot sleep");
  EXPECT_TRUE(cards[0]->AddedIntoMyText->ActiveSelf());
}

}  // namespace

namespace {

TEST_F(MyPhrasesScreensTest, SigningInShowsTheServerRecordsPhrasesAtOnce) {
  StartScene();
  // A local phrase that must be gone after the sign-in: the server's record replaces the local one
  // and is not merged with it.
  WritePhrase("Before.");
  app::AppUserSettings server;
  // The phrase has an empty category id, so it gets its own page row next to the category instead
  // of being hidden inside it.
  server.user_phrases.push_back({"en", {{"s1", "From the server.", "", true}}, {{"c1", "Theirs", true, false, 2}}});
  ASSERT_TRUE(app::AppUserSettingsManager::Instance->Login(engine::ToJsonText(server)));
  Frames(2);
  // The page is neither reopened nor turned to again, so it has to rebuild its rows in response to
  // the login itself.
  EXPECT_EQ(PageRows(), (std::vector<std::string>{"category Theirs", "phrase From the server."}));
}

}  // namespace
