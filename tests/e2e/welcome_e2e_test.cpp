// The first start as a new user meets it: the welcome panel from its greeting through the questions,
// the analysis against the stand-in server's advice route, a Google sign-in on the sign-in page and
// the reminder page;
// then the "For you" category on the main page and among the own phrases, and no panel on the next
// start. Closed with the back key before it has shown anything, it leaves the main page usable.
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "engine/net/http_client.h"

namespace {

using nlohmann::json;
using testsupport::AppProcess;

constexpr const char* WelcomePages = "Canvas/SafeArea/PanelsWrapper/WelcomePanel/Card/Content/Pager/Pages/";
constexpr const char* PageRows =
    "Canvas/SafeArea/MainPages/PagesContainer/AffirmationsPage/Card/Content/Pager/Viewport/Pages/MyPhrasesPage/"
    "Content/MyPhrasesPage/AvailablePhrasesPanel/PhasesListParent/";

void CollectWelcomeTexts(const json& node, const std::string& name, std::vector<std::string>& texts) {
  if ((name.empty() || node.at("name") == name) && node.contains("text")) texts.push_back(node.at("text"));
  for (const auto& c : node.at("children")) CollectWelcomeTexts(c, name, texts);
}
std::vector<std::string> Texts(AppProcess& app, const std::string& path, const std::string& name) {
  std::vector<std::string> texts;
  const json answer = app.Send({{"cmd", "tree"}, {"path", path}});
  if (answer.value("ok", false)) CollectWelcomeTexts(answer.at("tree").at(0), name, texts);
  return texts;
}
json WelcomeRecord(AppProcess& app) {
  return json::parse(app.Send({{"cmd", "prefs"}}).at("prefs").at("AppUserSettings").get<std::string>());
}

class WelcomeE2ETest : public AppFixture {
 protected:
  // The action report types the server has stored, in order.
  std::vector<std::string> ReportedTypes() const {
    auto request = engine::HttpRequest::Get(server.AppUrl() + "/__actions");
    engine::HttpClient::Instance().Send(request);
    while (!request->IsDone()) engine::HttpClient::Instance().Poll(10);
    std::vector<std::string> types;
    const json stored = json::parse(request->Body());
    for (const auto& action : stored.at("actions")) {
      types.push_back(action.value("action_log_type_id", ""));
    }
    return types;
  }
  static void Tap(AppProcess& app, const json& target, double settle = 0.7) {
    json command = target;
    command["cmd"] = "tap";
    ASSERT_TRUE(Succeeded(app.Send(command))) << target.dump();
    app.Send({{"cmd", "advance"}, {"seconds", settle}});
  }
  static void TapPage(AppProcess& app, const std::string& page, const std::string& button) {
    Tap(app, {{"path", std::string(WelcomePages) + page + "/Content/" + button}});
  }
};

TEST_F(WelcomeE2ETest, AFirstStartRunsTheWholeWelcomePanelAndFindsTheForYouCategory) {
  StartServer();
  auto app = Launch();
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//LanguagesSelectorPanel"}})));
  ASSERT_TRUE(Succeeded(app->Call("selectLanguage", {{"code", "en"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"scene", "MainScene"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", std::string(WelcomePages) + "FirstPage/Content/LetsBeginButton"}})));
  app->Send({{"cmd", "advance"}, {"seconds", 1}});
  EXPECT_EQ(Texts(*app, std::string(WelcomePages) + "FirstPage", "Title"),
            std::vector<std::string>{"Welcome to Orvessa"});

  TapPage(*app, "FirstPage", "LetsBeginButton");
  TapPage(*app, "IntroPage", "StartPollingButton");
  ASSERT_FALSE(HasFailure());
  const std::vector<std::string> answers = {
      "Female", "31 to 40", "Love and relationships", "To build happy relationships", "Low self-esteem", "Creativity"};
  std::vector<std::string> questions;
  for (const auto& answer : answers) {
    // Every answer of the card has faded in after 0.7 s.
    app->Send({{"cmd", "advance"}, {"seconds", 0.8}});
    const auto titles = Texts(*app, std::string(WelcomePages) + "QuestionsPage", "Title");
    if (!titles.empty()) questions.push_back(titles.front());
    Tap(*app, {{"text", answer}}, 0.1);
  }
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(questions.front(), "What is your gender?") << "the gender question comes first";
  ASSERT_TRUE(
      Succeeded(app->WaitFor({{"object", std::string(WelcomePages) + "AnalysisPage/Content/ContinueButton"}}, 30)));

  const json record = WelcomeRecord(*app);
  ASSERT_EQ(record.at("polling_result").size(), answers.size());
  EXPECT_EQ(record.at("polling_result").at(0).at("value"), "answer_gender_female");
  const json& own = record.at("user_phrases").at(0);
  ASSERT_EQ(own.at("categories").size(), 1u) << own.dump();
  const json& forYou = own.at("categories").at(0);
  EXPECT_EQ(forYou.at("name"), "For you");
  EXPECT_EQ(forYou.at("icon"), 11);
  EXPECT_TRUE(forYou.at("pollingCategory"));
  std::vector<std::string> phrases;
  for (const auto& phrase : own.at("phraseItems")) {
    EXPECT_EQ(phrase.at("categoryId"), forYou.at("id"));
    phrases.push_back(phrase.at("phrase"));
  }
  ASSERT_EQ(phrases.size(), 5u);
  // The server chose by the answers: love first (named twice), then self-esteem and creativity.
  EXPECT_EQ(phrases.at(0), "I am worthy of love.");

  // Reported: the questionnaire's start (26) and its end (27).
  app->Send({{"cmd", "advance"}, {"seconds", 1}});
  const auto types = ReportedTypes();
  const auto started = std::find(types.begin(), types.end(), "26");
  EXPECT_NE(started, types.end());
  EXPECT_NE(std::find(started, types.end(), "27"), types.end());

  TapPage(*app, "AnalysisPage", "ContinueButton");
  // Signed in with Google on the sign-in page's block, the browser's part played by the driver.
  TapPage(*app, "SignInPage", "AuthPanelHost/AuthPanel/Card/Content/LoginGoogleButton");
  ASSERT_TRUE(Succeeded(
      app->Send({{"cmd", "signin"}, {"provider", "google"}, {"email", "new.user@example.org"}, {"name", "New User"}})));
  const std::string reminders = std::string(WelcomePages) + "NotificationsPage/Content/NotificationSettingsPanel";
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", reminders}}, 20))) << "the sign-in goes on to the reminders";
  const json signedIn = WelcomeRecord(*app);
  EXPECT_FALSE(signedIn.at("inner_user_id").get<std::string>().empty());
  EXPECT_FALSE(signedIn.at("google_user_id").get<std::string>().empty());
  EXPECT_EQ(signedIn.at("user_phrases"), record.at("user_phrases")) << "the new account carries the phrases";
  EXPECT_EQ(signedIn.at("polling_result"), record.at("polling_result"));
  app->Send({{"cmd", "advance"}, {"seconds", 0.6}});
  TapPage(*app, "NotificationsPage", "NotificationSettingsPanel/Card/Content/ProceedButton");
  ASSERT_TRUE(Succeeded(app->WaitFor({{"gone", "//WelcomePanel"}})));
  // The end of the onboarding opens the new category with its phrases.
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//MyPhrasesCategoryPanel"}})));
  app->Send({{"cmd", "advance"}, {"seconds", 0.6}});
  const auto rows = Texts(*app, "//MyPhrasesCategoryPanel", "");
  for (const auto& phrase : phrases) EXPECT_NE(std::find(rows.begin(), rows.end(), phrase), rows.end()) << phrase;
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "key"}, {"key", "back"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"gone", "//MyPhrasesCategoryPanel"}})));

  // The main page's "For you" card now opens that category rather than the questionnaire.
  EXPECT_EQ(Texts(*app, "//MainPageCategory", "CategoryName").at(0), "For you");
  Tap(*app, {{"path", "//MainPageCategory"}});
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//MyPhrasesCategoryPanel"}})));
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "key"}, {"key", "back"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"gone", "//MyPhrasesCategoryPanel"}})));
  EXPECT_FALSE(Succeeded(app->WaitFor({{"object", "//WelcomePanel"}}, 1)));

  // Among the own phrases, as a category row of its own.
  Tap(*app, {{"text", "My phrases"}}, 1);
  EXPECT_EQ(Texts(*app, std::string(PageRows) + "MyPhrasesCategory", "Name"), std::vector<std::string>{"For you"});

  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "quit"}})));
  app->WaitForExit(std::chrono::seconds(10));
  auto again = Launch();
  ASSERT_TRUE(Succeeded(again->WaitFor({{"scene", "MainScene"}})));
  again->Send({{"cmd", "advance"}, {"seconds", 3}});
  EXPECT_FALSE(Succeeded(again->WaitFor({{"object", "//WelcomePanel"}}, 1))) << "offered on the first start only";
}

TEST_F(WelcomeE2ETest, ABackPressAsThePanelAppearsLeavesTheMainPageTakingTaps) {
  StartServer();
  auto app = Launch();
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//LanguagesSelectorPanel"}})));
  ASSERT_TRUE(Succeeded(app->Call("selectLanguage", {{"code", "en"}})));
  // Pressed in the panel's first frame, while it is still wholly transparent.
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//WelcomePanel"}})));
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "key"}, {"key", "back"}})));
  EXPECT_TRUE(Succeeded(app->WaitFor({{"gone", "//WelcomePanel"}}, 2)));
  app->Send({{"cmd", "advance"}, {"seconds", 1}});
  Tap(*app, {{"path", "//CategoryBlock"}});
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//CategoryInfoPanel"}}, 3))) << "the tap reaches the main page";
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "key"}, {"key", "back"}})));
  EXPECT_TRUE(Succeeded(app->WaitFor({{"gone", "//CategoryInfoPanel"}}, 3))) << "and so does the back key";
}

}  // namespace
