/*
 * Checks how files from the content folder are served by the CDN listener at its root and by the
 * app listener under /app-data. The fixture writes sample files, plus one outside the folder, and
 * then starts the server. The tests compare bodies, headers and statuses, try to climb out of the
 * folder, and read the request log that both listeners share.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "content_folder.h"
#include "support/server_process.h"

namespace {

using testsupport::ContentFolder;
using testsupport::ServerProcess;

// Text of the file placed outside the content folder; it must not turn up in the answer to a
// climbing path.
const std::string Secret = "not for clients";

class ContentRoutesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The placeholders stand for base URLs that are known only once the server has its ports.
    content.Write("data/700/config.json", R"({"version":3,"voices":"{{CDN_BASE}}/assets","api":"{{APP_BASE}}/api"})");
    content.Write("data/700/en.zip", Binary());
    content.Write("notes.txt", "stays {{CDN_BASE}}");
    ContentFolder::WriteFile(content.Outside() / "secret.txt", Secret);
    server.Start({"--content", content.Root().string()});
  }

  // 7 shares no factor with 256, so the 3000 bytes run through all 256 values: 0, 7, 14 and so on,
  // with i = 37 giving 259 % 256 = 3. Zero bytes and line breaks are among them, so a body handled
  // as text would show up as a difference.
  static std::string Binary() {
    std::string bytes;
    for (int i = 0; i < 3000; ++i) {
      bytes += static_cast<char>(i * 7 % 256);
    }
    return bytes;
  }

  // Sends the path byte for byte, so escapes and ".." reach the server as written.
  static httplib::Result RawGet(const std::string& url, const std::string& path) {
    httplib::Client client(url);
    client.set_url_encode(false);
    return client.Get(path);
  }

  // Declared before the server so that the folder outlives it.
  ContentFolder content;
  ServerProcess server;
};

TEST_F(ContentRoutesTest, BothListenersServeTheSameFiles) {
  const std::vector<std::pair<std::string, std::string>> hosts = {
      {server.CdnUrl(), "/data/700/en.zip"},
      {server.AppUrl(), "/app-data/data/700/en.zip"},
  };
  for (const auto& [url, path] : hosts) {
    SCOPED_TRACE(url + path);
    const auto result = httplib::Client(url).Get(path);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->body, Binary());
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/zip");
  }
}

TEST_F(ContentRoutesTest, JsonNamesTheListenersActualBaseUrls) {
  const auto result = httplib::Client(server.AppUrl()).Get("/app-data/data/700/config.json");
  ASSERT_TRUE(result);
  const auto config = nlohmann::json::parse(result->body);
  EXPECT_EQ(config["voices"], server.CdnUrl() + "/assets");
  EXPECT_EQ(config["api"], server.AppUrl() + "/api");
  // Filling in the URLs changes the size, so the length has to be counted on the finished text and
  // not taken from the file.
  EXPECT_EQ(result->get_header_value("Content-Length"), std::to_string(result->body.size()));

  const auto text = httplib::Client(server.CdnUrl()).Get("/notes.txt");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->body, "stays {{CDN_BASE}}") << "only .json files are filled in";
}

TEST_F(ContentRoutesTest, FilesAreReadAtEveryRequest) {
  httplib::Client cdn(server.CdnUrl());
  // Asking before the file exists matters: neither this 404 nor version 1 may be remembered for
  // the later requests.
  ASSERT_EQ(cdn.Get("/data/700/music.json")->status, 404);
  content.Write("data/700/music.json", R"({"musicVersion":1})");
  EXPECT_EQ(cdn.Get("/data/700/music.json")->body, R"({"musicVersion":1})");
  content.Write("data/700/music.json", R"({"musicVersion":2})");
  EXPECT_EQ(cdn.Get("/data/700/music.json")->body, R"({"musicVersion":2})");
}

TEST_F(ContentRoutesTest, MissingFileIsNotFoundWithThePathInTheBody) {
  // Directories count as missing too, including the root "/". The body repeats the path as
  // requested, so on the app listener it keeps the /app-data prefix.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {server.CdnUrl(), "/data/700/missing.json"},          {server.CdnUrl(), "/data/700"},     {server.CdnUrl(), "/"},
      {server.AppUrl(), "/app-data/data/700/missing.json"}, {server.AppUrl(), "/nothing/here"},
  };
  for (const auto& [url, path] : cases) {
    SCOPED_TRACE(url + path);
    const auto result = httplib::Client(url).Get(path);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 404);
    EXPECT_EQ(result->body, "Not found: " + path);
  }
}

TEST_F(ContentRoutesTest, PathsClimbingOutOfTheFolderAreRefused) {
  const std::string absolute = (content.Outside() / "secret.txt").string();
  // Plain, escaped and mixed forms of "..", with %2F for '/' and %5c for a backslash. In
  // "/data/700/./../../../secret.txt" two steps down and three up land beside the content folder.
  // The entry built from `absolute` starts with two slashes: if just one were stripped, the rest
  // would be an absolute path, which replaces the folder when joined to it.
  const std::vector<std::string> climbs = {
      "/../secret.txt",
      "/data/../../secret.txt",
      "/%2e%2e/secret.txt",
      "/data/%2E%2E/%2E%2E/secret.txt",
      "/data/..%2F..%2Fsecret.txt",
      "/.%2e/secret.txt",
      "/" + absolute,
      "/data/700/./../../../secret.txt",
      "/..%5csecret.txt",
  };
  // The same climbs are tried on both listeners, on the app one behind its /app-data prefix.
  for (const auto& [url, prefix] : {std::pair{server.CdnUrl(), ""}, std::pair{server.AppUrl(), "/app-data"}}) {
    for (const auto& climb : climbs) {
      const std::string path = prefix + climb;
      SCOPED_TRACE(url + path);
      const auto result = RawGet(url, path);
      ASSERT_TRUE(result);
      EXPECT_EQ(result->status, 404);
      // Looks for the file's text and not its name, since a 404 body may repeat the path and so
      // contain "secret.txt".
      EXPECT_EQ(result->body.find(Secret), std::string::npos);
    }
  }
}

TEST_F(ContentRoutesTest, HeadGivesTheLengthWithoutTheBody) {
  httplib::Client app(server.AppUrl());
  const auto zip = app.Head("/app-data/data/700/en.zip");
  ASSERT_TRUE(zip);
  EXPECT_EQ(zip->status, 200);
  // The length is that of the full file, 3000, although no body follows.
  EXPECT_EQ(zip->get_header_value("Content-Length"), std::to_string(Binary().size()));
  EXPECT_TRUE(zip->body.empty());

  const auto missing = app.Head("/app-data/data/700/missing.json");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
}

TEST_F(ContentRoutesTest, ContentTypeFollowsTheExtension) {
  // "A.PNG" shows that the case of the extension does not matter; an unlisted extension or none
  // falls back to application/octet-stream.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a.json", "application/json"},
      {"a.zip", "application/zip"},
      {"a.mp3", "audio/mpeg"},
      {"a.wav", "audio/wav"},
      {"a.jpg", "image/jpeg"},
      {"A.PNG", "image/png"},
      {"a.txt", "application/octet-stream"},
      {"noextension", "application/octet-stream"},
  };
  httplib::Client cdn(server.CdnUrl());
  for (const auto& [name, type] : cases) {
    SCOPED_TRACE(name);
    // Each file has the same body, so the type can come only from the name.
    content.Write("types/" + name, "{}");
    const auto result = cdn.Get("/types/" + name);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->get_header_value("Content-Type"), type);
  }
}

TEST_F(ContentRoutesTest, RequestLogHasOneLinePerRequestInOrder) {
  httplib::Client app(server.AppUrl());
  httplib::Client cdn(server.CdnUrl());
  // Each call returns only after its answer, so the order of requests is fixed even though two
  // listeners write to the log.
  app.Head("/app-data/data/700/config.json");
  cdn.Get("/data/700/config.json");
  cdn.Get("/data/700/missing.json");
  app.Get("/__faults");  // test control: not one of the application's requests

  std::vector<nlohmann::json> lines;
  for (const auto& line : server.RequestLogLines()) {
    lines.push_back(nlohmann::json::parse(line));
  }
  const std::vector<nlohmann::json> expected = {
      {{"listener", "app"}, {"method", "HEAD"}, {"path", "/app-data/data/700/config.json"}, {"status", 200}},
      {{"listener", "cdn"}, {"method", "GET"}, {"path", "/data/700/config.json"}, {"status", 200}},
      {{"listener", "cdn"}, {"method", "GET"}, {"path", "/data/700/missing.json"}, {"status", 404}},
  };
  // JSON objects compare by content, so the order of fields in a line is free, but an extra or
  // absent field fails.
  EXPECT_EQ(lines, expected);
}

}  // namespace
