// The welcome panel in the real main scene against the real stand-in server: its offer on the first
// start only, the questions one card at a time, the analysis that writes the "For you" category
// through the advice route, and where Continue leads.
#include "app/onboarding/welcome_panel.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/account/auth_button.h"
#include "app/account/auth_panel.h"
#include "app/content/base_urls.h"
#include "app/content/data_service.h"
#include "app/net/id_token_holder.h"
#include "app/net/requester.h"
#include "app/onboarding/polling_answer_button.h"
#include "app/onboarding/polling_question.h"
#include "app/onboarding/polling_result_loader.h"
#include "app/onboarding/welcome_polling.h"
#include "app/ownphrases/my_phrases_category_panel.h"
#include "app/ownphrases/my_phrases_data.h"
#include "app/pages/affirmations_page.h"
#include "app/pages/main_page_category.h"
#include "app/prefs/prefs_service.h"
#include "app/scenes/main_scene.h"
#include "app/state/app_user_settings_manager.h"
#include "app/ui/overlay_host.h"
#include "app/ui/paged_scroll_view.h"
#include "engine/net/http_client.h"
#include "engine/util/json_record.h"
#include "scene_test_fixture.h"
#include "suite_server.h"

namespace {

using app::AppUserSettingsManager;
using app::PollingResultLoader;
using app::WelcomePanel;

// One answer per question of the shipped questionnaire, in its order.
const std::vector<std::string> FirstRun = {"answer_gender_female",    "answer_31_40",
                                           "answer_improvement_love", "answer_goals_career",
                                           "answer_obstacles_stress", "answer_development_creative"};

// Runs the main scene against one server shared by the suite. StartScene has to come before
// anything that uses the panel or AppUserSettingsManager::Instance. Frames and Seconds move
// virtual time, while the server answers in real time, so waits that depend on an answer go
// through FramesUntil or Await and not through a fixed number of seconds.
class WelcomePanelTest : public apptest::SceneTestFixture {
 protected:
  // The server is given the same token the app holds, so both sides agree on it.
  static void SetUpTestSuite() { server_.Start({"--token", app::BaseUrls::apiToken}); }
  static void TearDownTestSuite() { server_.Stop(); }

  void SetUp() override {
    SceneTestFixture::SetUp();
    // The address is a static that outlives this fixture, so it is kept here and put back in
    // TearDown.
    savedBaseUrl_ = app::Requester::apiProdBaseUrl;
    app::Requester::apiProdBaseUrl = server_->AppUrl();
    app::PrefsService::SetLanguage("en");
    // The registry is a member of the fixture and starts without translations, which is why most
    // texts in these tests appear as their keys.
    app::DataService::Instance = &registry;
    engine::Engine::Instance().networkWaitMs = 2;
    // Faults live in the shared server and would carry over from an earlier test that stopped
    // halfway, so they are cleared before the test as well as after it.
    Fault("DELETE", "");
  }
  void TearDown() override {
    Fault("DELETE", "");
    app::Requester::apiProdBaseUrl = savedBaseUrl_;
    // Undoes what SignIn sets. Both are statics, and a test that did not sign in must not inherit
    // them.
    AppUserSettingsManager::profilesBaseUrl.clear();
    app::IdTokenHolder::Forget();
    SceneTestFixture::TearDown();
    // Cleared after the scene is gone, since the registry it points to dies with the fixture.
    app::DataService::Instance = nullptr;
  }

  void StartScene(const app::AppUserSettings& stored = {}) {
    // The settings go into the prefs before the scene loads, because the manager created there
    // takes its data from them. The default argument gives a signed-out user with no answers.
    app::PrefsService::AppUserSettings.Set(engine::ToJsonText(stored));
    Load([](engine::Scene& scene) {
      scene.AddRoot(engine::GameObject::Create("AppUserSettingsManager"))->AddComponent<AppUserSettingsManager>();
      app::BuildMainScene(scene);
    });
    // If the welcome panel is due on a first start, it is open by the end of these frames; the
    // first test looks for it without waiting further.
    Frames(30);
  }
  // A signed-in user whose server copies come back from the echo route, one answer per copy.
  void SignIn(app::AppUserSettings& stored) {
    // Changes the caller's settings as well as two statics, so it has to be called before
    // StartScene is given those settings.
    stored.id = "p1";
    stored.inner_user_id = "u1";
    AppUserSettingsManager::profilesBaseUrl = server_->AppUrl() + "/__echo?user=";
    app::IdTokenHolder::Keep("test-token");
  }

