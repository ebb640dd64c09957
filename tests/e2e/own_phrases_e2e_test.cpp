// Own phrases as a new user meets them: a category and two phrases written on
// the own-phrases page, a listening in an application voice that the server
// voices, and a changed text that alone is voiced again.
#include <filesystem>
#include <functional>
#include <regex>
#include <set>

#include "app_fixture.h"
#include "engine/net/http_client.h"
#include "engine/util/md5.h"

namespace {

using nlohmann::json;
using testsupport::AppProcess;

constexpr const char* Overlays = "Canvas/SafeArea/PanelsWrapper/";
constexpr const char* PageRows =
    "Canvas/SafeArea/MainPages/PagesContainer/AffirmationsPage/Card/Content/Pager/Viewport/Pages/MyPhrasesPage/"
    "Content/MyPhrasesPage/AvailablePhrasesPanel/PhasesListParent/";

bool AdvanceUntil(AppProcess& app, const std::function<bool()>& done, double seconds = 15, double step = 0.25) {
  for (double spent = 0; spent <= seconds; spent += step) {
    if (done()) return true;
    app.Send({{"cmd", "advance"}, {"seconds", step}});
  }
  return done();
}

json Follower(AppProcess& app) { return app.Call("listening").at("follower"); }
bool Landed(AppProcess& app) { return Follower(app).value("isGameStarted", false); }

void CollectTexts(const json& node, const std::string& name, std::vector<std::string>& texts) {
  if (node.at("name") == name && node.contains("text")) texts.push_back(node.at("text"));
  for (const auto& c : node.at("children")) CollectTexts(c, name, texts);
}

class OwnPhrasesE2ETest : public AppFixture {
 protected:
  std::unique_ptr<AppProcess> FirstStart() {
    StartServer();
    // As the phone, so the background player tells which file it was handed.
    auto app = Launch(server.AppUrl(), server.CdnUrl(), {"--platform", "android"});
    EXPECT_TRUE(Succeeded(app->WaitFor({{"object", "//LanguagesSelectorPanel"}})));
    EXPECT_TRUE(Succeeded(app->Call("selectLanguage", {{"code", "en"}})));
    EXPECT_TRUE(Succeeded(app->WaitFor({{"scene", "MainScene"}})));
    EXPECT_TRUE(Succeeded(app->WaitFor({{"object", "//WelcomePanel"}})));
    app->Send({{"cmd", "advance"}, {"seconds", 1}});
    EXPECT_TRUE(Succeeded(app->Send({{"cmd", "key"}, {"key", "back"}})));
    EXPECT_TRUE(Succeeded(app->WaitFor({{"gone", "//WelcomePanel"}})));
    return app;
  }

