// The start of the application: choosing the server, fetching the
// configuration and the changed content, the cache, offline starts and what
// happens when the network or the documents go wrong.
#include <zip.h>

#include <algorithm>
#include <functional>

#include "app_fixture.h"

namespace {

using nlohmann::json;
using testsupport::AppProcess;
using Files = std::vector<std::string>;

// These conditions serve both ways: waited for to be met, or given a short limit and expected to
// fail, where `value("ok", true)` makes an answer without "ok" count against the test.
const json MainScene = {{"scene", "MainScene"}};
const json LanguageSelector = {{"object", "//LanguagesSelectorPanel"}};
const json NoInternetPanel = {{"object", "Canvas/NoInternetPanel"}};

// The stored version key of each configuration version.
const std::vector<std::pair<std::string, std::string>> VersionKeys = {
    {"version", "v7_versionV1"},
    {"notificationsVersion", "v7_notificationsVersion"},
    {"articlesVersion", "v7_articlesVersion"},
    {"musicVersion", "v7_musicVersion"},
    {"picturesVersion", "v7_picturesVersion"},
    {"languagesVersion", "v7_translationsVersion"},
    {"voicesVersion", "voicesVersion"},
};

// Runs frames for a while of real time, so that anything the application sent
// has reached the server. The condition never holds.
void RunFor(AppProcess& app, double seconds) { app.WaitFor({{"log", "\x1f(never logged)"}}, seconds); }

// The preferences come from the running application, so they must be read before Stop.
json SyncPrefs(AppProcess& app) { return app.Send({{"cmd", "prefs"}}).at("prefs"); }

std::string LoopbackUrl(int port) { return "http://127.0.0.1:" + std::to_string(port); }

// An address for a server that is down: a port reported free, with nothing started on it by the
// test.
std::string ClosedUrl() { return LoopbackUrl(AppFixture::FreePort()); }

// Ports for a server that starts only later in the test.
std::pair<int, int> TwoFreePorts() {
  const int appPort = AppFixture::FreePort();
  // Two separate calls may return the same number, and the two listeners of one server cannot
  // share a port, so it asks until they differ.
  int cdnPort = AppFixture::FreePort();
  while (cdnPort == appPort) cdnPort = AppFixture::FreePort();
  return {appPort, cdnPort};
}

// Counts lines, not occurrences: a line that holds the needle twice counts once.
std::size_t CountLines(const std::vector<std::string>& lines, const std::string& needle) {
  return std::count_if(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(needle) != std::string::npos; });
}

// Matches the end of the path, so "/config.json" counts requests to the application server and to
// the CDN alike, whose paths differ in front.
std::size_t CountSyncRequests(const std::vector<AppFixture::Request>& requests, const std::string& method,
                              const std::string& pathEnd) {
  return std::count_if(requests.begin(), requests.end(),
                       [&](const AppFixture::Request& r) { return r.method == method && r.path.ends_with(pathEnd); });
}

// Every list of the registry filled from the cache.
void ExpectRegistryFilled(const json& registry) {
  // The default 0 makes a list absent from the answer fail like an empty one. Tests that expect an
  // empty list, such as the one for unreadable topics, cannot use this check.
  for (const char* list : {"categories", "psychology", "music", "pictures", "notifications", "articles", "voices"}) {
    EXPECT_GT(registry.value(list, 0), 0) << list << " in " << registry.dump();
  }
  EXPECT_EQ(registry.value("translations", false), true) << registry.dump();
}

// Leftovers of an interrupted write or download anywhere under `folder`.
Files StrayFiles(const std::filesystem::path& folder) {
  // The iterator throws when the folder does not exist, so this is for a data folder that a start
  // has already filled.
  Files stray;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // An archive is only a step towards its document, so a .zip still present after a start counts
    // as a leftover just like a temporary name.
    if (name.find(".tmp-") != std::string::npos || name.ends_with(".zip")) stray.push_back(entry.path().string());
  }
  return stray;
}

// A zip archive holding exactly the given entries, names taken as they are.
void WriteZip(const std::filesystem::path& file, const std::vector<std::pair<std::string, std::string>>& entries) {
  // Built beside the target and renamed over it at the end, so the served name never holds a
  // half-written archive.
  const auto temporary = file.string() + ".writing";
  int error = 0;
  zip_t* archive = zip_open(temporary.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  // A fatal assertion leaves only this function, not the test that called it; callers wrap the
  // call in ASSERT_NO_FATAL_FAILURE so as not to go on with a missing archive.
  ASSERT_NE(archive, nullptr) << "zip_open " << error;
  for (const auto& [name, body] : entries) {
    // With the last argument 0 libzip neither copies nor frees the buffer, and it reads it only in
    // `zip_close`. The bodies must therefore outlive the loop, which they do because `entries`
    // belongs to the caller.
    zip_source_t* source = zip_source_buffer(archive, body.data(), body.size(), 0);
    ASSERT_NE(source, nullptr);
    // The name goes in unchecked, which lets tests build entries such as "../escape.json" or the
    // folder "x/". Once added, the source belongs to the archive.
    ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0) << zip_strerror(archive);
  }
  // This is where the file is really written, so the rename must come after it.
  ASSERT_EQ(zip_close(archive), 0);
  std::filesystem::rename(temporary, file);
}

