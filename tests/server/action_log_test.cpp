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

const std::string Form = "application/x-www-form-urlencoded";

class ActionLogTest : public ::testing::Test {
 protected:
  void Start(std::vector<std::string> args = {}) {
    args.insert(args.end(), {"--content", content.Root().string()});
    server.Start(args);
  }

  httplib::Result Report(const std::string& body, const httplib::Headers& headers, const std::string& type = Form) {
    return httplib::Client(server.AppUrl()).Post("/api/actionLog/", headers, body, type);
  }

  nlohmann::json Actions() {
    return nlohmann::json::parse(httplib::Client(server.AppUrl()).Get("/__actions")->body)["actions"];
  }

  ContentFolder content;
  ServerProcess server;
};

TEST_F(ActionLogTest, OnlyTheBuiltInTokenIsAccepted) {
  Start();
  const std::string token = ORVESSA_TEST_API_TOKEN;
  std::string lowered = token;
  for (auto& c : lowered) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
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
  EXPECT_EQ(Report("a=1", {{"Token", ORVESSA_TEST_API_TOKEN}})->status, 401);
  EXPECT_EQ(Report("a=1", {{"Token", other}})->status, 200);
}

TEST_F(ActionLogTest, KeepsEachFormDecodedAndInFieldOrder) {
  Start();
  const httplib::Headers token = {{"Token", ORVESSA_TEST_API_TOKEN}};
  ASSERT_EQ(Report("app_inner_id=dev-1&language_id=en&params=Favorite&params1=12&params2=&sex_id=3", token)->status,
            200);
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
  ASSERT_EQ(Report("params=kept&params1=%27%3B+DROP+TABLE+action_log%3B--", token)->status, 200);
  ASSERT_EQ(Report("", token)->status, 200);
  server.Stop();

  Start({"--db", db});
  const auto actions = Actions();
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0].dump(), R"({"params":"kept","params1":"'; DROP TABLE action_log;--"})");
  EXPECT_EQ(actions[1], nlohmann::json::object()) << "a report without fields is still a report";
  server.Stop();

  Start();
  ASSERT_EQ(Report("params=temporary", token)->status, 200);
  server.Stop();
  Start();
  EXPECT_TRUE(Actions().empty()) << "without --db nothing is left behind";
}

}  // namespace
