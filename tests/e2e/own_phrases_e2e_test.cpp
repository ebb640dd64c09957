// Own phrases as a new user meets them: a category and phrases written on the
// own-phrases page, one recorded from the microphone (SDL's disk driver fed a
// tone) and heard in the own voice, a listening in an application voice that
// the server voices, and a changed text that alone is voiced again.
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <thread>
#include <vector>

#include "app_fixture.h"
#include "engine/net/http_client.h"
#include "engine/util/md5.h"

namespace {

using nlohmann::json;
using testsupport::AppProcess;

constexpr const char* Overlays = "Canvas/SafeArea/PanelsWrapper/";
constexpr const char* EditRecording = "Canvas/SafeArea/PanelsWrapper/MyPhrasesEditPanel/Card/Content/RecordingBlock/";
// The take's rate and the 44-byte header of its 16-bit PCM WAV.
constexpr int Rate = 20480;
constexpr std::size_t WavHeader = 44;
constexpr double ToneSeconds = 1.5;
constexpr const char* PhrasePageRows =
    "Canvas/SafeArea/MainPages/PagesContainer/AffirmationsPage/Card/Content/Pager/Viewport/Pages/MyPhrasesPage/"
    "Content/MyPhrasesPage/AvailablePhrasesPanel/PhasesListParent/";

bool AdvancePhrasesUntil(AppProcess& app, const std::function<bool()>& done, double seconds = 15, double step = 0.25) {
  for (double spent = 0; spent <= seconds; spent += step) {
    if (done()) return true;
    app.Send({{"cmd", "advance"}, {"seconds", step}});
  }
  return done();
}

json PhrasesFollower(AppProcess& app) { return app.Call("listening").at("follower"); }
bool PhrasesLanded(AppProcess& app) { return PhrasesFollower(app).value("isGameStarted", false); }

void CollectPhraseTexts(const json& node, const std::string& name, std::vector<std::string>& texts) {
  if (node.at("name") == name && node.contains("text")) texts.push_back(node.at("text"));
  for (const auto& c : node.at("children")) CollectPhraseTexts(c, name, texts);
}

// What the fed microphone hears: a tone that never sits on zero, so trimming keeps all of it.
std::vector<float> Tone() {
  std::vector<float> tone(static_cast<std::size_t>(ToneSeconds * Rate));
  for (std::size_t i = 0; i < tone.size(); ++i) {
    tone[i] = 0.4f * static_cast<float>(std::sin(2 * M_PI * 330.0 * static_cast<double>(i) / Rate + 0.3));
  }
  return tone;
}

class OwnPhrasesE2ETest : public AppFixture {
 protected:
  // The application reads its microphone from a raw file through SDL's disk driver, and plays into nothing.
  void SetUp() override {
    const auto tone = Tone();
    const auto input = Root() / "microphone.raw";
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char*>(tone.data()), static_cast<std::streamsize>(tone.size() * 4));
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILEIN", input.c_str(), 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  }
  void TearDown() override {
    for (const char* name : {"SDL_AUDIODRIVER", "SDL_DISKAUDIOFILEIN", "SDL_DISKAUDIOFILE"}) unsetenv(name);
    AppFixture::TearDown();
  }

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
  static void WritePhrase(AppProcess& app, const std::string& text, bool inCategory, bool recorded = false) {
    if (inCategory) {
      OpenBy(app, {{"path", std::string(PhrasePageRows) + "MyPhrasesCategory/EditButton"}}, "MyPhrasesCategoryPanel");
      OpenBy(app, {{"path", std::string(Overlays) + "MyPhrasesCategoryPanel/Card/Content/AddPhrase"}},
             "MyPhrasesEditPanel");
    } else {
      OpenBy(app, {{"name", "AddPanelButton"}}, "MyPhrasesAddPanel");
      OpenBy(app, {{"path", std::string(Overlays) + "MyPhrasesAddPanel/Card/Content/Phrase"}}, "MyPhrasesEditPanel");
    }
    const std::string content = std::string(Overlays) + "MyPhrasesEditPanel/Card/Content/";
    ASSERT_TRUE(Succeeded(app.Send({{"cmd", "type"}, {"path", content + "phraseInput"}, {"text", text}})));
    if (recorded) Record(app);
    SaveAndClose(app, "MyPhrasesEditPanel", "/Card/Content/");
    if (inCategory) {
      ASSERT_TRUE(Succeeded(app.Send({{"cmd", "key"}, {"key", "back"}})));
      ASSERT_TRUE(Succeeded(app.WaitFor({{"gone", "//MyPhrasesCategoryPanel"}})));
    }
  }
  // On the phone the microphone is asked for first; then a take of the fed tone, stopped by a second tap
  // once the tone is over (the microphone runs in real time).
  static void Record(AppProcess& app) {
    const std::string request = std::string(EditRecording) + "PermissionRequestPanel";
    ASSERT_TRUE(Succeeded(app.WaitFor({{"object", request}})));
    ASSERT_TRUE(Succeeded(app.Send({{"cmd", "tap"}, {"path", request + "/MikePermission"}})));
    ASSERT_TRUE(
        Succeeded(app.Send({{"cmd", "permission"}, {"name", "android.permission.RECORD_AUDIO"}, {"grant", true}})));
    const std::string button = std::string(EditRecording) + "RecordToolbar/RecordButton";
    ASSERT_TRUE(Succeeded(app.WaitFor({{"object", button}})));
    ASSERT_TRUE(Succeeded(app.Send({{"cmd", "tap"}, {"path", button}})));
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(ToneSeconds + 1);
    while (std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      app.Send({{"cmd", "advance"}, {"seconds", 0.05}});
    }
    ASSERT_TRUE(Succeeded(app.Send({{"cmd", "tap"}, {"path", button}})));
    app.Send({{"cmd", "advance"}, {"seconds", 0.2}});
  }
  // Starts a listening of every phrase in the voice of the selector's card (0: the own voice); the path
  // heard first.
  std::string ListenIn(AppProcess& app, std::size_t card) {
    OpenBy(app, {{"name", "StartListeningButton"}}, "VoiceSelector");
    json tree = app.Send({{"cmd", "tree"}, {"path", "//VoiceSelector"}}).at("tree").at(0);
    std::vector<std::string> voices;
    CollectPhraseTexts(tree, "VoiceName", voices);
    EXPECT_GE(voices.size(), 2u);
    EXPECT_EQ(voices.at(0), "My voice") << "the own voice's card comes first";
    EXPECT_TRUE(Succeeded(app.Send({{"cmd", "tap"}, {"text", voices.at(card)}})));
    EXPECT_TRUE(AdvancePhrasesUntil(
        app, [&] { return PhrasesLanded(app); }, 60))
        << PhrasesFollower(app).dump();
    // The landing phrase is handed to the player a frame after the landing.
    const auto playing = [&] { return app.Call("sounds").at("player").at("phrase").get<std::string>(); };
    EXPECT_TRUE(AdvancePhrasesUntil(
        app, [&] { return !playing().empty(); }, 5, 0.05));
    const std::string heard = playing();
    // The own phrases' tutorial shows over the first listening; the back key puts it away.
    if (Succeeded(app.WaitFor({{"object", "//GamePlayMyPhrasesTutorial"}}, 3))) {
      app.Send({{"cmd", "advance"}, {"seconds", 1}});
      EXPECT_TRUE(Succeeded(app.Send({{"cmd", "key"}, {"key", "back"}})));
      EXPECT_TRUE(Succeeded(app.WaitFor({{"gone", "//GamePlayMyPhrasesTutorial"}})));
    }
    return heard;
  }
  std::string ListenInAnApplicationVoice(AppProcess& app) { return ListenIn(app, 1); }
  static void Leave(AppProcess& app) {
    ASSERT_TRUE(Succeeded(app.Send({{"cmd", "key"}, {"key", "back"}})));
    EXPECT_TRUE(AdvancePhrasesUntil(app, [&] { return PhrasesFollower(app).value("points", -1) == 0; }))
        << PhrasesFollower(app).dump();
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

TEST_F(OwnPhrasesE2ETest, APhraseRecordedIsHeardInTheOwnVoiceAndTheServerVoicesTheRestAndAChangedTextAlone) {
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
      Succeeded(app->Send({{"cmd", "tap"}, {"path", std::string(PhrasePageRows) + "MyPhrasesPhrase/ActiveSwitcher"}})));
  WritePhrase(*app, "I am calm.", false, true);
  ASSERT_FALSE(HasFailure());

  const json record = json::parse(app->Send({{"cmd", "prefs"}}).at("prefs").at("AppUserSettings").get<std::string>());
  const json& own = record.at("user_phrases").at(0);
  ASSERT_EQ(own.at("phraseItems").size(), 3u) << own.dump();
  EXPECT_EQ(own.at("phraseItems").at(0).at("categoryId"), own.at("categories").at(0).at("id"));
  EXPECT_EQ(own.at("phraseItems").at(2).at("categoryId"), "");
  EXPECT_FALSE(own.at("phraseItems").at(1).at("active"));

  // In the own voice only the recorded phrase plays, and what plays is the take of the tone.
  std::size_t mark = RequestMark();
  const std::filesystem::path recording = ListenIn(*app, 0);
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(VoicingRequests(mark), 0u) << "the own voice needs no server";
  EXPECT_EQ(recording,
            DataDir() / "Audio" / "myOwn" / (own.at("phraseItems").at(2).at("id").get<std::string>() + ".wav"));
  EXPECT_EQ(PhrasesFollower(*app).value("points", -1), 1);
  const std::string wav = ReadFile(recording);
  ASSERT_GT(wav.size(), WavHeader);
  const auto tone = Tone();
  EXPECT_NEAR(static_cast<double>(wav.size() - WavHeader) / 2, static_cast<double>(tone.size()), 1024)
      << "the tone, the silence after it trimmed";
  for (std::size_t i = 0; i < 200 && WavHeader + 2 * i + 1 < wav.size(); ++i) {
    std::int16_t sample;
    std::memcpy(&sample, wav.data() + WavHeader + 2 * i, 2);
    ASSERT_NEAR(sample, tone[i] * 32767, 2) << "sample " << i;
  }
  Leave(*app);

  mark = RequestMark();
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

  Leave(*app);

  OpenBy(*app, {{"path", std::string(PhrasePageRows) + "MyPhrasesPhrase/EditButton"}}, "MyPhrasesEditPanel");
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
  EXPECT_EQ(PhrasesFollower(*app).value("points", -1), 3) << "the edited phrase is switched on again";
}

}  // namespace