  // POST adds the rule and DELETE with an empty rule clears them. It returns nothing because
  // ASSERT_EQ may be used only in functions returning void, so a failure here ends this helper and
  // not the test calling it.
  static void Fault(const std::string& method, const std::string& rule) {
    auto request = engine::HttpRequest::Post(server_->AppUrl() + "/__faults", rule, "text/plain");
    // The request is built as a POST in either case, and its method is then replaced, so a DELETE
    // takes the same route. The loop below polls the client directly and no scene time passes.
    request->SetMethod(method);
    engine::HttpClient::Instance().Send(request);
    while (!request->IsDone()) engine::HttpClient::Instance().Poll(10);
    ASSERT_EQ(request->Status(), 200) << request->Body();
  }
  static int AdviceRequests() {
    int count = 0;
    // The log covers the server's whole run, earlier tests included, so callers take the count
    // beforehand and compare the difference.
    for (const auto& line : server_->RequestLogLines()) {
      count += engine::Json::parse(line)["path"] == "/api/ai/getAdvice" ? 1 : 0;
    }
    return count;
  }

  // The forms the advice route was asked with, oldest first.
  static engine::Json AdviceForms() {
    auto request = engine::HttpRequest::Get(server_->AppUrl() + "/__advice");
    engine::HttpClient::Instance().Send(request);
    while (!request->IsDone()) engine::HttpClient::Instance().Poll(10);
    return engine::Json::parse(request->Body()).at("requests");
  }

  static WelcomePanel* Welcome() {
    auto* object = engine::SceneManager::Find("//WelcomePanel");
    // An object that was destroyed but can still be found counts as closed, so the result is null
    // in both cases.
    return object && !object->IsDestroyed() ? object->GetComponent<WelcomePanel>() : nullptr;
  }
  static WelcomePanel& OpenWelcome(bool pollingOnly) {
    app::OverlayHost::Instance->ShowWelcomePanel(pollingOnly);
    // Gives the panel time to open before a test touches it. A test that must change something
    // before the panel's first frames calls ShowWelcomePanel itself.
    Seconds(0.6);
    EXPECT_NE(Welcome(), nullptr);
    return *Welcome();
  }
  static app::WelcomePolling& Polling(const WelcomePanel& panel) {
    return *panel.gameObject()
                ->Find("Card/Content/Pager/Pages/QuestionsPage/Content/WelcomePolling")
                ->GetComponent<app::WelcomePolling>();
  }
  // The card taking answers: the newest one that is not fading out.
  static app::PollingQuestion* Card(const WelcomePanel& panel) {
    app::PollingQuestion* card = nullptr;
    // The loop does not stop at the first match: new cards are added after old ones, so the last
    // living child wins while two overlap. With no card the result is null.
    for (const auto& child : Polling(panel).gameObject()->Children()) {
      if (!child->IsDestroyed()) card = child->GetComponent<app::PollingQuestion>();
    }
    return card;
  }
  static std::vector<std::string> Shown(const app::PollingQuestion& card) {
    // Title and subtitle come first and the answers follow in display order, so a card with three
    // answers gives five texts.
    std::vector<std::string> texts{card.title->text, card.subtitle->text};
    for (const auto& child : card.answers->Children()) {
      texts.push_back(child->GetComponent<app::PollingAnswerButton>()->title->text);
    }
    return texts;
  }
  // A missing button gives false just as a refused click does, so one ASSERT_TRUE in a test covers
  // both.
  static bool Tap(engine::Button* button) { return button && button->Click(); }
  static bool TapText(const engine::GameObject& under, const std::string& name) {
    auto* object = under.Find(name);
    return object && Tap(object->GetComponent<engine::Button>());
  }
  // Taps the answer with the key on the card shown, once its answers have all faded in.
  static bool Answer(const WelcomePanel& panel, const std::string& key) {
    // Waits out the change from the previous card and the fading in of the new answers; a tap made
    // earlier would be ignored.
    Seconds(1.2);
    auto* card = Card(panel);
    if (!card) return false;
    for (const auto& child : card->answers->Children()) {
      auto* button = child->GetComponent<app::PollingAnswerButton>();
      // The match is made on the answer's key and not on its text, so it works whether or not the
      // answer is translated.
      if (button->value() == key) return Tap(child->GetComponent<engine::Button>());
    }
    return false;
  }
  static void AnswerAll(WelcomePanel& panel, const std::vector<std::string>& keys) {
    // A failure leaves this helper but not the test that called it. A test that must not go on has
    // to check HasFailure afterwards.
    for (const auto& key : keys) ASSERT_TRUE(Answer(panel, key)) << key;
  }
  // Frames in virtual time until done, the guard in real time, as the server answers in real time.
  static bool FramesUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline) Frames(1);
    // The condition is asked once more after the loop, so a result that arrives just as the 20
    // seconds run out still counts.
    return done();
  }
  static std::vector<std::string> StoredAnswers() {
    std::vector<std::string> values;
    for (const auto& answer : AppUserSettingsManager::Instance->data.polling_result) {
      // Question and answer are joined as in "question_age=answer_31_40", which lets a test
      // compare ids, values and order in one step.
      values.push_back(answer.id + "=" + answer.value);
    }
    return values;
  }
  static std::vector<app::MyPhraseItem> ForYouPhrases() {
    const auto* polling = AppUserSettingsManager::Instance->data.pollingUserPhrasesCategory();
    std::vector<app::MyPhraseItem> phrases;
    // No category gives an empty list, the same as a category without phrases; tests that need to
    // tell them apart look at the category itself.
    if (!polling) return phrases;
    for (const auto& phrase : app::MyPhrasesData::GetPhraseItems()) {
      if (phrase.categoryId == polling->id) phrases.push_back(phrase);
    }
    return phrases;
  }

  static inline apptest::SuiteServer server_;
  std::string savedBaseUrl_;
  app::DataService registry;
};

