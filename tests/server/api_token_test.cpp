#include <gtest/gtest.h>
#include <httplib.h>

#include <string>

#include "content_folder.h"
#include "support/server_process.h"

namespace {

using testsupport::ContentFolder;
using testsupport::ServerProcess;

// Every API route but the profile lookup (which takes the ID token alone) answers 401 before
// looking at anything else when the "Token" header is missing or wrong, even for a request that
// would otherwise be refused for another reason.
TEST(ApiTokenTest, EveryApiRouteNeedsTheToken) {
  ContentFolder content;
  ServerProcess server;
  server.Start({"--content", content.Root().string()});
  httplib::Client client(server.AppUrl());
  const std::string form = "application/x-www-form-urlencoded";
  for (const httplib::Headers& headers : {httplib::Headers{}, httplib::Headers{{"Token", "wrong"}}}) {
    SCOPED_TRACE(headers.empty() ? "no token" : "wrong token");
    EXPECT_EQ(client.Post("/api/actionLog/", headers, "a=1", form)->status, 401);
    EXPECT_EQ(client.Post("/api/ai/getAdvice", headers, "query=a&count=1", form)->status, 401);
    EXPECT_EQ(client.Post("/api/profiles/", headers, "{}", "application/json")->status, 401);
    EXPECT_EQ(client.Put("/api/profiles/dev-1", headers, "{}", "application/json")->status, 401);
  }
}

}  // namespace
