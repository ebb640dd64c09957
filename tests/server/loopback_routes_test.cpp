#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

#include "content_folder.h"
#include "support/server_process.h"

namespace {

using testsupport::ContentFolder;
using testsupport::ServerProcess;

// The test-only routes answer clients on this machine, but a web page in a browser here is on this
// machine too: it is told apart by its Origin, or, through DNS rebinding, by a Host of its own.
TEST(LoopbackRoutesTest, RequestsFromWebPagesAreRefusedAndChangeNothing) {
  ContentFolder content;
  ServerProcess server;
  server.Start({"--content", content.Root().string()});
  const std::string ownHost = "127.0.0.1:" + std::to_string(server.AppPort());
  const std::string form = "application/x-www-form-urlencoded";
  const struct {
    const char* name;
    httplib::Headers headers;
  } refused[] = {
      {"rebound name", {{"Host", "attacker.example"}}},
      {"rebound name and port", {{"Host", "attacker.example:" + std::to_string(server.AppPort())}}},
      {"another port", {{"Host", "127.0.0.1:" + std::to_string(server.CdnPort())}}},
      {"localhost", {{"Host", "localhost:" + std::to_string(server.AppPort())}}},
      {"origin", {{"Host", ownHost}, {"Origin", "http://attacker.example"}}},
      {"null origin", {{"Host", ownHost}, {"Origin", "null"}}},
  };
  httplib::Client client(server.AppUrl());
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(client.Post("/__faults", c.headers, "app:/api/=status:500", "text/plain")->status, 403);
    const auto minted = client.Post("/dev/identity/token", c.headers, "provider=google&email=a@b.c", form);
    EXPECT_EQ(minted->status, 403);
    EXPECT_EQ(minted->body.find("id_token"), std::string::npos);
    EXPECT_EQ(client.Get("/__actions", c.headers)->status, 403);
  }
  EXPECT_EQ(nlohmann::json::parse(client.Get("/__faults")->body)["rules"].size(), 0u);

  // The test's own client, which names the listener as it was reached.
  EXPECT_EQ(client.Post("/dev/identity/token", "provider=google&email=a@b.c", form)->status, 200);
  EXPECT_EQ(client.Post("/__faults", {{"Host", ownHost}}, "app:/api/=status:500", "text/plain")->status, 200);
}

}  // namespace