TEST_F(WelcomePanelTest, TheFirstStartOffersThePanelOnceEvenWhenItIsClosedAtItsFirstPage) {
  // Erasing the state is what makes this a first start.
  app::PrefsService::WelcomePollingState.Erase();
  StartScene();
  auto* panel = Welcome();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->CurrentPage(), WelcomePanel::FirstPage);
  EXPECT_FALSE(panel->closeButton->gameObject()->ActiveSelf()) << "no close button outside the questionnaire alone";
  EXPECT_EQ(app::PrefsService::WelcomePollingState.Get(), "true") << "written before anything is answered";

  // Leaves from the first page with nothing answered, which shows that closing early uses up the
  // offer too.
  PressBack();
  Seconds(0.6);
  EXPECT_EQ(Welcome(), nullptr);

  // The stored state survives the restart and is not erased again here, so the second StartScene
  // is a later start.
  Restart();
  StartScene();
  EXPECT_EQ(Welcome(), nullptr) << "a later start never offers it";
}

// The whole questionnaire of a signed-in user: the cards, one save of the answers to the server, the
// five phrases of the "For you" category, the main page's card, and Continue past the sign-in page.
TEST_F(WelcomePanelTest, ASignedInUsersAnswersAreSavedOnceAndContinueGoesStraightToTheReminders) {
  app::AppUserSettings stored;
  SignIn(stored);
  StartScene(stored);
  std::vector<std::string> copies;
  // The echo route wraps what it was sent, so the record that the app saved is the text under
  // "body". The subscription is declared after copies and is therefore dropped before the list its
  // handler fills.
  auto subscription = AppUserSettingsManager::OnServerCopyAnswered.Subscribe(
      [&](std::string answer) { copies.push_back(engine::Json::parse(answer)["body"]); });

  auto& panel = OpenWelcome(false);
  ASSERT_TRUE(TapText(*panel.gameObject(), "Card/Content/Pager/Pages/FirstPage/Content/LetsBeginButton"));
  ASSERT_TRUE(TapText(*panel.gameObject(), "Card/Content/Pager/Pages/IntroPage/Content/StartPollingButton"));
  EXPECT_EQ(panel.CurrentPage(), WelcomePanel::QuestionsPage);
  Seconds(1.2);
  ASSERT_NE(Card(panel), nullptr);
  // Nothing is translated here: every text is its key.
  EXPECT_EQ(Shown(*Card(panel)),
            (std::vector<std::string>{"question_gender", "common_question_subtitle", "answer_gender_male",
                                      "answer_gender_female", "answer_gender_other"}));

  // Taken just before the answers, since the log already holds the requests of earlier tests.
  const int before = AdviceRequests();
  AnswerAll(panel, FirstRun);
  // AnswerAll cannot stop this test by itself; without this check the expectations below would run
  // on a half-answered questionnaire.
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(panel.CurrentPage(), WelcomePanel::AnalysisPage);
  EXPECT_EQ(StoredAnswers(),
            (std::vector<std::string>{
                "question_gender=answer_gender_female", "question_age=answer_31_40",
                "question_improvement=answer_improvement_love", "question_goals=answer_goals_career",
                "question_obstacles=answer_obstacles_stress", "question_development=answer_development_creative"}));
  EXPECT_FALSE(panel.ContinueButton->gameObject()->ActiveSelf()) << "hidden until the analysis ends";

  EXPECT_TRUE(panel.PollingResultLoader->text->gameObject()->ActiveInHierarchy()) << "the stage's caption";
  ASSERT_TRUE(FramesUntil([&] { return panel.ContinueButton->gameObject()->ActiveSelf(); }));
  EXPECT_FALSE(panel.PollingResultLoader->text->gameObject()->ActiveInHierarchy()) << "gives way to the conclusion";
  // One request and one attempt together show that the first answer of the server was accepted and
  // no repeat was made.
  EXPECT_EQ(AdviceRequests() - before, 1);
  EXPECT_EQ(panel.PollingResultLoader->scoringAttempts, 1);
  const auto* polling = AppUserSettingsManager::Instance->data.pollingUserPhrasesCategory();
  ASSERT_NE(polling, nullptr);
  EXPECT_EQ(polling->name, "For you");
  EXPECT_EQ(polling->icon, 11);
  // Five is the number of phrases that the advice request asks for.
  EXPECT_EQ(ForYouPhrases().size(), 5u);
  // The main page shows the new category on its "For you" card at once.
  auto* card = app::AffirmationsPage::Instance->mainPageCategoryContainer->Children().back().get();
  // The container may still list cards that were destroyed, so these are passed over before the
  // component is read. The card taken above is merely a starting value, and the id check below
  // fails if no card of the new category is found.
  for (const auto& child : app::AffirmationsPage::Instance->mainPageCategoryContainer->Children()) {
    if (!child->IsDestroyed() && child->GetComponent<app::MainPageCategory>()->isPollingCategory) card = child.get();
  }
  EXPECT_EQ(card->GetComponent<app::MainPageCategory>()->categoryId, polling->id);

  // Copies are answered in real time. Counting before the last one has come back could miss a
  // second save.
  Await(AppUserSettingsManager::Instance->ServerCopiesSent());
  const auto answered = std::count_if(copies.begin(), copies.end(), [](const std::string& body) {
    const auto record = engine::Json::parse(body);
    // Six answers with no phrases describe the save made by the last answer; saves made while the
    // category is filled carry phrases and are not counted.
    return record["polling_result"].size() == FirstRun.size() && record["user_phrases"].empty();
  });
  EXPECT_EQ(answered, 1) << "the last answer saves once, before any phrase is added";
  ASSERT_FALSE(copies.empty());
  // The first copy already holds the full set, so no save was sent for a single answer along the
  // way.
  EXPECT_EQ(engine::Json::parse(copies.front())["polling_result"].size(), FirstRun.size());

  ASSERT_TRUE(Tap(panel.ContinueButton->GetComponent<engine::Button>()));
  EXPECT_EQ(panel.CurrentPage(), WelcomePanel::NotificationsPage) << "a signed-in user skips the sign-in page";
  Seconds(0.6);
  auto* reminders = panel.NotificationsPanel.Get();
  ASSERT_NE(reminders, nullptr);
  EXPECT_TRUE(reminders->gameObject()->ActiveSelf()) << "the reminder settings are shown on their page";
  ASSERT_TRUE(Tap(reminders->ProceedButton));
  Seconds(0.6);
  EXPECT_EQ(Welcome(), nullptr);
  auto* opened = engine::SceneManager::Find("//MyPhrasesCategoryPanel");
  ASSERT_NE(opened, nullptr) << "the end of the onboarding opens the new category";
  EXPECT_EQ(opened->GetComponent<app::MyPhrasesCategoryPanel>()->category.id, polling->id);
  const auto& listen = *opened->GetComponent<app::MyPhrasesCategoryPanel>()->PlayCategoryButton->gameObject()->rect;
  EXPECT_EQ(listen.offsetMin.x, -listen.offsetMax.x) << "Listen sits in the middle, with no add button beside it";
}