  // Opens a panel by a tap and waits until it takes taps.
  static void OpenBy(AppProcess& app, const json& tap, const std::string& panel) {
    json command = tap;
    command["cmd"] = "tap";
    ASSERT_TRUE(Succeeded(app.Send(command)));
    ASSERT_TRUE(Succeeded(app.WaitFor({{"object", "//" + panel}})));
    app.Send({{"cmd", "advance"}, {"seconds", 0.6}});
  }
  static void SaveAndClose(AppProcess& app, const std::string& panel, const std::string& contentPath) {
    ASSERT_TRUE(Succeeded(app.Send({{"cmd", "tap"}, {"path", Overlays + panel + contentPath + "SaveButton"}})));
    ASSERT_TRUE(Succeeded(app.WaitFor({{"gone", "//" + panel}})));
  }
  // A phrase without a category from the page's add panel, or in the page's first category from its panel.
  static void WritePhrase(AppProcess& app, const std::string& text, bool inCategory) {
    if (inCategory) {
      OpenBy(app, {{"path", std::string(PageRows) + "MyPhrasesCategory/EditButton"}}, "MyPhrasesCategoryPanel");
      OpenBy(app, {{"path", std::string(Overlays) + "MyPhrasesCategoryPanel/Card/Content/AddPhrase"}},
             "MyPhrasesEditPanel");
    } else {
      OpenBy(app, {{"name", "AddPanelButton"}}, "MyPhrasesAddPanel");
      OpenBy(app, {{"path", std::string(Overlays) + "MyPhrasesAddPanel/Card/Content/Phrase"}}, "MyPhrasesEditPanel");
    }
    const std::string content = std::string(Overlays) + "MyPhrasesEditPanel/Card/Content/";
    ASSERT_TRUE(Succeeded(app.Send({{"cmd", "type"}, {"path", content + "phraseInput"}, {"text", text}})));
    SaveAndClose(app, "MyPhrasesEditPanel", "/Card/Content/");
    if (inCategory) {
      ASSERT_TRUE(Succeeded(app.Send({{"cmd", "key"}, {"key", "back"}})));
      ASSERT_TRUE(Succeeded(app.WaitFor({{"gone", "//MyPhrasesCategoryPanel"}})));
    }
  }
  // Starts a listening of every phrase in the first application voice; the path heard first.
  std::string ListenInAnApplicationVoice(AppProcess& app) {
    OpenBy(app, {{"name", "StartListeningButton"}}, "VoiceSelector");
    json tree = app.Send({{"cmd", "tree"}, {"path", "//VoiceSelector"}}).at("tree").at(0);
    std::vector<std::string> voices;
    CollectTexts(tree, "VoiceName", voices);
    EXPECT_GE(voices.size(), 2u);
    EXPECT_EQ(voices.at(0), "My voice") << "the own voice's card comes first";
    EXPECT_TRUE(Succeeded(app.Send({{"cmd", "tap"}, {"text", voices.at(1)}})));
    EXPECT_TRUE(AdvanceUntil(
        app, [&] { return Landed(app); }, 60))
        << Follower(app).dump();
    const std::string heard = app.Call("sounds").at("player").at("phrase");
    // The own phrases' tutorial shows over the first listening; the back key puts it away.
    if (Succeeded(app.WaitFor({{"object", "//GamePlayMyPhrasesTutorial"}}, 3))) {
      app.Send({{"cmd", "advance"}, {"seconds", 1}});
      EXPECT_TRUE(Succeeded(app.Send({{"cmd", "key"}, {"key", "back"}})));
      EXPECT_TRUE(Succeeded(app.WaitFor({{"gone", "//GamePlayMyPhrasesTutorial"}})));
    }
    return heard;
  }
  json Voicing() const {
    auto request = engine::HttpRequest::Get(server.AppUrl() + "/__voicing");
    engine::HttpClient::Instance().Send(request);
    while (!request->IsDone()) engine::HttpClient::Instance().Poll(10);
    return json::parse(request->Body());
  }
  std::size_t VoicingRequests(std::size_t mark) const {
    std::size_t n = 0;
    for (const auto& r : RequestsSince(mark)) n += r.path == "/api/voices/generateUserPhrases/" ? 1 : 0;
    return n;
  }
};

TEST_F(OwnPhrasesE2ETest, PhrasesWrittenOnThePageAreVoicedByTheServerAndAChangedTextAloneIsVoicedAgain) {
  auto app = FirstStart();
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"text", "My phrases"}})));
  app->Send({{"cmd", "advance"}, {"seconds", 1}});

  OpenBy(*app, {{"name", "AddCategoryButton"}}, "MyPhrasesCategoryEditPanel");
  ASSERT_TRUE(
      Succeeded(app->Send({{"cmd", "type"},
                           {"path", std::string(Overlays) + "MyPhrasesCategoryEditPanel/Card/Content/inputField"},
                           {"text", "Evening"}})));
  SaveAndClose(*app, "MyPhrasesCategoryEditPanel", "/Card/Content/");
  WritePhrase(*app, "I let the day go.", true);
  // Switched off, so the first listening leaves it unvoiced and its text can still change.
  WritePhrase(*app, "I was here.", false);
  ASSERT_TRUE(
      Succeeded(app->Send({{"cmd", "tap"}, {"path", std::string(PageRows) + "MyPhrasesPhrase/ActiveSwitcher"}})));
  WritePhrase(*app, "I am calm.", false);
  ASSERT_FALSE(HasFailure());

  const json record = json::parse(app->Send({{"cmd", "prefs"}}).at("prefs").at("AppUserSettings").get<std::string>());
  const json& own = record.at("user_phrases").at(0);
  ASSERT_EQ(own.at("phraseItems").size(), 3u) << own.dump();
  EXPECT_EQ(own.at("phraseItems").at(0).at("categoryId"), own.at("categories").at(0).at("id"));
  EXPECT_EQ(own.at("phraseItems").at(2).at("categoryId"), "");
  EXPECT_FALSE(own.at("phraseItems").at(1).at("active"));

  std::size_t mark = RequestMark();
  const std::filesystem::path heard = ListenInAnApplicationVoice(*app);
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(VoicingRequests(mark), 1u);
  const std::filesystem::path folder = heard.parent_path();
  EXPECT_EQ(folder.parent_path(), DataDir() / "Audio");
  EXPECT_TRUE(std::regex_match(folder.filename().string(), std::regex("[0-9a-f]{32}_[a-z]+_[a-z]+")))
      << "{identity}_{voice}: " << folder;
  const std::set<std::string> both{engine::Md5Hex("I let the day go.") + ".mp3", engine::Md5Hex("I am calm.") + ".mp3"};
  EXPECT_TRUE(both.contains(heard.filename().string())) << heard;
  for (const auto& name : both) EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
  EXPECT_EQ(Voicing().at("synthesised"), 2);
  const json points = app->Send({{"cmd", "tree"}, {"path", "Points"}}).at("tree").at(0).at("children");
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points.at(0).at("name"), own.at("categories").at(0).at("id").get<std::string>() + ".0.cat");
  EXPECT_EQ(points.at(1).at("name"), "myall_phrases.1.cat");

  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "key"}, {"key", "back"}})));
  EXPECT_TRUE(AdvanceUntil(*app, [&] { return Follower(*app).value("points", -1) == 0; })) << Follower(*app).dump();

  OpenBy(*app, {{"path", std::string(PageRows) + "MyPhrasesPhrase/EditButton"}}, "MyPhrasesEditPanel");
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "type"},
                                   {"path", std::string(Overlays) + "MyPhrasesEditPanel/Card/Content/phraseInput"},
                                   {"text", " Always."}})));
  SaveAndClose(*app, "MyPhrasesEditPanel", "/Card/Content/");
  mark = RequestMark();
  ListenInAnApplicationVoice(*app);
  EXPECT_EQ(VoicingRequests(mark), 1u);
  EXPECT_EQ(Voicing().at("synthesised"), 3) << "only the changed text was sent";
  EXPECT_EQ(Voicing().at("fromCache"), 0);
  EXPECT_TRUE(std::filesystem::exists(folder / (engine::Md5Hex("I was here. Always.") + ".mp3")));
  EXPECT_EQ(Follower(*app).value("points", -1), 3) << "the edited phrase is switched on again";
}

}  // namespace