class StartupTest : public AppFixture {};

TEST_F(StartupTest, FirstStartAsksForTheLanguageBeforeFetchingAnyContent) {
  StartServer();
  auto app = Launch();
  ASSERT_TRUE(Succeeded(app->WaitFor(LanguageSelector)));
  // Time for a request sent too early to reach the server; without it the empty list below would
  // prove little.
  RunFor(*app, 0.5);
  const auto beforeChoice = RequestsSince(0);
  EXPECT_EQ(ContentFiles(beforeChoice), Files{});
  // One HEAD to check the server and one GET to fetch the configuration are all that may happen
  // before a language is chosen.
  EXPECT_EQ(CountSyncRequests(beforeChoice, "HEAD", "/config.json"), 1u);
  EXPECT_EQ(CountSyncRequests(beforeChoice, "GET", "/config.json"), 1u);

  // A second tap while the panel fades out must not start the downloads twice.
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"text", "Proceed"}})));
  // The answer is not asserted, since the fading button may or may not still take the tap; the
  // request list below decides.
  app->Send({{"cmd", "tap"}, {"text", "Proceed"}});
  ASSERT_TRUE(Succeeded(app->WaitFor(MainScene)));
  RunFor(*app, 0.3);
  // ContentFiles keeps repeated names, as the count of two for music.json in a later test shows,
  // so a second round of downloads would make this list differ.
  EXPECT_EQ(ContentFiles(RequestsSince(0)), AllContentFiles());

  const json registry = app->Call("registry");
  EXPECT_EQ(registry.value("offline", true), false);
  ExpectRegistryFilled(registry);
  // The default -1 keeps a missing counter apart from a real 0, the value an offline start is
  // expected to give.
  EXPECT_EQ(app->Call("reminders").value("schedulingPasses", -1), 1);
  const json prefs = SyncPrefs(*app);
  EXPECT_EQ(prefs.value("v7_languageV1", ""), "en");
  EXPECT_EQ(prefs.value("v7_startAppCount", 0), 1);
  for (const auto& [configKey, prefKey] : VersionKeys) {
    // The default -100 stands for a key that was never stored, so it cannot pass for a served
    // version.
    EXPECT_EQ(prefs.value(prefKey, -100), ServedConfig(configKey)) << prefKey;
  }
  EXPECT_EQ(app->Stop(), 0);
}

// A later start fetches only what changed or went missing.
struct LaterStartCase {
  const char* name;
  // Runs between the first start and the next launch, with the fixture as its argument, to alter
  // either the served configuration or the cached files.
  std::function<void(AppFixture&)> change;
  Files fetched;
};

class LaterStartTest : public AppFixture, public ::testing::WithParamInterface<LaterStartCase> {};

TEST_P(LaterStartTest, FetchesOnlyWhatChangedOrIsMissing) {
  StartServer();
  ASSERT_NO_FATAL_FAILURE(CompleteFirstStart());
  GetParam().change(*this);
  // Taken after the first start, whose downloads would otherwise be counted with those of the
  // start under test.
  const auto mark = RequestMark();
  auto app = Launch();
  ASSERT_TRUE(Succeeded(app->WaitFor(MainScene)));
  const auto requests = RequestsSince(mark);
  EXPECT_EQ(ContentFiles(requests), GetParam().fetched);
  EXPECT_EQ(CountSyncRequests(requests, "HEAD", "/config.json"), 1u);
  EXPECT_EQ(CountSyncRequests(requests, "GET", "/config.json"), 1u);
  ExpectRegistryFilled(app->Call("registry"));
  const json prefs = SyncPrefs(*app);
  // Holds in every case: where a version changed, the stored one must have followed it, and where
  // only a file was deleted, fetching it again must leave the stored version equal to the served
  // one.
  for (const auto& [configKey, prefKey] : VersionKeys) {
    EXPECT_EQ(prefs.value(prefKey, -100), ServedConfig(configKey)) << prefKey;
  }
  EXPECT_EQ(app->Stop(), 0);
}

