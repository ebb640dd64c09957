// A whole listening as a new user goes through it: the catalogue, the category
// sheet with its voice and pin, the voice pack behind the loading overlay, the
// marker's landing, taps, autoplay, a favourite, leaving with the back key and
// the rating offer; the favourites listening; and the phone's background player.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <source_location>
#include <string>

#include "app_fixture.h"

namespace {

using nlohmann::json;
using testsupport::AppProcess;

// Points are the field's world objects; their names are point codes.
constexpr const char* PointsPath = "Points";
constexpr const char* FirstTile = "//CategoryBlock";
constexpr const char* InfoPanel = "//CategoryInfoPanel";
constexpr const char* FavouritesPlay =
    "Canvas/SafeArea/MainPages/PagesContainer/AffirmationsPage/Card/Content/Pager/Viewport/Pages/FavoritesPage/Content/"
    "FavoritesPage/PlayButton";

// Names the step of a long walk that a failure happened in: each Begin ends
// the step before it, so a failure reports the step's name and line.
class Steps {
 public:
  void Begin(const std::string& name, std::source_location at = std::source_location::current()) {
    trace_.reset();
    trace_.emplace(at.file_name(), static_cast<int>(at.line()), "step: " + name);
  }

 private:
  std::optional<::testing::ScopedTrace> trace_;
};

json Prefs(AppProcess& app) { return app.Send({{"cmd", "prefs"}}).at("prefs"); }

json UserRecord(AppProcess& app) { return json::parse(Prefs(app).at("AppUserSettings").get<std::string>()); }

int ExitCount(AppProcess& app) { return Prefs(app).value("v7_categoryExitCount", 0); }

json Follower(AppProcess& app) { return app.Call("listening").at("follower"); }

json Sounds(AppProcess& app) { return app.Call("sounds"); }

json ListeningTree(AppProcess& app, const std::string& path) {
  const json answer = app.Send({{"cmd", "tree"}, {"path", path}});
  if (!answer.value("ok", false)) return json::object();
  return answer.at("tree").at(0);
}

const json* ListeningChild(const json& node, const std::string& name) {
  for (const auto& c : node.at("children")) {
    if (c.at("name") == name) return &c;
  }
  return nullptr;
}

// The text of the node at `below` (names joined by "/") under the object `root`.
std::string TextOf(AppProcess& app, const std::string& root, const std::string& below) {
  json node = ListeningTree(app, root);
  std::size_t from = 0;
  while (!node.empty() && from <= below.size()) {
    const auto to = std::min(below.find('/', from), below.size());
    const json* child = ListeningChild(node, below.substr(from, to - from));
    node = child ? *child : json::object();
    from = to + 1;
  }
  return node.value("text", std::string());
}

// The texts of every node below `node` named `name`, in tree order.
void CollectListeningTexts(const json& node, const std::string& name, std::vector<std::string>& texts) {
  if (node.at("name") == name && node.contains("text")) texts.push_back(node.at("text"));
  for (const auto& c : node.at("children")) CollectListeningTexts(c, name, texts);
}

int PhrasesCountShown(AppProcess& app) {
  const std::string text = TextOf(app, InfoPanel, "Card/Content/PhrasesCount");
  const auto digits = text.find_first_of("0123456789");
  return digits == std::string::npos ? -1 : std::stoi(text.substr(digits));
}

double Distance2D(const json& a, const json& b) {
  return std::hypot(a.at(0).get<double>() - b.at(0).get<double>(), a.at(1).get<double>() - b.at(1).get<double>());
}

// Runs virtual time in small steps until `done` holds; false after `seconds`.
bool AdvanceListeningUntil(AppProcess& app, const std::function<bool()>& done, double seconds = 10,
                           double step = 0.25) {
  for (double spent = 0; spent <= seconds; spent += step) {
    if (done()) return true;
    app.Send({{"cmd", "advance"}, {"seconds", step}});
  }
  return done();
}

bool Landed(AppProcess& app) { return Follower(app).value("isGameStarted", false); }

// The point of the phrase on show: the one scaled up.
std::string ShownPoint(const json& points) {
  for (const auto& p : points.at("children")) {
    if (p.at("scale").at(0).get<double>() > 0.6) return p.at("name");
  }
  return {};
}

// The nearest other point to the shown one that a finger can reach: on the
// screen (the nearest of all may lie just beyond its edge) and under no control.
std::string NearestOtherPoint(const json& points) {
  const std::string shown = ShownPoint(points);
  const json* from = ListeningChild(points, shown);
  std::string nearest;
  double best = 1e9;
  for (const auto& p : points.at("children")) {
    if (!from || p.at("name") == shown || !p.value("tappable", false)) continue;
    const double d = Distance2D(p.at("position"), from->at("position"));
    if (d < best) {
      best = d;
      nearest = p.at("name");
    }
  }
  return nearest;
}

std::map<std::string, json> PointColours(const json& points) {
  std::map<std::string, json> colours;
  for (const auto& p : points.at("children")) colours[p.at("name")] = p.at("color");
  return colours;
}

int ProgressTotal(const json& record, const std::string& categoryId) {
  for (const auto& c : record.at("progress").at("categories")) {
    if (c.at("id") == categoryId) return c.at("total");
  }
  return 0;
}

std::size_t CountRequests(const std::vector<AppFixture::Request>& requests, const std::string& pathPart) {
  return std::count_if(requests.begin(), requests.end(),
                       [&](const AppFixture::Request& r) { return r.path.find(pathPart) != std::string::npos; });
}

class ListeningE2ETest : public AppFixture {
 protected:
  // A new user: the language chosen, the local time fixed (so that the wall
  // clock follows virtual time), the welcome questionnaire put away.
  std::unique_ptr<AppProcess> FirstStart(const std::vector<std::string>& extraArgs = {}) {
    StartServer();
    auto app = Launch(server.AppUrl(), server.CdnUrl(), extraArgs);
    EXPECT_TRUE(Succeeded(app->WaitFor({{"object", "//LanguagesSelectorPanel"}})));
    EXPECT_TRUE(Succeeded(app->Call("selectLanguage", {{"code", "en"}})));
    EXPECT_TRUE(Succeeded(app->WaitFor({{"scene", "MainScene"}})));
    EXPECT_TRUE(Succeeded(app->Send({{"cmd", "clock"}, {"local", "2026-05-04T10:00:00"}})));
    EXPECT_TRUE(Succeeded(app->WaitFor({{"object", "//WelcomePanel"}})));
    // Once it has faded in, the back key puts it away.
    app->Send({{"cmd", "advance"}, {"seconds", 1}});
    EXPECT_TRUE(Succeeded(app->Send({{"cmd", "key"}, {"key", "back"}})));
    EXPECT_TRUE(Succeeded(app->WaitFor({{"gone", "//WelcomePanel"}})));
    return app;
  }

