/*
 * Gives each end-to-end test its own temporary folder, with a copy of the served content that the
 * test may alter and a data folder for the application. A test starts the server first, since the
 * plain Launch takes its addresses from it, and may then launch the application several times on
 * the same data folder. What was downloaded is checked by taking a mark in the server's request
 * log and reading the lines after it. Logs are printed in TearDown, before the destructor stops
 * the server and deletes the folder.
 */
#include "app_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>

namespace {

// Must agree with the folders that ServedFile joins, or ContentFiles would find no match in the
// requested paths.
constexpr const char* LayoutFolder = "/data/700/";

std::filesystem::path MakeRoot() {
  // mkdtemp replaces the X characters in place, so it needs a writable string, and after the call
  // pattern holds the name of the folder that was really created.
  std::string pattern = (std::filesystem::temp_directory_path() / "orvessa-e2e-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
  return pattern;
}

}  // namespace

const std::vector<std::string>& AppFixture::AllContentFiles() {
  static const std::vector<std::string> files = [] {
    std::vector<std::string> all = {"en.zip",     "psychology/en.zip", "notifications/en.zip", "articles/en.zip",
                                    "music.json", "pictures.json",     "translations/en.json", "voices/en.json"};
    // Sorted like the result of ContentFiles, so a test can compare the two lists directly.
    std::sort(all.begin(), all.end());
    return all;
  }();
  return files;
}

AppFixture::AppFixture() : root_(MakeRoot()) {
  std::filesystem::copy(ORVESSA_SERVED_CONTENT_DIR, root_ / "content", std::filesystem::copy_options::recursive);
}

AppFixture::~AppFixture() {
  // The server reads from the folder, so it is stopped before the folder goes. Removal takes an
  // error code because an exception must not leave a destructor.
  server.Stop();
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

void AppFixture::TearDown() {
  if (!HasFailure()) return;
  for (int run = 1; run <= launches_; ++run) {
    const auto logFile = root_ / ("app-run-" + std::to_string(run) + ".log");
    // A launch that ended before writing its log leaves no file, and ReadFile would throw on it.
    if (std::filesystem::exists(logFile)) std::cerr << "--- application run " << run << " ---\n" << ReadFile(logFile);
  }
  std::cerr << "--- server ---\n" << server.ErrorOutput();
}

void AppFixture::StartServer(const std::vector<std::string>& extraArgs) {
  std::vector<std::string> args = {"--content", (root_ / "content").string()};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  server.Start(args);
}

std::unique_ptr<testsupport::AppProcess> AppFixture::Launch() { return Launch(server.AppUrl(), server.CdnUrl()); }

std::unique_ptr<testsupport::AppProcess> AppFixture::Launch(const std::string& serverUrl, const std::string& cdnUrl,
                                                            const std::vector<std::string>& extraArgs) {
  // The counter goes up before use, so the first log is app-run-1.log, which is the numbering
  // TearDown loops over. A log per launch keeps a second run from overwriting the first, while the
  // data folder is shared so that a later run finds what an earlier one stored.
  const auto logFile = root_ / ("app-run-" + std::to_string(++launches_) + ".log");
  auto app = std::make_unique<testsupport::AppProcess>();
  std::vector<std::string> args = {"--system-language", "en", "--log-file", logFile.string()};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  app->Start({serverUrl, cdnUrl, DataDir().string(), args});
  return app;
}

// A failed ASSERT here returns from this helper only, so the calling test must check HasFailure
// before it goes on. The application is stopped at the end, and the next Launch continues from the
// data it left.
void AppFixture::CompleteFirstStart() {
  auto app = Launch();
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//LanguagesSelectorPanel"}})));
  ASSERT_TRUE(Succeeded(app->Call("selectLanguage", {{"code", "en"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"scene", "MainScene"}})));
  ASSERT_EQ(app->Stop(), 0) << app->Log();
}

std::filesystem::path AppFixture::ServedFile(const std::string& relative) const {
  return root_ / "content" / "data" / "700" / relative;
}

std::filesystem::path AppFixture::CachedFile(const std::string& relative) const {
  return DataDir() / "applicationdata" / relative;
}

void AppFixture::SetServedConfig(const std::string& key, int value) {
  // The ordered JSON type keeps the keys in their existing order, so only the chosen value changes
  // apart from layout.
  auto config = nlohmann::ordered_json::parse(ReadFile(ServedFile("config.json")));
  config[key] = value;
  WriteFile(ServedFile("config.json"), config.dump(2));
}

int AppFixture::ServedConfig(const std::string& key) const {
  return nlohmann::json::parse(ReadFile(ServedFile("config.json"))).at(key).get<int>();
}

std::size_t AppFixture::RequestMark() const { return server.RequestLogLines().size(); }

std::vector<AppFixture::Request> AppFixture::RequestsSince(std::size_t mark) const {
  const auto lines = server.RequestLogLines();
  std::vector<Request> requests;
  // The mark is the index of the first new line: with a mark of 12 and 15 lines now, entries 12 to
  // 14 are returned. With no new lines the result is empty.
  for (std::size_t i = mark; i < lines.size(); ++i) {
    const auto line = nlohmann::json::parse(lines[i]);
    requests.push_back({line.at("listener"), line.at("method"), line.at("path"), line.at("status")});
  }
  return requests;
}

std::vector<std::string> AppFixture::ContentFiles(const std::vector<Request>& requests) {
  std::vector<std::string> files;
  for (const auto& request : requests) {
    const auto at = request.path.find(LayoutFolder);
    if (at == std::string::npos) continue;
    // A path ending in /data/700/psychology/en.zip gives psychology/en.zip. Repeats are kept, so a
    // file fetched twice appears twice.
    std::string file = request.path.substr(at + std::string(LayoutFolder).size());
    if (file != "config.json") files.push_back(file);
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string AppFixture::ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void AppFixture::WriteFile(const std::filesystem::path& file, const std::string& body) {
  std::filesystem::create_directories(file.parent_path());
  const auto temporary = file.string() + ".writing";
  {
    // The inner block closes the stream before the rename. The temporary file sits in the same
    // folder as its target, so the rename replaces the old file in one step.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << body;
    if (!out.flush()) throw std::runtime_error("cannot write " + temporary);
  }
  std::filesystem::rename(temporary, file);
}

int AppFixture::FreePort() {
  const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) throw std::runtime_error("cannot open a socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = 0;
  inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  socklen_t length = sizeof address;
  // Port 0 lets the system choose, and getsockname then reads the choice back into address. The
  // port is in network byte order there, hence ntohs at the end.
  if (bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(probe);
    throw std::runtime_error("cannot find a free port");
  }
  close(probe);
  return ntohs(address.sin_port);
}

::testing::AssertionResult Succeeded(const nlohmann::json& answer) {
  // An answer without an "ok" field counts as a failure.
  if (answer.value("ok", false)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "driver answered " << answer.dump();
}
