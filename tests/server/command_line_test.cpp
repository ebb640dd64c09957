/*
 * Checks the server program from the outside: its exit codes, its two output streams, its ports
 * and its reaction to signals. Cases that should end at once go through ServerProcess::Run, which
 * hands back the exit code and the captured output. Cases that need a live server use Start and
 * then talk to it over HTTP.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "content_folder.h"
#include "support/server_process.h"

namespace {

using testsupport::ContentFolder;
using testsupport::ServerProcess;

TEST(CommandLineTest, BadOptionsExitWithTwoAndSayWhy) {
  ContentFolder content;
  const std::string dir = content.Root().string();
  // Each message is a fragment to be found in the error output, so the wording around it may
  // change. In "--cdn-port=-1" the equals sign makes -1 the value, which then fails the range
  // check.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--content", dir, "--bogus"}, "unknown option '--bogus'"},
      {{"--content", dir, "--app-port"}, "--app-port needs a value"},
      {{"--content", dir, "--app-port", "70000"}, "from 0 to 65535"},
      {{"--content", dir, "--cdn-port", "80a"}, "from 0 to 65535"},
      {{"--content", dir, "--cdn-port=-1"}, "from 0 to 65535"},
      {{"--content", dir, "--fault", "cdn:/=status:5000"}, "bad fault rule"},
      {{"--content", dir, "--token", ""}, "--token"},
      {{"--content", dir, "--verbose=yes"}, "takes no value"},
      {{"--content", (content.Outside() / "absent").string()}, "does not exist"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(message);
    const auto outcome = ServerProcess::Run(args);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_NE(outcome.errorOutput.find(message), std::string::npos) << outcome.errorOutput;
    // The complaint belongs on standard error alone; standard output must stay empty.
    EXPECT_TRUE(outcome.output.empty()) << outcome.output;
  }
}

TEST(CommandLineTest, HelpListsTheOptions) {
  const auto outcome = ServerProcess::Run({"--help"});
  EXPECT_EQ(outcome.exitCode, 0);
  for (const char* option :
       {"--app-port", "--cdn-port", "--content", "--token", "--request-log", "--fault", "--app-down", "--verbose"}) {
    EXPECT_NE(outcome.output.find(option), std::string::npos) << option;
  }
}

TEST(CommandLineTest, AppDownLeavesOnlyTheCdnListening) {
  ContentFolder content;
  // With a real file in place, the 200 below proves that the CDN listener serves content and does
  // not merely accept connections.
  content.Write("data/700/config.json", "{}");
  ServerProcess server;
  server.Start({"--content", content.Root().string(), "--app-down"});
  // Port 0 stands for "no app listener" here.
  EXPECT_EQ(server.AppPort(), 0);
  const auto result = httplib::Client(server.CdnUrl()).Get("/data/700/config.json");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
}

TEST(CommandLineTest, PortInUseFailsToStart) {
  ContentFolder content;
  ServerProcess first;
  first.Start({"--content", content.Root().string()});
  // The first server stays alive to the end of the test and holds its CDN port. The app port is
  // given as 0, so the CDN port is the only fixed one that can clash. The exit code is 1, against
  // 2 for bad options.
  const auto outcome = ServerProcess::Run(
      {"--content", content.Root().string(), "--app-port", "0", "--cdn-port", std::to_string(first.CdnPort())});
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_NE(outcome.errorOutput.find("could not bind"), std::string::npos) << outcome.errorOutput;
}

TEST(CommandLineTest, StopsCleanlyOnSignals) {
  ContentFolder content;
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    ServerProcess server;
    server.Start({"--content", content.Root().string(), "--fault", "cdn:/=delay:30"});
    // A request held by a long delay must not hold the stop up.
    std::thread waiting([&] { httplib::Client(server.CdnUrl()).Get("/x"); });
    // Gives the thread time to get its request to the server; otherwise the stop could come before
    // anything is being held.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(server.Stop(signal), 0);
    // The held request would take 30 seconds, so finishing within 4 shows that the stop did not
    // wait for it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    // The thread uses `server` by reference and must end before it is destroyed; destroying an
    // unjoined std::thread would also terminate the test program.
    waiting.join();
  }
}

TEST(CommandLineTest, VerboseLogsRequestsToStandardError) {
  ContentFolder content;
  ServerProcess server;
  server.Start({"--content", content.Root().string(), "--verbose"});
  httplib::Client(server.CdnUrl()).Get("/data/700/config.json");
  // The line is written once the answer has gone out, so give it a moment.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  // Polls until the line appears or two seconds pass. The status is 404 because the folder is
  // empty.
  while (server.ErrorOutput().find("GET /data/700/config.json -> 404") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_NE(server.ErrorOutput().find("GET /data/700/config.json -> 404"), std::string::npos) << server.ErrorOutput();
}

}  // namespace