// The sign-in page holds the sign-in button and the sign-in block, whose close, success and failure
// all go on to the reminder settings.
TEST_F(WelcomePanelTest, ASignedOutUsersContinueOffersTheSignInPageWhichMovesOnToTheReminders) {
  StartScene();
  auto& panel = OpenWelcome(false);
  // Jumps past the first two pages, which the signed-in test walks through by their buttons.
  panel.pagedScrollView->GoToPage(WelcomePanel::QuestionsPage);
  AnswerAll(panel, FirstRun);
  ASSERT_TRUE(FramesUntil([&] { return panel.ContinueButton->gameObject()->ActiveSelf(); }));
  ASSERT_TRUE(Tap(panel.ContinueButton->GetComponent<engine::Button>()));
  EXPECT_EQ(panel.CurrentPage(), WelcomePanel::SignInPage);
  Seconds(0.6);
  // The page's holder gives a general panel type. The cast yields null for a panel of another
  // kind, which the next line reports.
  auto* block = dynamic_cast<app::AuthPanel*>(panel.AuthPanel.Get());
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(block->gameObject()->ActiveSelf()) << "the sign-in block is shown on its page";
  EXPECT_FALSE(panel.SkipSignInButton->gameObject()->ActiveSelf());
  ASSERT_NE(panel.SignInButton, nullptr);
  auto* button = panel.SignInButton->GetComponent<app::AuthButton>();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->LoginText->text, "Already have an account?");
  EXPECT_TRUE(button->LoginText->gameObject()->ActiveSelf());
  ASSERT_TRUE(Tap(panel.SignInButton));
  Seconds(0.6);
  EXPECT_NE(engine::SceneManager::Find("//PanelsWrapper")->Children().back()->GetComponent<app::AuthPanel>(), nullptr)
      << "the sign-in panel opens over the welcome panel";
  // The panel opened by the button is the topmost child of the wrapper and is separate from the
  // block inside the page. It is closed first, so the welcome panel beneath it can be used again.
  engine::SceneManager::Find("//PanelsWrapper")->Children().back()->GetComponent<app::AuthPanel>()->HidePanel();
  Seconds(0.6);

  // Closing the block moves the pager on and leaves the welcome panel open.
  ASSERT_TRUE(Tap(block->CloseButton));
  EXPECT_EQ(panel.CurrentPage(), WelcomePanel::NotificationsPage);
  panel.HidePanel();
  Seconds(0.6);
  // The two outcomes are pointers to member events, so one body serves both. Each round opens the
  // panel anew, because the event moves it off the sign-in page.
  for (auto event : {&app::AuthPanel::onAuthorized, &app::AuthPanel::onAuthorizationFailed}) {
    auto& again = OpenWelcome(false);
    again.pagedScrollView->GoToPage(WelcomePanel::SignInPage);
    Seconds(0.6);
    auto* hosted = dynamic_cast<app::AuthPanel*>(again.AuthPanel.Get());
    ASSERT_NE(hosted, nullptr);
    (hosted->*event).Invoke();
    EXPECT_EQ(again.CurrentPage(), WelcomePanel::NotificationsPage);
    again.HidePanel();
    Seconds(0.6);
  }

  // A sign-in anywhere closes the panel, whatever page it is on.
  AppUserSettingsManager::OnAuthSuccess.Invoke();
  Seconds(0.6);
  EXPECT_EQ(Welcome(), nullptr);
}

