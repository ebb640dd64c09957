/*
 * Runs the real server as a process and checks its action log over HTTP: who may report, how forms
 * are decoded and kept, what survives a restart, and how current listeners are counted. A test
 * starts the server with its own options, posts reports with a token and reads them back as JSON
 * from /__actions. Tests about kept data stop the server and start it again on the same database
 * file.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "content_folder.h"
#include "database.h"
#include "support/server_process.h"

namespace {

using testsupport::ContentFolder;
using testsupport::ServerProcess;

const std::string Form = "application/x-www-form-urlencoded";

class ActionLogTest : public ::testing::Test {
 protected:
  // Adds the content folder after the test's own options, so a test names just what differs. It
  // can be called again after Stop.
  void Start(std::vector<std::string> args = {}) {
    args.insert(args.end(), {"--content", content.Root().string()});
    server.Start(args);
  }

  // The result is empty when no answer came at all, which is why some tests check it before
  // reading the status.
  httplib::Result Report(const std::string& body, const httplib::Headers& headers, const std::string& type = Form) {
    return httplib::Client(server.AppUrl()).Post("/api/actionLog/", headers, body, type);
  }

  nlohmann::json Actions() {
    return nlohmann::json::parse(httplib::Client(server.AppUrl()).Get("/__actions")->body)["actions"];
  }

  ContentFolder content;
  // Declared after the content folder and so destroyed before it, since the server was started on
  // that folder.
  ServerProcess server;
};

TEST_F(ActionLogTest, OnlyTheBuiltInTokenIsAccepted) {
  Start();
  const std::string token = ORVESSA_TEST_API_TOKEN;
  std::string lowered = token;
  for (auto& c : lowered) {
    // tolower is undefined for negative values, which a plain char can hold, so the character goes
    // through unsigned char.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // The headers are a multimap, so the last case really sends Token twice; even two correct values
  // are refused.
  const std::vector<std::pair<std::string, httplib::Headers>> refused = {
      {"no header", {}},
      {"empty", {{"Token", ""}}},
      {"other case", {{"Token", lowered}}},
      {"prefix", {{"Token", token.substr(0, 39)}}},
      {"sent twice", {{"Token", token}, {"Token", token}}},
  };
  for (const auto& [name, headers] : refused) {
    SCOPED_TRACE(name);
    const auto result = Report("action_log_type_id=1", headers);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 401);
    EXPECT_FALSE(result->body.empty());
  }
  EXPECT_TRUE(Actions().empty()) << "refused reports are not kept";

  const auto accepted = Report("action_log_type_id=1", {{"Token", token}});
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->status, 200);
  EXPECT_EQ(nlohmann::json::parse(accepted->body), nlohmann::json({{"success", true}}));
}

TEST_F(ActionLogTest, TokenOptionReplacesTheBuiltInOne) {
  const std::string other = "OtherToken0123456789OtherToken0123456789";
  Start({"--token", other});
  // The option replaces the built-in token and does not add a second valid one.
  EXPECT_EQ(Report("a=1", {{"Token", ORVESSA_TEST_API_TOKEN}})->status, 401);
  EXPECT_EQ(Report("a=1", {{"Token", other}})->status, 200);
}

TEST_F(ActionLogTest, KeepsEachFormDecodedAndInFieldOrder) {
  Start();
  const httplib::Headers token = {{"Token", ORVESSA_TEST_API_TOKEN}};
  // Values stay texts, so 12 comes back as "12", and the empty params2 is kept as an empty text.
  ASSERT_EQ(Report("app_inner_id=dev-1&language_id=en&params=Favorite&params1=12&params2=&sex_id=3", token)->status,
            200);
  // Fields are split before they are decoded: %26 and %3D become & and = inside the value, and
  // "a&b=c" stays one field. A plus sign stands for a space.
  ASSERT_EQ(Report("params=caf%C3%A9+au+lait&params1=a%26b%3Dc", token)->status, 200);

  const auto actions = Actions();
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(
      actions[0].dump(),
      R"({"app_inner_id":"dev-1","language_id":"en","params":"Favorite","params1":"12","params2":"","sex_id":"3"})");
  EXPECT_EQ(actions[1]["params"], "café au lait");
  EXPECT_EQ(actions[1]["params1"], "a&b=c");

  ASSERT_EQ(httplib::Client(server.AppUrl()).Delete("/__actions")->status, 200);
  EXPECT_TRUE(Actions().empty());
}

TEST_F(ActionLogTest, RefusesWhatIsNotAUrlEncodedForm) {
  Start();
  const httplib::Headers token = {{"Token", ORVESSA_TEST_API_TOKEN}};
  EXPECT_EQ(Report(R"({"params":"x"})", token, "application/json")->status, 400);
  // Broken escapes refuse the whole report: %zz has no hex digits, and the % at the end of 50% has
  // nothing after it.
  EXPECT_EQ(Report("params=%zz", token)->status, 400);
  EXPECT_EQ(Report("params=50%", token)->status, 400);
  EXPECT_TRUE(Actions().empty());
  EXPECT_EQ(httplib::Client(server.AppUrl()).Post("/api/actionLog", token, "a=1", Form)->status, 404)
      << "the address keeps its trailing slash";
}

TEST_F(ActionLogTest, ReportsOutliveARestartOnlyWithADatabaseFile) {
  const auto db = (content.Outside() / "server.db").string();
  const httplib::Headers token = {{"Token", ORVESSA_TEST_API_TOKEN}};
  Start({"--db", db});
  // Decoded, the value holds an SQL statement against the log's own table. It has to come back as
  // plain text, with the table still there.
  ASSERT_EQ(Report("params=kept&params1=%27%3B+DROP+TABLE+action_log%3B--", token)->status, 200);
  ASSERT_EQ(Report("", token)->status, 200);
  server.Stop();

  Start({"--db", db});
  const auto actions = Actions();
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0].dump(), R"({"params":"kept","params1":"'; DROP TABLE action_log;--"})");
  EXPECT_EQ(actions[1], nlohmann::json::object()) << "a report without fields is still a report";
  server.Stop();

  // Two starts without a database file: the first run's report must be missing from the second.
  Start();
  ASSERT_EQ(Report("params=temporary", token)->status, 200);
  server.Stop();
  Start();
  EXPECT_TRUE(Actions().empty()) << "without --db nothing is left behind";
}

// The listener count: distinct runs that started a listening of any kind in the last 15
// minutes. Older reports are aged in the database file while the server is stopped.
TEST_F(ActionLogTest, ListenersAreTheRunsThatStartedAListeningInTheLastFifteenMinutes) {
  const auto db = (content.Outside() / "server.db").string();
  const httplib::Headers token = {{"Token", ORVESSA_TEST_API_TOKEN}};
  // Asks for the address at each call, so the same helper works after the restart below.
  const auto listeners = [&] {
    const auto answer = httplib::Client(server.AppUrl()).Get("/api/actionLog/listeners", token);
    EXPECT_EQ(answer->status, 200) << answer->body;
    return nlohmann::json::parse(answer->body).at("count").get<int>();
  };
  Start({"--db", db});
  EXPECT_EQ(listeners(), 0) << "nobody yet";
  const char* reports[] = {
      "session_id=a&action_log_type_id=7",   // a category
      "session_id=a&action_log_type_id=11",  // the same run, a talk: still one
      "session_id=b&action_log_type_id=10",  // favourites
      "session_id=c&action_log_type_id=9",   // own phrases
      "session_id=d&action_log_type_id=12",  // a track
      "session_id=e&action_log_type_id=1",   // only started the application
      "session_id=f&action_log_type_id=14",  // chose a voice
      "session_id=&action_log_type_id=7",    // no run to count
      "session_id=old&action_log_type_id=7",
  };
  for (const char* report : reports) ASSERT_EQ(Report(report, token)->status, 200) << report;
  // The five are a, b, c, d and old. Run a counts once for its two reports; e and f sent other
  // kinds of action, and the empty session names no run.
  EXPECT_EQ(listeners(), 5);
  server.Stop();
  {
    // The block closes the file before the server opens it again.
    server::Database file(db);
    // The last report, 16 minutes ago; another run's report exactly 14 minutes ago stays in.
    file.Execute(
        "UPDATE action_log SET received_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now', '-16 minutes') "
        "WHERE id = (SELECT MAX(id) FROM action_log)");
    // Run b is found through its session value, which no other field in these reports equals, so
    // the subquery yields one report.
    file.Execute(
        "UPDATE action_log SET received_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now', '-14 minutes') "
        "WHERE id = (SELECT action_id FROM action_log_field WHERE value = 'b')");
  }
  Start({"--db", db});
  // Of the five, old at 16 minutes drops out and b at 14 stays, which leaves a, b, c and d.
  EXPECT_EQ(listeners(), 4) << "the run of 16 minutes ago is no longer counted";
  const auto refused = httplib::Client(server.AppUrl()).Get("/api/actionLog/listeners");
  EXPECT_EQ(refused->status, 401) << "the count needs the token";
}

}  // namespace