  // From the first catalogue tile to the landed marker; the tile's name.
  std::string OpenFirstTileAndStart(AppProcess& app) {
    const std::string name = TextOf(app, FirstTile, "Body/Name");
    EXPECT_FALSE(name.empty());
    EXPECT_TRUE(Succeeded(app.Send({{"cmd", "tap"}, {"path", FirstTile}})));
    EXPECT_TRUE(Succeeded(app.WaitFor({{"object", InfoPanel}})));
    // The start button ignores taps in the sheet's first half second.
    app.Send({{"cmd", "advance"}, {"seconds", 0.8}});
    EXPECT_TRUE(Succeeded(app.Send({{"cmd", "tap"}, {"text", "Start listening"}})));
    EXPECT_TRUE(AdvanceListeningUntil(app, [&] { return Landed(app); })) << Follower(app).dump();
    return name;
  }

  void Leave(AppProcess& app) {
    ASSERT_TRUE(Succeeded(app.Send({{"cmd", "key"}, {"key", "back"}})));
    EXPECT_TRUE(AdvanceListeningUntil(app, [&] { return Follower(app).value("points", -1) == 0; }))
        << Follower(app).dump();
  }
};

TEST_F(ListeningE2ETest, ACategoryFromTheCatalogueThenTheFavourites) {
  Steps step;
  step.Begin("first start");
  auto app = FirstStart();
  ASSERT_FALSE(HasFailure());

  // The category sheet: another voice, and the pin.
  step.Begin("category sheet");
  const std::string tileName = TextOf(*app, FirstTile, "Body/Name");
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"path", FirstTile}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", InfoPanel}})));
  EXPECT_EQ(TextOf(*app, InfoPanel, "Card/Title"), tileName);
  const int phraseCount = PhrasesCountShown(*app);
  ASSERT_GT(phraseCount, 3);
  const std::string voicePath = "Card/Content/VoiceRow/VoiceBlock/VoiceName";
  const std::string firstVoice = TextOf(*app, InfoPanel, voicePath);
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"name", "VoiceSelectorButton"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//VoiceSelector"}})));
  std::vector<std::string> voices;
  CollectListeningTexts(ListeningTree(*app, "//VoiceSelector"), "VoiceName", voices);
  const auto other = std::find_if(voices.begin(), voices.end(), [&](const auto& v) { return v != firstVoice; });
  ASSERT_NE(other, voices.end()) << "the category offers one voice only";
  const std::string chosenVoice = *other;
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"text", chosenVoice}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"gone", "//VoiceSelector"}})));
  EXPECT_EQ(TextOf(*app, InfoPanel, voicePath), chosenVoice);
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"name", "PinCategoryButton"}})));
  const json voiceChoice = json::parse(Prefs(*app).at("v7_voices").get<std::string>()).at("records");
  ASSERT_EQ(voiceChoice.size(), 1u) << voiceChoice.dump();
  const std::string categoryId = voiceChoice[0].at("id");
  const std::string voiceId = voiceChoice[0].at("name");
  EXPECT_EQ(UserRecord(*app).at("pinned_categories"), json::array({categoryId}));

  // Start: the chosen voice's pack comes down behind the loading overlay.
  step.Begin("voice pack download");
  app->Send({{"cmd", "advance"}, {"seconds", 0.8}});
  const auto mark = RequestMark();
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"text", "Start listening"}})));
  EXPECT_TRUE(Succeeded(app->WaitFor({{"object", "//LoadingPanel"}})));
  EXPECT_TRUE(Succeeded(app->WaitFor({{"log", "Audio was unzipped into folder <color=blue>" +
                                                  (DataDir() / "Audio" / voiceId).string() + "</color>"}})));
  EXPECT_EQ(CountRequests(RequestsSince(mark), "/assets/voicesMp3/" + voiceId + ".zip"), 1u);

  // The marker lands on the start point and the phrase is heard and shown.
  step.Begin("landing on the start point");
  ASSERT_TRUE(AdvanceListeningUntil(*app, [&] { return Landed(*app); })) << Follower(*app).dump();
  EXPECT_TRUE(Succeeded(app->WaitFor({{"gone", "//LoadingPanel"}})));
  json points = ListeningTree(*app, PointsPath);
  ASSERT_EQ(points.at("children").size(), static_cast<std::size_t>(phraseCount));
  const std::string defaultVoice = [&] {
    // The codes carry the category's default voice, whichever voice is heard.
    const std::string first = points.at("children").at(0).at("name");
    return first.substr(first.rfind('.') + 1);
  }();
  for (int k = 0; k < phraseCount; ++k) {
    EXPECT_EQ(points.at("children").at(k).at("name"), categoryId + "." + std::to_string(k) + "." + defaultVoice);
  }
  EXPECT_TRUE(AdvanceListeningUntil(
      *app, [&] { return Sounds(*app).at("phrase").value("playing", false); }, 2, 0.05))
      << Sounds(*app).dump();
  std::set<std::string> phrasesHeard{Follower(*app).at("phrase").get<std::string>()};
  EXPECT_FALSE(phrasesHeard.begin()->empty());
  // The sheet closed for the listening, and the listening tutorial shows once.
  EXPECT_TRUE(Succeeded(app->WaitFor({{"object", "//GamePlayTutorial"}})));
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "key"}, {"key", "back"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"gone", "//GamePlayTutorial"}})));

  // A tap on another point: the player travels there and that phrase plays.
  step.Begin("tap on another point");
  points = ListeningTree(*app, PointsPath);
  const std::string tapped = NearestOtherPoint(points);
  ASSERT_FALSE(tapped.empty()) << "no other point within reach";
  const std::string before = Follower(*app).at("phrase");
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"name", tapped}})));
  const int tappedIndex = std::stoi(tapped.substr(categoryId.size() + 1));
  EXPECT_EQ(Follower(*app).at("id"), tappedIndex);
  const std::string afterTap = Follower(*app).at("phrase");
  EXPECT_NE(afterTap, before);
  phrasesHeard.insert(afterTap);
  EXPECT_TRUE(AdvanceListeningUntil(
      *app, [&] { return ShownPoint(ListeningTree(*app, PointsPath)) == tapped; }, 3));

  // Autoplay walks on by itself, one phrase after the other.
  step.Begin("autoplay walk");
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"name", "PlayStopButton"}})));
  EXPECT_TRUE(Follower(*app).value("autoplay", false));
  std::vector<int> walked;
  ASSERT_TRUE(AdvanceListeningUntil(
      *app,
      [&] {
        const json f = Follower(*app);
        phrasesHeard.insert(f.at("phrase").get<std::string>());
        const std::string shown = ShownPoint(ListeningTree(*app, PointsPath));
        if (!shown.empty()) {
          const int index = std::stoi(shown.substr(categoryId.size() + 1));
          if (walked.empty() || walked.back() != index) walked.push_back(index);
        }
        return walked.size() >= 4;
      },
      60))
      << "walked " << json(walked).dump();
  // The tapped point first, then each next one (the repeat count is 1 and nothing is excluded).
  for (std::size_t i = 1; i < walked.size(); ++i) {
    EXPECT_EQ(walked[i], (walked[i - 1] + 1) % phraseCount) << json(walked).dump();
  }

  // The phrase on show becomes a favourite: its point alone changes colour.
  step.Begin("favourite");
  const auto coloursBefore = PointColours(ListeningTree(*app, PointsPath));
  const std::string favouritePhrase = Follower(*app).at("phrase");
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"name", "FavoritesButton"}})));
  std::vector<std::string> recoloured;
  for (const auto& [name, colour] : PointColours(ListeningTree(*app, PointsPath))) {
    if (coloursBefore.at(name) != colour) recoloured.push_back(name);
  }
  ASSERT_EQ(recoloured.size(), 1u) << json(recoloured).dump();
  const std::string favouritePoint = recoloured[0];
  const json favouriteColour = PointColours(ListeningTree(*app, PointsPath)).at(favouritePoint);

  // Leaving with the back key clears the field and keeps the progress.
  step.Begin("first exit");
  ASSERT_NO_FATAL_FAILURE(Leave(*app));
  EXPECT_FALSE(Follower(*app).value("isGameStarted", true));
  EXPECT_FALSE(Follower(*app).value("autoplay", true));
  EXPECT_EQ(ExitCount(*app), 1);
  const json record = UserRecord(*app);
  EXPECT_EQ(ProgressTotal(record, categoryId), static_cast<int>(phrasesHeard.size())) << json(phrasesHeard).dump();
  EXPECT_EQ(record.at("favorites").at("phrases"), json::array({favouritePoint}));
  EXPECT_EQ(Prefs(*app).value("lastOpenedCategory", ""), categoryId);
  EXPECT_FALSE(app->WaitFor({{"object", "//RateUsPanel"}}, 0.5).value("ok", true));

  // The second and third exits: the pack is not fetched again; the third offers the rating.
  step.Begin("second and third exits");
  for (int exit = 2; exit <= 3; ++exit) {
    const auto again = RequestMark();
    ASSERT_EQ(OpenFirstTileAndStart(*app), tileName);
    EXPECT_EQ(CountRequests(RequestsSince(again), "/assets/voicesMp3/"), 0u);
    ASSERT_NO_FATAL_FAILURE(Leave(*app));
    EXPECT_EQ(ExitCount(*app), exit);
    const json shown = app->WaitFor({{"object", "//RateUsPanel"}}, 0.5);
    EXPECT_EQ(shown.value("ok", false), exit == 3) << "exit " << exit;
  }
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "key"}, {"key", "back"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"gone", "//RateUsPanel"}})));

  // The favourites page lists the phrase and plays it as a listening of its own.
  step.Begin("favourites listening");
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"text", "Favourites"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//FavoritesPhrase"}})));
  EXPECT_EQ(TextOf(*app, "//FavoritesPhrase", "PhraseText"), favouritePhrase);
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"path", FavouritesPlay}})));
  ASSERT_TRUE(AdvanceListeningUntil(*app, [&] { return Landed(*app); })) << Follower(*app).dump();
  const json follower = Follower(*app);
  EXPECT_TRUE(follower.value("isFavorites", false));
  EXPECT_EQ(follower.at("phrase"), favouritePhrase);
  EXPECT_EQ(app->Call("listening").at("category"), "favorits");
  points = ListeningTree(*app, PointsPath);
  ASSERT_EQ(points.at("children").size(), 1u);
  EXPECT_EQ(points.at("children").at(0).at("name"), favouritePoint);
  EXPECT_EQ(points.at("children").at(0).at("color"), favouriteColour);
  ASSERT_NO_FATAL_FAILURE(Leave(*app));
  EXPECT_EQ(ExitCount(*app), 4);
  EXPECT_EQ(UserRecord(*app).at("favorites").at("phrases"), json::array({favouritePoint}));
  EXPECT_EQ(app->Stop(), 0);
}