// Opened again from the main page: from the introduction, with a close button; its answers come after
// the first run's, and Continue closes the panel.
TEST_F(WelcomePanelTest, TheQuestionnaireAloneAppendsItsAnswersAndContinueClosesThePanel) {
  app::AppUserSettings stored;
  // The ids q0 to q5 differ from the real question ids, so the old answers can be told from the
  // new ones below.
  for (std::size_t i = 0; i < FirstRun.size(); ++i)
    stored.polling_result.push_back({"q" + std::to_string(i), FirstRun[i]});
  StartScene(stored);
  auto& panel = OpenWelcome(true);
  EXPECT_TRUE(panel.isPollingOnly);
  EXPECT_EQ(panel.CurrentPage(), WelcomePanel::IntroPage);
  EXPECT_TRUE(panel.closeButton->gameObject()->ActiveSelf());

  ASSERT_TRUE(TapText(*panel.gameObject(), "Card/Content/Pager/Pages/IntroPage/Content/StartPollingButton"));
  AnswerAll(panel, {"answer_gender_male", "answer_up_to_21", "answer_improvement_finance", "answer_goals_finance",
                    "answer_obstacles_finance", "answer_development_finance"});
  const auto answers = StoredAnswers();
  // The second run is appended and replaces nothing: six stored answers and six new ones make
  // twelve, and the first new one is at index 6.
  ASSERT_EQ(answers.size(), 2 * FirstRun.size());
  EXPECT_EQ(answers.front(), "q0=answer_gender_female") << "the first run's gender stays the one read";
  EXPECT_EQ(answers[FirstRun.size()], "question_gender=answer_gender_male");
  // The old answer has the id q0, so a search for question_gender would have found the new one and
  // given male. Getting female shows that the earlier answer decides.
  EXPECT_EQ(AppUserSettingsManager::GetGender(), "female");

  ASSERT_TRUE(FramesUntil([&] { return panel.ContinueButton->gameObject()->ActiveSelf(); }));
  ASSERT_TRUE(Tap(panel.ContinueButton->GetComponent<engine::Button>()));
  Seconds(0.6);
  EXPECT_EQ(Welcome(), nullptr);
  // In the full onboarding the end opens the new category; here the user came from the main page
  // and is simply returned to it.
  EXPECT_EQ(engine::SceneManager::Find("//MyPhrasesCategoryPanel"), nullptr);

  // The close button closes it from any page.
  auto& again = OpenWelcome(true);
  ASSERT_TRUE(Tap(again.closeButton));
  Seconds(0.6);
  EXPECT_EQ(Welcome(), nullptr);
}

