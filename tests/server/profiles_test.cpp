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
const std::string Json = "application/json";

struct Identity {
  std::string id;
  std::string token;
};

class ProfilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.Start({"--content", content.Root().string(), "--db", (content.Outside() / "p.db").string()});
  }

  httplib::Client Client() { return httplib::Client(server.AppUrl()); }

  Identity SignIn(const std::string& provider, const std::string& email, const std::string& extra = "") {
    const auto result =
        Client().Post("/dev/identity/token", "provider=" + provider + "&email=" + email + "&name=Ann" + extra, Form);
    EXPECT_EQ(result->status, 200);
    const auto body = nlohmann::json::parse(result->body);
    return {body["id"], body["id_token"]};
  }

  static httplib::Headers Auth(const std::string& idToken) {
    return {{"Token", ORVESSA_TEST_API_TOKEN}, {"Authorization", "Bearer " + idToken}};
  }

  static std::string Record(const std::string& inner, const Identity& who, const std::string& note) {
    return R"({"id":"","inner_user_id":")" + inner + R"(","google_user_id":")" + who.id +
           R"(","apple_user_id":"","name":"Ann","note":")" + note + R"("})";
  }

  httplib::Result Read(const Identity& who, const std::string& token) {
    return Client().Get("/api/profiles/" + who.id + "/app", Auth(token));
  }

  ContentFolder content;
  ServerProcess server;
};

TEST_F(ProfilesTest, IdsAreStablePerProviderAndEmail) {
  const auto first = SignIn("google", "ann@example.com");
  EXPECT_EQ(SignIn("google", "ann@example.com").id, first.id);
  EXPECT_NE(SignIn("apple", "ann@example.com").id, first.id);
  EXPECT_NE(SignIn("google", "bob@example.com").id, first.id);
  EXPECT_EQ(Client().Post("/dev/identity/token", "provider=facebook&email=a@b.c", Form)->status, 400);
}

TEST_F(ProfilesTest, CreateReadBackAndUpdateOutliveARestart) {
  const auto ann = SignIn("google", "ann@example.com");
  EXPECT_EQ(Read(ann, ann.token)->status, 404) << "no profile yet: the client registers";

  const auto created = Client().Post("/api/profiles/", Auth(ann.token), Record("dev-1", ann, "first"), Json);
  ASSERT_EQ(created->status, 200) << created->body;
  const auto createdJson = nlohmann::ordered_json::parse(created->body);
  EXPECT_FALSE(createdJson["id"].get<std::string>().empty());
  EXPECT_EQ(createdJson["note"], "first");
  EXPECT_EQ(Read(ann, ann.token)->body, created->body);
  EXPECT_EQ(Client().Post("/api/profiles/", Auth(ann.token), Record("dev-2", ann, "again"), Json)->status, 409);

  // Written with odd spacing and key order on purpose: it must come back byte for byte.
  const std::string changed = R"({ "inner_user_id":"dev-1", "id":")" + createdJson["id"].get<std::string>() +
                              R"(", "google_user_id":")" + ann.id + R"(", "note":"caf\u00e9 second" })";
  ASSERT_EQ(Client().Put("/api/profiles/dev-1", Auth(ann.token), changed, Json)->status, 200);
  EXPECT_EQ(Read(ann, ann.token)->body, changed);

  server.Stop();
  server.Start({"--content", content.Root().string(), "--db", (content.Outside() / "p.db").string()});
  const auto fresh = SignIn("google", "ann@example.com");
  EXPECT_EQ(Read(fresh, ann.token)->status, 401) << "keys are new at every start";
  EXPECT_EQ(Read(fresh, fresh.token)->body, changed);
}

TEST_F(ProfilesTest, RefusedRequestsChangeNothing) {
  const auto ann = SignIn("google", "ann@example.com");
  const auto bob = SignIn("google", "bob@example.com");
  const auto expired = SignIn("google", "ann@example.com", "&expires_in=-5");
  ASSERT_EQ(Client().Post("/api/profiles/", Auth(ann.token), Record("dev-1", ann, "kept"), Json)->status, 200);
  const auto before = Read(ann, ann.token)->body;

  std::string badSignature = ann.token;
  badSignature.back() = badSignature.back() == 'A' ? 'B' : 'A';
  const struct {
    const char* name;
    httplib::Headers headers;
    int status;
  } cases[] = {
      {"no app token", {{"Authorization", "Bearer " + ann.token}}, 401},
      {"no ID token", {{"Token", ORVESSA_TEST_API_TOKEN}}, 401},
      {"not bearer", {{"Token", ORVESSA_TEST_API_TOKEN}, {"Authorization", ann.token}}, 401},
      {"bad signature", Auth(badSignature), 401},
      {"expired", Auth(expired.token), 401},
      {"another user", Auth(bob.token), 403},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Client().Get("/api/profiles/" + ann.id + "/app", c.headers)->status, c.status);
    EXPECT_EQ(Client().Put("/api/profiles/dev-1", c.headers, Record("dev-1", ann, "changed"), Json)->status, c.status);
    EXPECT_EQ(Client().Post("/api/profiles/", c.headers, Record("dev-9", ann, "new"), Json)->status, c.status);
  }
  // Bob's own valid token can neither take Ann's profile over nor create one in her name.
  EXPECT_EQ(Client().Put("/api/profiles/dev-1", Auth(bob.token), Record("dev-1", bob, "mine"), Json)->status, 403);
  EXPECT_EQ(Client().Post("/api/profiles/", Auth(bob.token), Record("dev-9", ann, "hers"), Json)->status, 403);
  EXPECT_EQ(Client().Put("/api/profiles/dev-1", Auth(ann.token), Record("dev-1", bob, "given"), Json)->status, 403);
  EXPECT_EQ(Read(ann, ann.token)->body, before);
  EXPECT_EQ(Read(bob, bob.token)->status, 404);
}

}  // namespace