// On the phone the autoplay list goes to the background player, which goes on
// while the application is away; on return its phrases count into progress and
// the follower takes up the player's phrase. "Stop listening" (on by default)
// ends autoplay on the return; else autoplay goes on after the player's phrase.
class PhoneListeningTest : public ListeningE2ETest, public ::testing::WithParamInterface<bool> {};

TEST_P(PhoneListeningTest, TheBackgroundPlayerCarriesTheListening) {
  const bool stopOnReturn = GetParam();
  Steps step;
  step.Begin("start on the phone");
  auto app = FirstStart({"--platform", "android"});
  ASSERT_FALSE(HasFailure());
  OpenFirstTileAndStart(*app);
  ASSERT_FALSE(HasFailure());
  const json listening = app->Call("listening");
  const std::string categoryId = listening.at("category");
  const int startId = listening.at("startId");
  const int pointCount = listening.at("follower").at("points");
  const std::string heard = Sounds(*app).at("player").at("phrase");
  EXPECT_TRUE(heard.ends_with("/" + std::to_string(startId) + ".mp3")) << heard;
  EXPECT_NE(heard.find((DataDir() / "Audio").string()), std::string::npos) << heard;
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//GamePlayTutorial"}})));
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "key"}, {"key", "back"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"gone", "//GamePlayTutorial"}})));

  if (!stopOnReturn) {
    step.Begin("stop listening turned off");
    ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"name", "SettingsButton"}})));
    ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//Settings"}})));
    app->Send({{"cmd", "advance"}, {"seconds", 1}});
    ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"name", "stopListeningToggler"}})));
    ASSERT_TRUE(Succeeded(app->Send({{"cmd", "key"}, {"key", "back"}})));
    ASSERT_TRUE(Succeeded(app->WaitFor({{"gone", "//Settings"}})));
    // The page saves when it closes.
    EXPECT_EQ(UserRecord(*app).at("settings").at("isStopListeningActive"), false);
  }

  // Autoplay hands the whole list over; its first step moves to the next phrase.
  step.Begin("autoplay handed to the player");
  const int firstStep = Follower(*app).at("id");
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"name", "PlayStopButton"}})));
  ASSERT_TRUE(Follower(*app).value("autoplay", false));
  json player = Sounds(*app).at("player");
  ASSERT_EQ(player.at("paths").size(), static_cast<std::size_t>(pointCount));
  for (int k = 0; k < pointCount; ++k) {
    EXPECT_TRUE(player.at("paths").at(k).get<std::string>().ends_with("/" + std::to_string(k) + ".mp3"));
  }
  EXPECT_TRUE(player.value("available", false));
  EXPECT_EQ(player.at("excluded"), json::array());

  // Away for a minute: the player walks on alone.
  step.Begin("away");
  const std::string phraseBeforePause = Follower(*app).at("phrase");
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "app"}, {"event", "pause"}})));
  app->Send({{"cmd", "advance"}, {"seconds", 60}});
  player = Sounds(*app).at("player");
  EXPECT_TRUE(player.value("inBackground", false));
  const std::vector<int> played = player.at("played");
  ASSERT_GE(played.size(), 3u) << player.dump();
  const int playerPhrase = player.at("current");
  EXPECT_EQ(playerPhrase, played.back());

  step.Begin("return");
  std::set<int> expected(played.begin(), played.end());
  expected.insert({startId, firstStep});
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "app"}, {"event", "resume"}})));
  EXPECT_EQ(ProgressTotal(UserRecord(*app), categoryId), static_cast<int>(expected.size()))
      << "played " << json(played).dump() << ", start " << startId << ", first step " << firstStep;
  EXPECT_EQ(Sounds(*app).at("player").at("played"), json::array());
  const json follower = Follower(*app);
  EXPECT_EQ(follower.at("id"), playerPhrase);
  EXPECT_EQ(follower.value("autoplay", !stopOnReturn), !stopOnReturn);
  EXPECT_EQ(Sounds(*app).at("player").value("available", stopOnReturn), !stopOnReturn);
  step.Begin("the phone's phrase taken up");
  // The screen takes up the phrase the phone is speaking at once: its point, its
  // text, the marker on its way there; the hop the pause cut short is dropped.
  const std::string spokenPath = Sounds(*app).at("player").at("phrase");
  EXPECT_TRUE(spokenPath.ends_with("/" + std::to_string(playerPhrase) + ".mp3")) << spokenPath;
  const std::string spokenPoint = ShownPoint(ListeningTree(*app, PointsPath));
  ASSERT_FALSE(spokenPoint.empty());
  EXPECT_EQ(std::stoi(spokenPoint.substr(categoryId.size() + 1)), playerPhrase);
  const std::string spokenText = follower.at("phrase");
  EXPECT_NE(spokenText, phraseBeforePause) << "the stale phrase of the hop cut short";
  EXPECT_TRUE(AdvanceListeningUntil(
      *app,
      [&] {
        const json points = ListeningTree(*app, PointsPath);
        const json* at = ListeningChild(points, spokenPoint);
        return at && Distance2D(ListeningTree(*app, "Following").at("position"), at->at("position")) < 0.05;
      },
      3))
      << "the marker goes to the phone's phrase";
  if (!stopOnReturn) {
    step.Begin("walk on in the foreground");
    // The walk goes on in the foreground with the phrase after it; the phone's
    // phrase is not played again meanwhile.
    std::vector<int> shown;
    ASSERT_TRUE(AdvanceListeningUntil(
        *app,
        [&] {
          const std::string point = ShownPoint(ListeningTree(*app, PointsPath));
          if (point.empty()) return false;
          const int index = std::stoi(point.substr(categoryId.size() + 1));
          if (shown.empty() || shown.back() != index) shown.push_back(index);
          if (index == playerPhrase) {
            EXPECT_EQ(Sounds(*app).at("player").at("phrase"), spokenPath);
            EXPECT_EQ(Follower(*app).at("phrase"), spokenText);
          }
          return shown.size() >= 2;
        },
        30))
        << json(shown).dump();
    const int next = (playerPhrase + 1) % pointCount;
    EXPECT_EQ(shown, (std::vector<int>{playerPhrase, next}));
    EXPECT_TRUE(AdvanceListeningUntil(
        *app,
        [&] {
          return Sounds(*app).at("player").at("phrase").get<std::string>().ends_with("/" + std::to_string(next) +
                                                                                     ".mp3");
        },
        2, 0.05))
        << Sounds(*app).dump();
  }
  EXPECT_EQ(app->Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(StopListening, PhoneListeningTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "StopsOnReturn" : "GoesOnAfterReturn"; });

}  // namespace