// Taps come faster than the cards change: an answer counts once, for the card it was tapped on, and
// nothing is taken while one card fades out and the next fades in.
TEST_F(WelcomePanelTest, AnAnswerCountsOnceForItsOwnCardAndTapsWhileTheCardsChangeAreIgnored) {
  app::AppUserSettings stored;
  SignIn(stored);
  StartScene(stored);
  std::vector<std::string> copies;
  auto subscription = AppUserSettingsManager::OnServerCopyAnswered.Subscribe(
      [&](std::string answer) { copies.push_back(engine::Json::parse(answer)["body"]); });
  auto& panel = OpenWelcome(false);
  panel.pagedScrollView->GoToPage(WelcomePanel::QuestionsPage);
  Seconds(1.2);
  // Searches the card it is given and not the one now taking answers, so the test can tap a card
  // that is already on its way out.
  auto buttonOf = [](app::PollingQuestion* card, const std::string& key) -> engine::Button* {
    for (const auto& child : card->answers->Children()) {
      if (child->GetComponent<app::PollingAnswerButton>()->value() == key) return child->GetComponent<engine::Button>();
    }
    return nullptr;
  };

  // A double tap: both presses in one frame, then another in the next.
  auto* first = Card(panel);
  auto* female = buttonOf(first, "answer_gender_female");
  ASSERT_NE(female, nullptr);
  // Two clicks with no frame between them reach the card before it can change its look, so the
  // second has to be refused by state and not by the button having gone.
  Tap(female);
  Tap(female);
  Frames(1);
  Tap(female);
  // A tap on another answer of the card fading out.
  Seconds(0.2);
  // The old card still exists while it fades, and its other button can still be clicked. The
  // stored answer has to remain the female one.
  Tap(buttonOf(first, "answer_gender_male"));
  EXPECT_EQ(StoredAnswers(), (std::vector<std::string>{"question_gender=answer_gender_female"}));

  // The next card's first answer, tapped while the first card is still fading out.
  Seconds(0.15);
  auto* second = Card(panel);
  ASSERT_NE(second, first);
  ASSERT_NE(buttonOf(second, "answer_up_to_21"), nullptr);
  // About 0.35 seconds after the first answer the second card exists with this button in place,
  // but the change is not over, so the answer count stays at one.
  Tap(buttonOf(second, "answer_up_to_21"));
  EXPECT_EQ(StoredAnswers().size(), 1u) << "taken while the cards change";
  Seconds(1.2);
  // The same card accepts an answer once the change is over, so the refused tap did not use it up.
  ASSERT_TRUE(Tap(buttonOf(second, "answer_31_40")));
  EXPECT_EQ(StoredAnswers(),
            (std::vector<std::string>{"question_gender=answer_gender_female", "question_age=answer_31_40"}));

  // The rest, the last one tapped twice: one save, and the analysis page is where it stops.
  AnswerAll(panel, {"answer_improvement_love", "answer_goals_career", "answer_obstacles_stress"});
  // The last question is answered by hand and not through AnswerAll, because it has to be tapped
  // several times.
  Seconds(1.2);
  auto* last = buttonOf(Card(panel), "answer_development_creative");
  ASSERT_NE(last, nullptr);
  Tap(last);
  Tap(last);
  Frames(1);
  Tap(last);
  // Six answers in total: neither of the repeated taps on the last card added a seventh.
  EXPECT_EQ(StoredAnswers().size(), FirstRun.size());
  EXPECT_EQ(panel.CurrentPage(), WelcomePanel::AnalysisPage);
  ASSERT_TRUE(FramesUntil([&] { return panel.ContinueButton->gameObject()->ActiveSelf(); }));
  Await(AppUserSettingsManager::Instance->ServerCopiesSent());
  const auto answered = std::count_if(copies.begin(), copies.end(), [](const std::string& body) {
    // Looks only for missing phrases and not for the number of answers, so a save sent too early,
    // after one of the first answers, would raise the count as well.
    return engine::Json::parse(body)["user_phrases"].empty();
  });
  EXPECT_EQ(answered, 1) << "the last answer saves once";
  EXPECT_EQ(ForYouPhrases().size(), 5u);
}