// A changed number costs every document under its key: "version" covers both en.zip and
// psychology/en.zip. A deleted file costs only itself, although its stored version is still
// current.
INSTANTIATE_TEST_SUITE_P(
    Cases, LaterStartTest,
    ::testing::Values(
        LaterStartCase{"EverythingCurrent", [](AppFixture&) {}, {}},
        LaterStartCase{
            "OnlyMusicVersionChanged", [](AppFixture& t) { t.SetServedConfig("musicVersion", 2); }, {"music.json"}},
        LaterStartCase{"CategoryVersionChangedFetchesTopicsToo",
                       [](AppFixture& t) { t.SetServedConfig("version", 2); },
                       {"en.zip", "psychology/en.zip"}},
        LaterStartCase{"CachedTranslationsDeleted",
                       [](AppFixture& t) { std::filesystem::remove(t.CachedFile("translations/en.json")); },
                       {"translations/en.json"}},
        LaterStartCase{"CachedArticlesDeleted",
                       [](AppFixture& t) { std::filesystem::remove(t.CachedFile("articles/en.json")); },
                       {"articles/en.zip"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The configuration check on the application server fails: everything comes from the CDN.
struct CdnCase {
  const char* name;
  std::vector<std::string> serverArgs;
};

class CdnFallbackTest : public AppFixture, public ::testing::WithParamInterface<CdnCase> {};

TEST_P(CdnFallbackTest, TakesConfigurationContentAndVoicesFromTheCdn) {
  StartServer(GetParam().serverArgs);
  // With the application server down there is no port to build its address from, so a closed one
  // takes its place; the CDN address is real in every case.
  auto app = Launch(server.AppPort() > 0 ? server.AppUrl() : ClosedUrl(), server.CdnUrl());
  ASSERT_TRUE(Succeeded(app->WaitFor({{"log", "<color=red>Orvessa base url is not available, using CDN</color>"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor(LanguageSelector)));
  ASSERT_TRUE(Succeeded(app->Call("selectLanguage", {{"code", "en"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor(MainScene)));

  const auto requests = RequestsSince(0);
  EXPECT_EQ(ContentFiles(requests), AllContentFiles());
  for (const auto& request : requests) {
    // The check itself, and the action log, which has no CDN.
    if (request.method == "HEAD" || request.path.starts_with("/api/")) continue;
    EXPECT_EQ(request.listener, "cdn") << request.path;
    // The CDN serves the content under /data/700/, the application server under
    // /app-data/data/700/, so the prefix also shows that the address was rebuilt and not only the
    // host changed.
    EXPECT_TRUE(request.path.starts_with("/data/700/")) << request.path;
  }
  const json urls = app->Call("baseUrls");
  // Content and voices have separate base addresses, and both must have moved to the CDN.
  EXPECT_EQ(urls.value("baseUrl", ""), server.CdnUrl() + "/data");
  EXPECT_EQ(urls.value("voicesBaseUrl", ""), server.CdnUrl() + "/assets/voicesMp3");
  EXPECT_EQ(app->Stop(), 0);
}

// The three ways the check can fail: no listener at all, an error status, and an answer that comes
// too late. Each fault names the "app" listener, so the same document stays available from the
// CDN.
INSTANTIATE_TEST_SUITE_P(
    Cases, CdnFallbackTest,
    ::testing::Values(CdnCase{"AppServerDown", {"--app-down"}},
                      CdnCase{"ConfigurationCheckFails", {"--fault", "app:/app-data/data/700/config.json=status:503"}},
                      // Longer than the check's time-out.
                      CdnCase{"ConfigurationCheckHangs", {"--fault", "app:/app-data/data/700/config.json=delay:8"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, WithoutConnectionStartsOfflineFromAFullCacheWithoutSchedulingReminders) {
  StartServer();
  ASSERT_NO_FATAL_FAILURE(CompleteFirstStart());
  server.Stop();
  // Neither server can be reached, so only the cache of the first start can carry this launch to
  // the main scene.
  auto app = Launch(ClosedUrl(), ClosedUrl());
  ASSERT_TRUE(Succeeded(app->WaitFor(MainScene, 15)));
  const json registry = app->Call("registry");
  EXPECT_EQ(registry.value("offline", false), true);
  ExpectRegistryFilled(registry);
  // The first start made one pass; offline there must be none, even though the registry holds the
  // notifications.
  EXPECT_EQ(app->Call("reminders").value("schedulingPasses", -1), 0);
  EXPECT_EQ(app->Stop(), 0);
}

TEST_F(StartupTest, WithoutConnectionOnTheFirstStartTryAgainCompletesOnceTheServerIsBack) {
  // The application takes its addresses at launch, so the ports are settled before anything
  // listens on them and handed to the server later.
  const auto [appPort, cdnPort] = TwoFreePorts();
  auto app = Launch(LoopbackUrl(appPort), LoopbackUrl(cdnPort));
  ASSERT_TRUE(Succeeded(app->WaitFor(NoInternetPanel, 15)));
  EXPECT_EQ(app->WaitFor(MainScene, 0.5).value("ok", true), false);

  StartServer({"--app-port", std::to_string(appPort), "--cdn-port", std::to_string(cdnPort)});
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"path", "Canvas/NoInternetPanel/TryAgainButton"}})));
  // The short limit shows that the panel goes with the tap itself and does not wait for the new
  // attempt to finish.
  EXPECT_TRUE(Succeeded(app->WaitFor({{"gone", "Canvas/NoInternetPanel"}}, 0.1)));
  ASSERT_TRUE(Succeeded(app->WaitFor(LanguageSelector)));
  ASSERT_TRUE(Succeeded(app->Call("selectLanguage", {{"code", "en"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor(MainScene)));
  const auto requests = RequestsSince(0);
  // The server records requests only from its own start, so the failed first attempt is not among
  // them and the single HEAD belongs to the tap.
  EXPECT_EQ(CountSyncRequests(requests, "HEAD", "/config.json"), 1u) << "the check runs again at every attempt";
  EXPECT_EQ(ContentFiles(requests), AllContentFiles());
  ExpectRegistryFilled(app->Call("registry"));
  EXPECT_EQ(app->Stop(), 0);
}

TEST_F(StartupTest, UnreadableCategoryDocumentReloadsTheStartAndTheFifthFailureRemovesItAndQuits) {
  StartServer();
  ASSERT_NO_FATAL_FAILURE(CompleteFirstStart());
  // The stored version still matches the served one and the file exists, so nothing prompts a
  // download and each scene load meets the same broken document.
  WriteFile(CachedFile("en.json"), "{ not json");
  auto mark = RequestMark();
  auto app = Launch();
  // The wait is expected to fail, because the application reloads its start and then quits instead
  // of reaching the scene.
  EXPECT_EQ(app->WaitFor(MainScene, 20).value("ok", true), false);
  const auto exitCode = app->WaitForExit(std::chrono::seconds(5));
  ASSERT_TRUE(exitCode.has_value()) << "the application did not quit";
  EXPECT_NE(*exitCode, 0);
  const auto log = app->LogLines();
  // Five attempts but four messages: the first four failures each report and reload, while the
  // fifth removes the document and quits with a non-zero code.
  EXPECT_EQ(CountLines(log, "ERROR: Message"), 4u);
  EXPECT_EQ(CountLines(log, "Checking the content server"), 5u) << "one attempt per scene load";
  const auto requests = RequestsSince(mark);
  EXPECT_EQ(CountSyncRequests(requests, "GET", "/config.json"), 5u);
  EXPECT_EQ(ContentFiles(requests), Files{});
  EXPECT_FALSE(std::filesystem::exists(CachedFile("en.json")));

  mark = RequestMark();
  // The removed file is now simply missing, so only en.zip is fetched; the topics share its
  // version but are still cached and current.
  app = Launch();
  ASSERT_TRUE(Succeeded(app->WaitFor(MainScene)));
  EXPECT_EQ(ContentFiles(RequestsSince(mark)), Files{"en.zip"});
  ExpectRegistryFilled(app->Call("registry"));
  EXPECT_EQ(app->Stop(), 0);
}

// A download of a changed document that fails (an error status, or the
// connection dropped mid-body): the cached file stays whole, its stored version
// keeps the old value, the start goes on from the cache, and the next start
// without the fault fetches it again.
struct FailedDownloadCase {
  const char* name;
  std::string fault;
  // The name in the served configuration, while `versionKey` is the one in the stored preferences.
  // The two need not look alike: "languagesVersion" is stored as "v7_translationsVersion".
  std::string configKey;
  std::string cachedFile;
  std::string versionKey;
  Files fetchedNextTime;
};

class FailedDownloadTest : public AppFixture, public ::testing::WithParamInterface<FailedDownloadCase> {};

TEST_P(FailedDownloadTest, KeepsTheCachedFileAndItsVersionUntilAFetchSucceeds) {
  const auto& c = GetParam();
  StartServer();
  ASSERT_NO_FATAL_FAILURE(CompleteFirstStart());
  const std::string cached = ReadFile(CachedFile(c.cachedFile));
  const int oldVersion = ServedConfig(c.configKey);
  // Makes the download due: with 1 stored, the served number becomes 2. The change outlasts the
  // server restarts below, which is what lets the last start find it again.
  SetServedConfig(c.configKey, oldVersion + 1);
  server.Stop();
  StartServer({"--fault", c.fault});
  auto app = Launch();
  ASSERT_TRUE(Succeeded(app->WaitFor(MainScene)));
  // Storing the new number despite the failure would make the next start take the old file for
  // current and never fetch the update.
  EXPECT_EQ(SyncPrefs(*app).value(c.versionKey, -100), oldVersion);
  ExpectRegistryFilled(app->Call("registry"));
  EXPECT_EQ(app->Stop(), 0);
  EXPECT_EQ(ReadFile(CachedFile(c.cachedFile)), cached);
  // A dropped connection must leave neither a partial file nor an archive behind, besides leaving
  // the cached document as it was.
  EXPECT_EQ(StrayFiles(DataDir()), Files{});

  server.Stop();
  StartServer();
  const auto mark = RequestMark();
  // The stored number is still the old one, so this start sees the same difference again and, with
  // the fault gone, fetches the document and stores the new version.
  app = Launch();
  ASSERT_TRUE(Succeeded(app->WaitFor(MainScene)));
  EXPECT_EQ(ContentFiles(RequestsSince(mark)), c.fetchedNextTime);
  EXPECT_EQ(SyncPrefs(*app).value(c.versionKey, -100), oldVersion + 1);
  EXPECT_EQ(app->Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedDownloadTest,
    ::testing::Values(FailedDownloadCase{"ErrorStatusOnJson",
                                         "app:/app-data/data/700/music.json=status:500",
                                         "musicVersion",
                                         "music.json",
                                         "v7_musicVersion",
                                         {"music.json"}},
                      FailedDownloadCase{"ErrorStatusOnArchive",
                                         "app:/app-data/data/700/notifications/en.zip=status:500",
                                         "notificationsVersion",
                                         "notifications/en.json",
                                         "v7_notificationsVersion",
                                         {"notifications/en.zip"}},
                      FailedDownloadCase{"DroppedJson",
                                         "app:/app-data/data/700/pictures.json=drop:100",
                                         "picturesVersion",
                                         "pictures.json",
                                         "v7_picturesVersion",
                                         {"pictures.json"}},
                      // Both documents of the shared version come again, since it was not advanced.
                      FailedDownloadCase{"DroppedCategoryArchive",
                                         "app:/app-data/data/700/en.zip=drop:100",
                                         "version",
                                         "en.json",
                                         "v7_versionV1",
                                         {"en.zip", "psychology/en.zip"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A cached document that no longer reads, its version current: removed and fetched once more.
struct UnreadableCase {
  const char* name;
  const char* cachedFile;
  // The name asked for on the server, which differs from the cached one where the document travels
  // in an archive: notifications/en.zip is kept as notifications/en.json.
  const char* remoteFile;
};

class UnreadableDocumentTest : public AppFixture, public ::testing::WithParamInterface<UnreadableCase> {};

// These documents are replaced after a single failed read, with one error line in the log. The
// category document behaves differently: it is kept through four reloads and removed at the fifth
// failure.
TEST_P(UnreadableDocumentTest, IsRemovedAndFetchedAgain) {
  StartServer();
  ASSERT_NO_FATAL_FAILURE(CompleteFirstStart());
  WriteFile(CachedFile(GetParam().cachedFile), "garbage");
  // The version was left alone, so any content request after this mark can come only from the
  // failed read.
  const auto mark = RequestMark();
  auto app = Launch();
  ASSERT_TRUE(Succeeded(app->WaitFor(MainScene)));
  EXPECT_EQ(ContentFiles(RequestsSince(mark)), Files{GetParam().remoteFile});
  EXPECT_EQ(CountLines(app->LogLines(), "ERROR: Message"), 1u);
  ExpectRegistryFilled(app->Call("registry"));
  EXPECT_EQ(app->Stop(), 0);
  EXPECT_NE(ReadFile(CachedFile(GetParam().cachedFile)), "garbage");
}

INSTANTIATE_TEST_SUITE_P(Cases, UnreadableDocumentTest,
                         ::testing::Values(UnreadableCase{"Music", "music.json", "music.json"},
                                           UnreadableCase{"Voices", "voices/en.json", "voices/en.json"},
                                           UnreadableCase{"Notifications", "notifications/en.json",
                                                          "notifications/en.zip"}),
                         [](const auto& info) { return std::string(info.param.name); });

// An update that does not read as its kind, or an archive that fails late:
// nothing of it replaces the cached document, whose version stays, and the
// start goes on from the cache.
struct WrongUpdateCase {
  const char* name;
  std::string configKey;
  std::string servedFile;  // a document, or an archive holding these entries
  // Left empty, `document` is written as a plain file; otherwise an archive with these entries is
  // built. A case fills one or the other.
  std::vector<std::pair<std::string, std::string>> archiveEntries;
  std::string document;
  std::string cachedFile;
  std::string versionKey;
  // Set only for the topics: their key is shared with the categories, whose own archive is served
  // intact and does arrive, so the number moves on although the topics were refused.
  bool versionAdvances = false;
};

class WrongUpdateTest : public AppFixture, public ::testing::WithParamInterface<WrongUpdateCase> {};

TEST_P(WrongUpdateTest, KeepsTheCachedDocumentAndItsVersion) {
  const auto& c = GetParam();
  StartServer();
  ASSERT_NO_FATAL_FAILURE(CompleteFirstStart());
  const std::string cached = ReadFile(CachedFile(c.cachedFile));
  const int oldVersion = ServedConfig(c.configKey);
  if (c.archiveEntries.empty()) {
    WriteFile(ServedFile(c.servedFile), c.document);
  } else {
    ASSERT_NO_FATAL_FAILURE(WriteZip(ServedFile(c.servedFile), c.archiveEntries));
  }
  SetServedConfig(c.configKey, oldVersion + 1);
  auto app = Launch();
  ASSERT_TRUE(Succeeded(app->WaitFor(MainScene)));
  // The main scene is already up and the refusal came before it, so the line is in the log by now
  // and a short limit is enough.
  EXPECT_TRUE(Succeeded(app->WaitFor({{"log", "is not used, the cached file is kept"}}, 0.1)));
  ExpectRegistryFilled(app->Call("registry"));
  // With 1 stored and 2 served, a refused document leaves 1, so that a later start tries it again;
  // the topics case ends at 2.
  EXPECT_EQ(SyncPrefs(*app).value(c.versionKey, -100), c.versionAdvances ? oldVersion + 1 : oldVersion);
  EXPECT_EQ(app->Stop(), 0);
  // Compared as whole contents after the application has stopped, so a late write would show too.
  EXPECT_EQ(ReadFile(CachedFile(c.cachedFile)), cached);
  EXPECT_EQ(StrayFiles(DataDir()), Files{});
}

using Entries = std::vector<std::pair<std::string, std::string>>;

// Most of these bodies are valid JSON of the wrong shape: a string or an object where a list
// belongs, a number as a list item, an id that is a text or a list. A check that only parsed the
// text would let them through.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrongUpdateTest,
    ::testing::Values(
        WrongUpdateCase{"Categories", "version", "en.zip", Entries{{"en.json", R"({"categories":"x"})"}}, "", "en.json",
                        "v7_versionV1"},
        // The topics share the categories' key, which follows the categories that did come.
        WrongUpdateCase{"Psychology", "version", "psychology/en.zip",
                        Entries{{"en.json", R"({"categories":[{"id":5}]})"}}, "", "psychology/en.json", "v7_versionV1",
                        true},
        WrongUpdateCase{"Notifications", "notificationsVersion", "notifications/en.zip",
                        Entries{{"en.json", R"({"notifications":{"id":1}})"}}, "", "notifications/en.json",
                        "v7_notificationsVersion"},
        WrongUpdateCase{"Articles", "articlesVersion", "articles/en.zip", Entries{{"en.json", R"({"articles":[1]})"}},
                        "", "articles/en.json", "v7_articlesVersion"},
        WrongUpdateCase{"ArchiveWithoutItsDocument", "articlesVersion", "articles/en.zip",
                        Entries{{"ru.json", R"({"articles":[]})"}}, "", "articles/en.json", "v7_articlesVersion"},
        // The new en.json is whole, but "x" cannot be written once "x/" is a folder.
        WrongUpdateCase{"ArchiveFailingAfterItsDocument", "version", "en.zip",
                        Entries{{"en.json", R"({"categories":[]})"}, {"x/", ""}, {"x", "late"}}, "", "en.json",
                        "v7_versionV1"},
        WrongUpdateCase{
            "Music", "musicVersion", "music.json", {}, R"({"musics":"x"})", "music.json", "v7_musicVersion"},
        WrongUpdateCase{"Pictures",
                        "picturesVersion",
                        "pictures.json",
                        {},
                        R"({"pictures":[{"id":"one"}]})",
                        "pictures.json",
                        "v7_picturesVersion"},
        WrongUpdateCase{"Translations",
                        "languagesVersion",
                        "translations/en.json",
                        {},
                        R"(["logout"])",
                        "translations/en.json",
                        "v7_translationsVersion"},
        WrongUpdateCase{"Voices",
                        "voicesVersion",
                        "voices/en.json",
                        {},
                        R"({"voices":[{"id":["v"]}]})",
                        "voices/en.json",
                        "voicesVersion"},
        WrongUpdateCase{"NotJsonAtAll",
                        "voicesVersion",
                        "voices/en.json",
                        {},
                        "<html>maintenance</html>",
                        "voices/en.json",
                        "voicesVersion"}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a cached copy a document of the wrong shape is what an unreadable one is.
TEST_F(StartupTest, DocumentOfTheWrongShapeOnAFirstStartEndsOnTheNoInternetPanel) {
  // Valid JSON whose "musics" is a string instead of a list. It is in place before the first
  // start, so there is no earlier copy to fall back on.
  WriteFile(ServedFile("music.json"), R"({"musics":"x"})");
  StartServer();
  auto app = Launch();
  ASSERT_TRUE(Succeeded(app->WaitFor(LanguageSelector)));
  ASSERT_TRUE(Succeeded(app->Call("selectLanguage", {{"code", "en"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor(NoInternetPanel)));
  // Leaves time for further attempts to show up in the request list, so that the count below can
  // rule out a loop.
  RunFor(*app, 0.5);
  const auto fetched = ContentFiles(RequestsSince(0));
  EXPECT_EQ(std::count(fetched.begin(), fetched.end(), "music.json"), 2) << "one retry, no loop";
  EXPECT_EQ(app->WaitFor(MainScene, 0.2).value("ok", true), false);
  // The refused document must not stay in the cache, where a later start would take it for a
  // present file.
  EXPECT_FALSE(std::filesystem::exists(CachedFile("music.json")));
  EXPECT_EQ(app->Stop(), 0);
}

TEST_F(StartupTest, MissingTopicsStoreTheSharedVersionAndAreFetchedAloneNextTime) {
  // Only the topics fail, with a 404, and the first start still has to complete without them.
  StartServer({"--fault", "app:/app-data/data/700/psychology/en.zip=status:404"});
  ASSERT_NO_FATAL_FAILURE(CompleteFirstStart());
  EXPECT_FALSE(std::filesystem::exists(CachedFile("psychology/en.json")));
  server.Stop();
  StartServer();
  // The first round finds the shared version current but the topics file missing, and fetches that
  // file alone. The second finds everything in place and fetches nothing, which shows the gap was
  // closed for good.
  for (int start = 0; start < 2; ++start) {
    const auto mark = RequestMark();
    auto app = Launch();
    ASSERT_TRUE(Succeeded(app->WaitFor(MainScene)));
    EXPECT_EQ(ContentFiles(RequestsSince(mark)), start == 0 ? Files{"psychology/en.zip"} : Files{}) << start;
    EXPECT_EQ(SyncPrefs(*app).value("v7_versionV1", -100), ServedConfig("version"));
    ExpectRegistryFilled(app->Call("registry"));
    EXPECT_EQ(app->Stop(), 0);
  }
}

// A configuration that offers no language cannot start anyone: it counts as a failed one.
class ConfigWithoutLanguagesTest : public AppFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(ConfigWithoutLanguagesTest, ShowsTheNoInternetPanelAndTryAgainStartsOnceItIsMended) {
  auto config = json::parse(ReadFile(ServedFile("config.json")));
  // Kept aside before the list is removed or emptied, so that the same languages can be put back
  // while the application waits on the panel.
  const json languages = config.at("languages");
  // The parameter is a `const char*`, and comparing it directly with a literal would compare
  // addresses; the string makes it a comparison of contents.
  if (std::string(GetParam()) == "Missing") {
    config.erase("languages");
  } else {
    config["languages"] = json::array();
  }
  WriteFile(ServedFile("config.json"), config.dump());
  StartServer();
  auto app = Launch();
  ASSERT_TRUE(Succeeded(app->WaitFor(NoInternetPanel)));
  EXPECT_EQ(app->WaitFor(LanguageSelector, 0.3).value("ok", true), false);

  // Only the served file changes; the server and the application keep running, so the tap on the
  // button must fetch the configuration anew.
  config["languages"] = languages;
  WriteFile(ServedFile("config.json"), config.dump());
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"path", "Canvas/NoInternetPanel/TryAgainButton"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor(LanguageSelector)));
  ASSERT_TRUE(Succeeded(app->Call("selectLanguage", {{"code", "en"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor(MainScene)));
  EXPECT_EQ(app->Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConfigWithoutLanguagesTest, ::testing::Values("Missing", "Empty"),
                         [](const auto& info) { return std::string(info.param); });

// A server that takes the connection and never answers: the request gives up
// and the start goes on as for any failed request, from the full cache.
struct SilentServerCase {
  const char* name;
  std::vector<std::string> serverArgs;
  // Whether the registry reports an offline start: true when the configuration itself never comes,
  // false when only one document hangs after the configuration was read.
  bool offline;
};

class SilentServerTest : public AppFixture, public ::testing::WithParamInterface<SilentServerCase> {};

TEST_P(SilentServerTest, StartGoesOnFromTheCache) {
  StartServer();
  ASSERT_NO_FATAL_FAILURE(CompleteFirstStart());
  const std::string cachedMusic = ReadFile(CachedFile("music.json"));
  // Makes music.json due for download. Without it the start would never ask for the document that
  // hangs, and the second case would test nothing.
  SetServedConfig("musicVersion", ServedConfig("musicVersion") + 1);
  server.Stop();
  StartServer(GetParam().serverArgs);
  const std::string appUrl = server.AppPort() > 0 ? server.AppUrl() : ClosedUrl();
  // Shortens the client's patience to one second; the server's delay of 600 is far beyond both
  // this and the 30 seconds the test waits for the scene.
  auto app = Launch(appUrl, server.CdnUrl(), {"--stall-timeout", "1"});
  ASSERT_TRUE(Succeeded(app->WaitFor(MainScene, 30)));
  const json registry = app->Call("registry");
  // The default is the opposite of the expected value, so an answer without the field fails in
  // either case.
  EXPECT_EQ(registry.value("offline", !GetParam().offline), GetParam().offline);
  ExpectRegistryFilled(registry);
  EXPECT_EQ(app->Stop(), 0);
  EXPECT_EQ(ReadFile(CachedFile("music.json")), cachedMusic);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SilentServerTest,
    ::testing::Values(
        SilentServerCase{"Configuration", {"--app-down", "--fault", "cdn:/data/700/config.json=delay:600"}, true},
        SilentServerCase{"Document", {"--fault", "app:/app-data/data/700/music.json=delay:600"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, OfflineWithAnUnreadableVoiceListShowsTheNoInternetPanelUntilTheServerIsBack) {
  StartServer();
  ASSERT_NO_FATAL_FAILURE(CompleteFirstStart());
  // Offline, an unreadable voice list cannot be replaced, so the otherwise full cache is not
  // enough to start from.
  WriteFile(CachedFile("voices/en.json"), "garbage");
  server.Stop();
  const auto [appPort, cdnPort] = TwoFreePorts();
  auto app = Launch(LoopbackUrl(appPort), LoopbackUrl(cdnPort));
  ASSERT_TRUE(Succeeded(app->WaitFor(NoInternetPanel, 15)));
  EXPECT_EQ(app->WaitFor(MainScene, 0.3).value("ok", true), false);

  StartServer({"--app-port", std::to_string(appPort), "--cdn-port", std::to_string(cdnPort)});
  // Taken after the server is up and before the tap, so it covers exactly the retry.
  const auto mark = RequestMark();
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"path", "Canvas/NoInternetPanel/TryAgainButton"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor(MainScene)));
  // Only the voices are fetched: the broken file no longer counts as cached, while every other
  // document is present and current.
  EXPECT_EQ(ContentFiles(RequestsSince(mark)), Files{"voices/en.json"});
  ExpectRegistryFilled(app->Call("registry"));
  EXPECT_EQ(app->Stop(), 0);
}

TEST_F(StartupTest, UnreadableTopicsLeaveThePsychologistListEmptyAndTheStartGoesOn) {
  StartServer();
  ASSERT_NO_FATAL_FAILURE(CompleteFirstStart());
  WriteFile(CachedFile("psychology/en.json"), "garbage");
  const auto mark = RequestMark();
  auto app = Launch();
  ASSERT_TRUE(Succeeded(app->WaitFor(MainScene)));
  // Unlike the music or the voices, unreadable topics are not fetched again during this start.
  EXPECT_EQ(ContentFiles(RequestsSince(mark)), Files{});
  const json registry = app->Call("registry");
  // The default -1 tells an absent entry from an empty list, the result wanted here.
  // ExpectRegistryFilled would reject that 0, so the lists are checked one by one.
  EXPECT_EQ(registry.value("psychology", -1), 0);
  EXPECT_GT(registry.value("categories", 0), 0);
  EXPECT_EQ(CountLines(app->LogLines(), "ERROR: Message"), 1u);
  EXPECT_EQ(app->Stop(), 0);
}

TEST_F(StartupTest, ArchiveEntriesClimbingOutOfTheFolderAreRefusedAndTheCacheIsKept) {
  StartServer();
  ASSERT_NO_FATAL_FAILURE(CompleteFirstStart());
  // Taken before the served archive is replaced, as the reference for the comparison after the
  // run.
  const std::string cached = ReadFile(CachedFile("articles/en.json"));
  ASSERT_NO_FATAL_FAILURE(
      WriteZip(ServedFile("articles/en.zip"),
               {{"en.json", R"({"articles":[]})"}, {"../escape.json", "{}"}, {"../../../escape.json", "{}"}}));
  // The served number goes from 1 to 2, so the archive is fetched; the stored one must still be 1
  // afterwards.
  SetServedConfig("articlesVersion", 2);
  auto app = Launch();
  ASSERT_TRUE(Succeeded(app->WaitFor(MainScene)));
  // One bad entry condemns the whole archive: the en.json in front of the climbing names is sound,
  // yet it must not be taken either.
  EXPECT_TRUE(Succeeded(app->WaitFor({{"log", "refused zip archive"}}, 0.1)));
  const json registry = app->Call("registry");
  ExpectRegistryFilled(registry);
  EXPECT_EQ(SyncPrefs(*app).value("v7_articlesVersion", -100), 1);
  EXPECT_EQ(app->Stop(), 0);

  EXPECT_EQ(ReadFile(CachedFile("articles/en.json")), cached);
  // Searches the whole test root and not only the data folder, because the names climb one and
  // three levels up from where the archive is unpacked.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Root())) {
    EXPECT_NE(entry.path().filename(), "escape.json") << entry.path();
  }
  EXPECT_EQ(StrayFiles(DataDir()), Files{});
}

// The language code names files and folders, so a code that climbs out must
// never be taken, however the configuration offers it.
TEST_F(StartupTest, OfferedLanguageCodeThatClimbsOutOfTheCacheIsRefused) {
  auto config = json::parse(ReadFile(ServedFile("config.json")));
  // The code is offered like any other language, so the refusal has to come from the application
  // when it is chosen and not from a damaged configuration.
  config["languages"].push_back({{"name", "Escape"}, {"lang_code", "../../../escape"}});
  WriteFile(ServedFile("config.json"), config.dump());
  // Served where the addresses built from that code lead once the client resolves the dots.
  const std::string document = R"({"musics":[],"voices":[]})";
  WriteFile(Root() / "content" / "escape.json", document);
  WriteFile(Root() / "content" / "data" / "escape.json", document);
  StartServer();
  auto app = Launch();
  ASSERT_TRUE(Succeeded(app->WaitFor(LanguageSelector)));
  // The added language is reached through the full list, then chosen by the name it was given
  // above.
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"text", "All languages"}})));
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"text", "Escape"}})));
  RunFor(*app, 0.5);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Root())) {
    // The copies served from the content folder are the test's own; a file of that name anywhere
    // else under the root was written by the application.
    if (entry.path().filename() != "escape.json") continue;
    EXPECT_TRUE(entry.path().string().starts_with((Root() / "content").string())) << "written: " << entry.path();
  }
  // The refused code must not be stored either, since a later start would read it back as the
  // chosen language.
  EXPECT_FALSE(SyncPrefs(*app).contains("v7_languageV1"));
  // The two are the HEAD and the GET of the configuration. A third would mean that an address had
  // been built from the refused code.
  EXPECT_EQ(RequestsSince(0).size(), 2u) << "nothing requested after the check and the configuration";

  // The selector is still there for a language that can be taken.
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"text", "English"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor(MainScene)));
  // Counted from the very beginning, so it also shows that the refused choice neither fetched
  // anything nor kept the later choice from fetching the full set.
  EXPECT_EQ(ContentFiles(RequestsSince(0)), AllContentFiles());
  EXPECT_EQ(app->Stop(), 0);
}

}  // namespace
