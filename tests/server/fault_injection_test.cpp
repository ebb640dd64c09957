/*
 * Starts the server with --fault rules and checks what a client then sees: cut bodies, replaced
 * statuses and late answers. A rule reads listener:prefix=kind:value, and can also be added,
 * listed and cleared at run time through /__faults on the app listener. Transfers that break off
 * are measured with a streaming fetch, the others with plain requests.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "content_folder.h"
#include "support/server_process.h"

namespace {

using testsupport::ContentFolder;
using testsupport::ServerProcess;

// What a client learned from one request, filled in while it runs. A status of 0 means that no
// headers arrived.
struct Received {
  httplib::Error error = httplib::Error::Unknown;
  int status = 0;
  std::string contentLength;
  std::size_t bodyBytes = 0;
};

// Counts the body bytes as they arrive, so a connection cut mid-body still tells how far it got.
Received Fetch(const std::string& url, const std::string& path) {
  Received received;
  httplib::Client client(url);
  const auto result = client.Get(
      path,
      [&](const httplib::Response& response) {
        // Headers are copied here because a transfer that fails later leaves no response in the
        // result. Returning true lets the transfer go on; false would cancel it.
        received.status = response.status;
        received.contentLength = response.get_header_value("Content-Length");
        return true;
      },
      [&](const char*, std::size_t length) {
        received.bodyBytes += length;
        return true;
      });
  received.error = result.error();
  return received;
}

// Uses the steady clock, so a change of the system time during the action cannot distort the
// result.
double SecondsFor(const std::function<void()>& action) {
  const auto start = std::chrono::steady_clock::now();
  action();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class FaultInjectionTest : public ::testing::Test {
 protected:
  // Only writes the files; each test calls Start with its own rules, and must do so before it uses
  // a URL.
  void SetUp() override {
    content.Write("data/700/config.json", R"({"version":1})");
    content.Write("data/700/en.zip", std::string(5000, 'z'));
  }

  void Start(std::vector<std::string> args) {
    args.insert(args.end(), {"--content", content.Root().string()});
    server.Start(args);
  }

  nlohmann::json FaultList() {
    const auto result = httplib::Client(server.AppUrl()).Get("/__faults");
    return nlohmann::json::parse(result->body);
  }

  ContentFolder content;
  ServerProcess server;
};

TEST_F(FaultInjectionTest, DropSendsTheFullLengthThenCutsTheBody) {
  // Two cuts: after 1200 of the 5000 bytes on the CDN, and right after the headers for each file
  // under /app-data/ on the app listener.
  Start({"--fault", "cdn:/data/700/en.zip=drop:1200", "--fault", "app:/app-data/=drop:0"});

  const auto zip = Fetch(server.CdnUrl(), "/data/700/en.zip");
  EXPECT_EQ(zip.status, 200);
  EXPECT_EQ(zip.contentLength, "5000");
  EXPECT_EQ(zip.bodyBytes, 1200u);
  // The client was promised 5000 bytes and got 1200, so it must report an error despite the status
  // 200.
  EXPECT_NE(zip.error, httplib::Error::Success);

  const auto headersOnly = Fetch(server.AppUrl(), "/app-data/data/700/config.json");
  EXPECT_EQ(headersOnly.contentLength, std::to_string(std::string(R"({"version":1})").size()));
  EXPECT_EQ(headersOnly.bodyBytes, 0u);
  EXPECT_NE(headersOnly.error, httplib::Error::Success);

  // The CDN rule names another file and the other rule belongs to the app listener, so all 13
  // bytes of {"version":1} arrive.
  const auto untouched = Fetch(server.CdnUrl(), "/data/700/config.json");
  EXPECT_EQ(untouched.error, httplib::Error::Success);
  EXPECT_EQ(untouched.bodyBytes, 13u);

  // The request log still counts the cut request as answered.
  EXPECT_NE(server.RequestLogLines().front().find(R"("path":"/data/700/en.zip","status":200)"), std::string::npos);
}

TEST_F(FaultInjectionTest, StatusAnswersEveryMethodUnderThePrefix) {
  // Both rules match config.json, since a prefix is compared as plain text and may end in the
  // middle of a name. Only the second matches /api/.
  Start({"--fault", "app:/app-data/data/700/config=status:500", "--fault", "app:/=status:503"});
  httplib::Client app(server.AppUrl());

  const auto config = app.Get("/app-data/data/700/config.json");
  EXPECT_EQ(config->status, 500) << "the first matching status rule wins";
  EXPECT_EQ(config->body, "Injected status 500");

  EXPECT_EQ(app.Head("/app-data/data/700/config.json")->status, 500);
  // Sent without a token, yet the answer is 503 and not 401: the injected status comes before the
  // token check.
  const auto action = app.Post("/api/actionLog/", "a=1", "application/x-www-form-urlencoded");
  EXPECT_EQ(action->status, 503);
  EXPECT_EQ(action->body, "Injected status 503");

  EXPECT_EQ(httplib::Client(server.CdnUrl()).Get("/data/700/config.json")->status, 200)
      << "app rules leave the CDN alone";
}

TEST_F(FaultInjectionTest, DelayHoldsTheAnswerOnlyUnderItsPrefix) {
  Start({"--fault", "cdn:/data/700/en.zip=delay:0.6", "--fault", "cdn:/data/700/en.zip=status:502"});
  httplib::Client cdn(server.CdnUrl());

  httplib::Result delayed{nullptr, httplib::Error::Unknown};
  const double slow = SecondsFor([&] { delayed = cdn.Get("/data/700/en.zip"); });
  // Slightly under the 0.6 seconds asked for, to allow for small timing differences.
  EXPECT_GE(slow, 0.55);
  ASSERT_TRUE(delayed);
  EXPECT_EQ(delayed->status, 502) << "delay and status combine";

  const double fast = SecondsFor([&] { cdn.Get("/data/700/config.json"); });
  // Half the delay, so a rule that leaked to this path would be noticed.
  EXPECT_LT(fast, 0.3);
}

TEST_F(FaultInjectionTest, RulesChangeWhileRunning) {
  Start({"--fault", "cdn:/data/=status:404"});
  httplib::Client app(server.AppUrl());
  httplib::Client cdn(server.CdnUrl());
  ASSERT_EQ(FaultList()["rules"].size(), 1u);
  EXPECT_EQ(FaultList()["rules"][0]["text"], "cdn:/data/=status:404");

  // Even a rule for every app path leaves the control routes reachable.
  const auto added = app.Post("/__faults", "app:/=status:503\n", "text/plain");
  ASSERT_EQ(added->status, 200);
  // The new rule applies from the next request, without a restart.
  EXPECT_EQ(app.Get("/app-data/data/700/config.json")->status, 503);
  const auto listed = FaultList()["rules"];
  // Posting adds to the rules given at start and does not replace them. The new one goes last, and
  // that order counts because the first match wins.
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(
      listed[1],
      nlohmann::json(
          {{"text", "app:/=status:503"}, {"listener", "app"}, {"prefix", "/"}, {"kind", "status"}, {"value", 503}}));

  const auto bad = app.Post("/__faults", "app:/=status:1000", "text/plain");
  EXPECT_EQ(bad->status, 400);
  EXPECT_NE(bad->body.find("status must be"), std::string::npos) << bad->body;
  // A refused rule leaves the list as it was.
  EXPECT_EQ(FaultList()["rules"].size(), 2u);

  // Clears the rules from the command line as well as the posted ones, so the CDN file below,
  // under a 404 rule since the start, is served again.
  ASSERT_EQ(app.Delete("/__faults")->status, 200);
  EXPECT_TRUE(FaultList()["rules"].empty());
  EXPECT_EQ(app.Get("/app-data/data/700/config.json")->status, 200);
  EXPECT_EQ(cdn.Get("/data/700/config.json")->status, 200);
}

}  // namespace