TEST_F(WelcomePanelTest, ATranslatedQuestionShowsItsTextsAndAMissingTranslationShowsTheKey) {
  app::Translations texts;
  texts.SetValue("question_gender", "What is your gender?");
  texts.SetValue("answer_gender_male", "Male");
  // Set before the scene is built. Two of the five texts on the gender card are given, so both the
  // translated and the fallback case appear on one card.
  registry.translations = texts;
  StartScene();
  auto& panel = OpenWelcome(false);
  panel.pagedScrollView->GoToPage(WelcomePanel::QuestionsPage);
  // So early the card itself is there but none of its answers; half a second later the three of
  // them have been added.
  Seconds(0.05);
  ASSERT_NE(Card(panel), nullptr);
  EXPECT_EQ(Card(panel)->answers->Children().size(), 0u) << "the answers come one by one";
  Seconds(0.5);
  EXPECT_EQ(Shown(*Card(panel)), (std::vector<std::string>{"What is your gender?", "common_question_subtitle", "Male",
                                                           "answer_gender_female", "answer_gender_other"}));
}

TEST_F(WelcomePanelTest, AnEmptyOrUnreadableQuestionnaireShowsNoCardAndTakesNoAnswer) {
  StartScene();
  // The first document is valid JSON with an empty list, the second is not JSON at all; both must
  // end in the same empty page.
  for (const char* document : {R"({"questions":[]})", "not a questionnaire"}) {
    SCOPED_TRACE(document);
    // OpenWelcome would let frames run before the document is replaced, so the panel is shown
    // directly here.
    app::OverlayHost::Instance->ShowWelcomePanel(false);
    auto& panel = *Welcome();
    // Before the questions page first runs, which reads the document.
    Polling(panel).jsonFile = document;
    panel.pagedScrollView->GoToPage(WelcomePanel::QuestionsPage);
    Seconds(1);
    EXPECT_EQ(Card(panel), nullptr);
    // There is no button to tap, so the event is raised directly. With no question on show the
    // answer has nothing to belong to and must be dropped, leaving the page where it is.
    app::WelcomePolling::OnAnswerSelected.Invoke("answer_gender_male");
    EXPECT_TRUE(AppUserSettingsManager::Instance->data.polling_result.empty());
    EXPECT_EQ(panel.CurrentPage(), WelcomePanel::QuestionsPage);
    // The next document needs a panel that has not read its questionnaire yet, so this one is
    // closed first.
    panel.HidePanel();
    Seconds(0.6);
  }
}

TEST_F(WelcomePanelTest, TheRequestTextLeavesOutTheGenderAndIsSentEvenWhenNothingElseIsAnswered) {
  app::Translations texts;
  texts.SetValue("answer_improvement_love", "Love");
  texts.SetValue("answer_goals_career", "Career");
  texts.SetValue("answer_gender_female", "Female");
  registry.translations = texts;
  StartScene();
  auto& data = AppUserSettingsManager::Instance->data;
  data.polling_result = {{"question_gender", "answer_gender_female"},
                         {"question_improvement", "answer_improvement_love"},
                         {"question_goals", "answer_goals_career"},
                         {"question_age", "answer_31_40"}};
  // Each answer except the gender adds its translation followed by a comma and a space. The age
  // has no translation and adds just the separator, which gives "Love, Career, , " with the last
  // separator kept.
  EXPECT_EQ(PollingResultLoader::CreateScoringRequest(), "Love, Career, , ") << "an untranslated answer is empty";

  data.polling_result = {{"question_gender", "answer_gender_female"}};
  EXPECT_EQ(PollingResultLoader::CreateScoringRequest(), "");
  auto& panel = OpenWelcome(false);
  const int before = AdviceRequests();
  // Reaching this page starts the analysis, whether or not the questions were gone through.
  panel.pagedScrollView->GoToPage(WelcomePanel::AnalysisPage);
  ASSERT_TRUE(FramesUntil([&] { return panel.ContinueButton->gameObject()->ActiveSelf(); }));
  EXPECT_EQ(AdviceRequests() - before, 1) << "the empty text is still sent";
  // The gender left out of the text travels in a field of its own. The language comes from the
  // prefs set in SetUp, and the count is sent as text.
  EXPECT_EQ(AdviceForms().back(),
            (engine::Json{{"query", ""}, {"language_id", "en"}, {"gender", "female"}, {"count", "5"}}));
  EXPECT_EQ(ForYouPhrases().size(), 5u);
}

TEST_F(WelcomePanelTest, TheCaptionFollowsTheStageOfTheBar) {
  app::Translations texts;
  texts.SetValue("welcome_polling_analysis_of_answers", "analysis");
  texts.SetValue("welcome_polling_selection_affirmations", "selection");
  registry.translations = texts;
  StartScene();
  auto& loader = *OpenWelcome(false).PollingResultLoader;
  // The pairs sit on both sides of each boundary: 35 still belongs to the analysis and 36 to the
  // selection, 70 is the last of the selection and 71 starts the creation stage. That last stage
  // has no translation here and falls back to a fixed text, not to a key.
  const struct {
    int progress;
    const char* caption;
  } cases[] = {{0, "analysis"},
               {35, "analysis"},
               {36, "selection"},
               {70, "selection"},
               {71, "Analysis of answers..."},
               {100, "Analysis of answers..."}};
  for (const auto& c : cases) {
    // The progress is set directly, so the captions are checked with no analysis or request
    // running.
    loader.UpdateSliderProgress(c.progress);
    EXPECT_EQ(loader.text->text, c.caption) << c.progress << " (the creation caption is untranslated here)";
    EXPECT_EQ(loader.slider->value(), c.progress);
  }
}

// A server that fails (an error status, an empty body, a body that is not the record) is asked three
// times in all; the bar then runs to its end once, nothing is added, and Continue appears. A later
// analysis counts on from those attempts.
TEST_F(WelcomePanelTest, ThreeFailedAttemptsFinishOnceWithNothingAddedAndALaterAnalysisCountsOn) {
  // The rules stand for the three kinds of failure in turn, and each is given a freshly loaded
  // scene, so attempts counted for one do not carry into the next.
  for (const char* rule : {"app:/api/ai/=status:500", "app:/api/ai/=status:204", "app:/api/ai/=status:200"}) {
    SCOPED_TRACE(rule);
    Fault("POST", rule);
    app::PrefsService::AppUserSettings.Erase();
    StartScene();
    auto& panel = OpenWelcome(false);
    auto& loader = *panel.PollingResultLoader;
    int finished = 0;
    panel.Subscribe(loader.onFinish, [&] { ++finished; });
    const int before = AdviceRequests();
    panel.pagedScrollView->GoToPage(WelcomePanel::AnalysisPage);
    ASSERT_TRUE(FramesUntil([&] { return finished > 0; }));
    // Gives a stray fourth request or a second finish time to show itself before the counts are
    // read.
    Seconds(3);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(AdviceRequests() - before, 3);
    EXPECT_EQ(loader.scoringAttempts, 3);
    EXPECT_TRUE(panel.ContinueButton->gameObject()->ActiveSelf());
    EXPECT_TRUE(ForYouPhrases().empty());
    EXPECT_EQ(AppUserSettingsManager::Instance->data.pollingUserPhrasesCategory(), nullptr);
    // The bar reaches its end after a failure too, so the user is not left on the page without
    // Continue.
    EXPECT_EQ(loader.slider->value(), 100);

    // Reaching the page again: one more attempt, as three have been made already.
    panel.pagedScrollView->GoToPage(WelcomePanel::QuestionsPage);
    panel.pagedScrollView->GoToPage(WelcomePanel::AnalysisPage);
    ASSERT_TRUE(FramesUntil([&] { return finished > 1; }));
    Seconds(1);
    // The count is not reset between analyses: 3 becomes 4, which is past the limit, so this
    // failure ends at once with no repeats. That makes four requests since the start of the round.
    EXPECT_EQ(loader.scoringAttempts, 4);
    EXPECT_EQ(AdviceRequests() - before, 4);
    // Removes this round's rule before the next one is added, so that a single fault is in force
    // at a time.
    Fault("DELETE", "");
  }
}

TEST_F(WelcomePanelTest, TheBarWaitsAtOneStepEveryFifthOfASecondAndAFastAnswerRunsItToTheEnd) {
  Fault("POST", "app:/api/ai/=delay:1.5");
  StartScene();
  auto& panel = OpenWelcome(false);
  auto& loader = *panel.PollingResultLoader;
  panel.pagedScrollView->GoToPage(WelcomePanel::AnalysisPage);
  // Steps fall at 0.2, 0.4, 0.6, 0.8 and 1.0 seconds, which makes five; the extra hundredth
  // carries the time just past the last of them. This is virtual time, while the server's 1.5
  // seconds of delay are real.
  Seconds(1.01);
  EXPECT_EQ(loader.currentProgress, 5) << "one step each 0.2 s while the server works";
  ASSERT_TRUE(FramesUntil([&] { return panel.ContinueButton->gameObject()->ActiveSelf(); }));
  // The bar stood at 5 while it was waiting, so reaching 100 shows that the answer carried it
  // through to the end.
  EXPECT_EQ(loader.slider->value(), 100);
}

}  // namespace
