/*
 * Exercises the profile routes of a running server together with the database file behind them.
 * SignIn obtains an identity and its token, Auth turns a token into request headers, Record and
 * Slots write the JSON bodies, and Read fetches a profile back for comparison. Many tests follow
 * one pattern: store a profile, keep its exact body, send requests that must fail, then read again
 * and compare. The server can be stopped and started within a test, and the database name given to
 * Start decides whether earlier profiles are still there.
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

const std::string ProfileForm = "application/x-www-form-urlencoded";
const std::string Json = "application/json";

// A signed-in user. The id stays the same for one provider and email even after a restart, while
// the token is accepted only by the server run that issued it.
struct Identity {
  std::string id;
  std::string token;
};

class ProfilesTest : public ::testing::Test {
 protected:
  void SetUp() override { Start("p.db"); }

  httplib::Client Client() { return httplib::Client(server.AppUrl()); }

  // Pastes its arguments into the form unencoded, so a caller must encode special characters
  // itself. The extra part has to begin with '&', as in "&expires_in=-5".
  Identity SignIn(const std::string& provider, const std::string& email, const std::string& extra = "") {
    const auto result = Client().Post("/dev/identity/token",
                                      "provider=" + provider + "&email=" + email + "&name=Ann" + extra, ProfileForm);
    EXPECT_EQ(result->status, 200);
    const auto body = nlohmann::json::parse(result->body);
    return {body["id"], body["id_token"]};
  }

  // The writes need both headers: the app token says which application calls, the bearer token
  // which user.
  static httplib::Headers Auth(const std::string& idToken) {
    return {{"Token", ORVESSA_TEST_API_TOKEN}, {"Authorization", "Bearer " + idToken}};
  }

  // Builds a record for a Google user. The values are pasted into the JSON without escaping, so
  // they must not contain quotes or backslashes.
  static std::string Record(const std::string& inner, const Identity& who, const std::string& note) {
    return R"({"id":"","inner_user_id":")" + inner + R"(","google_user_id":")" + who.id +
           R"(","apple_user_id":"","name":"Ann","note":")" + note + R"("})";
  }

  // Lets a test fill both provider slots freely, including with ids that do not belong to the
  // caller. The parameters run google, then apple, the reverse of their order in the JSON.
  static std::string Slots(const std::string& inner, const std::string& google, const std::string& apple,
                           const std::string& note) {
    return R"({"inner_user_id":")" + inner + R"(","apple_user_id":")" + apple + R"(","google_user_id":")" + google +
           R"(","note":")" + note + R"("})";
  }

  // The database lies in the fixture's folder outside the content root and is not tied to one
  // server run, so stopping and calling this again with the same name brings the profiles back.
  void Start(const std::string& dbName) {
    server.Start({"--content", content.Root().string(), "--db", (content.Outside() / dbName).string()});
  }

  // The lookup carries the ID token alone.
  httplib::Result Read(const Identity& who, const std::string& token) {
    // The id in the path and the token are separate arguments, so a test can ask for one user's
    // profile with a token from elsewhere.
    return Client().Get("/api/profiles/" + who.id + "/app", {{"Authorization", "Bearer " + token}});
  }

  ContentFolder content;
  ServerProcess server;
};

TEST_F(ProfilesTest, IdsAreStablePerProviderAndEmail) {
  const auto first = SignIn("google", "ann@example.com");
  EXPECT_EQ(SignIn("google", "ann@example.com").id, first.id);
  EXPECT_NE(SignIn("apple", "ann@example.com").id, first.id);
  EXPECT_NE(SignIn("google", "bob@example.com").id, first.id);
  EXPECT_EQ(Client().Post("/dev/identity/token", "provider=facebook&email=a@b.c", ProfileForm)->status, 400);
}

TEST_F(ProfilesTest, ATokenFormThatIsNotUtf8IsRefused) {
  // Three ways to break UTF-8: a continuation byte with nothing before it (A0), a byte that UTF-8
  // does not use (FF), and a lead byte whose continuation is missing (C3).
  for (const char* form : {"provider=google&email=a%A0b.c", "provider=apple&email=a@b.c&name=%FF",
                           "provider=google&email=a@b.c&name=%C3"}) {
    const auto result = Client().Post("/dev/identity/token", form, ProfileForm);
    EXPECT_EQ(result->status, 400) << form;
    EXPECT_EQ(result->body, "email and name must be UTF-8 text") << form;
  }
  // The counterpart: a two-byte character in the email and a three-byte one in the name are both
  // well formed and accepted.
  EXPECT_EQ(
      Client().Post("/dev/identity/token", "provider=google&email=%C3%A9@b.c&name=%E2%82%AC", ProfileForm)->status,
      200);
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
  // The inner id is new, so the conflict comes from the user, who already has a profile.
  EXPECT_EQ(Client().Post("/api/profiles/", Auth(ann.token), Record("dev-2", ann, "again"), Json)->status, 409);

  // Written with odd spacing and key order on purpose: it must come back byte for byte.
  const std::string changed = R"({ "inner_user_id":"dev-1", "id":")" + createdJson["id"].get<std::string>() +
                              R"(", "google_user_id":")" + ann.id + R"(", "note":"caf\u00e9 second" })";
  ASSERT_EQ(Client().Put("/api/profiles/dev-1", Auth(ann.token), changed, Json)->status, 200);
  EXPECT_EQ(Read(ann, ann.token)->body, changed);

  server.Stop();
  Start("p.db");
  // The new sign-in yields the same id with a token signed by the new keys. The old token then
  // fails on its signature, and the new one finds the stored profile.
  const auto fresh = SignIn("google", "ann@example.com");
  EXPECT_EQ(Read(fresh, ann.token)->status, 401) << "keys are new at every start";
  EXPECT_EQ(Read(fresh, fresh.token)->body, changed);
}

TEST_F(ProfilesTest, RefusedRequestsChangeNothing) {
  const auto ann = SignIn("google", "ann@example.com");
  const auto bob = SignIn("google", "bob@example.com");
  // Same provider and email as Ann, hence the same id: nothing but the lifetime separates this
  // token from her valid one.
  const auto expired = SignIn("google", "ann@example.com", "&expires_in=-5");
  ASSERT_EQ(Client().Post("/api/profiles/", Auth(ann.token), Record("dev-1", ann, "kept"), Json)->status, 200);
  const auto before = Read(ann, ann.token)->body;

  std::string badSignature = ann.token;
  badSignature.back() = badSignature.back() == 'A' ? 'B' : 'A';
  // Reads and writes have separate expected statuses because they ask for different headers. A 401
  // means the caller is not established, a 403 that a known user reaches for someone else's
  // profile.
  const struct {
    const char* name;
    httplib::Headers headers;
    int readStatus;
    int writeStatus;
  } cases[] = {
      // The lookup takes no app token; the writes do.
      {"no app token", {{"Authorization", "Bearer " + ann.token}}, 200, 401},
      {"no ID token", {{"Token", ORVESSA_TEST_API_TOKEN}}, 401, 401},
      {"not bearer", {{"Token", ORVESSA_TEST_API_TOKEN}, {"Authorization", ann.token}}, 401, 401},
      {"bad signature", Auth(badSignature), 401, 401},
      {"expired", Auth(expired.token), 401, 401},
      {"another user", Auth(bob.token), 403, 403},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Client().Get("/api/profiles/" + ann.id + "/app", c.headers)->status, c.readStatus);
    EXPECT_EQ(Client().Put("/api/profiles/dev-1", c.headers, Record("dev-1", ann, "changed"), Json)->status,
              c.writeStatus);
    // The inner id dev-9 is unused, so a refusal here cannot be put down to that id being taken.
    EXPECT_EQ(Client().Post("/api/profiles/", c.headers, Record("dev-9", ann, "new"), Json)->status, c.writeStatus);
  }
  // Bob's own valid token can neither take Ann's profile over nor create one in her name; he
  // has no profile of his own to change.
  EXPECT_EQ(Client().Put("/api/profiles/dev-1", Auth(bob.token), Record("dev-1", bob, "mine"), Json)->status, 404);
  EXPECT_EQ(Client().Post("/api/profiles/", Auth(bob.token), Record("dev-9", ann, "hers"), Json)->status, 403);
  // The owner cannot give her profile away either: the record has to name the user of the token.
  EXPECT_EQ(Client().Put("/api/profiles/dev-1", Auth(ann.token), Record("dev-1", bob, "given"), Json)->status, 403);
  // Comparing the whole body shows that none of the refused writes left a trace, not even a
  // partial one.
  EXPECT_EQ(Read(ann, ann.token)->body, before);
  EXPECT_EQ(Read(bob, bob.token)->status, 404);
}

// Mallory names Vic in a slot of her record, as a registration and as a change of her own profile:
// each is refused, and Vic's lookup, registration and changes reach his own row only.
TEST_F(ProfilesTest, NamingAnotherUserInARecordIsRefusedAndChangesNothing) {
  const auto mallory = SignIn("google", "mallory@example.com");
  const auto vic = SignIn("apple", "vic@example.com");
  const auto vicGoogle = SignIn("google", "vic@example.com");
  const struct {
    const char* name;
    std::string google;
    std::string apple;
  } attacks[] = {
      {"her own id and his in the other slot", mallory.id, vic.id},
      {"only his, in the other provider's slot", "", vic.id},
      {"his, in her provider's slot", vicGoogle.id, ""},
  };
  // Mallory has no profile yet, so these refusals are about the ids she names and not about a
  // second registration.
  for (const auto& a : attacks) {
    SCOPED_TRACE(a.name);
    EXPECT_EQ(
        Client().Post("/api/profiles/", Auth(mallory.token), Slots("dev-m", a.google, a.apple, "taken"), Json)->status,
        403);
  }
  // The same inner id is accepted once the record names her alone, which also shows that the
  // refused attempts did not use it up.
  ASSERT_EQ(Client().Post("/api/profiles/", Auth(mallory.token), Slots("dev-m", mallory.id, "", "hers"), Json)->status,
            200);
  const auto hers = Read(mallory, mallory.token)->body;
  EXPECT_EQ(Read(vic, vic.token)->status, 404);
  EXPECT_EQ(Read(vicGoogle, vicGoogle.token)->status, 404);

  ASSERT_EQ(Client().Post("/api/profiles/", Auth(vic.token), Slots("dev-v", "", vic.id, "his"), Json)->status, 200)
      << "his registration is not taken";
  ASSERT_EQ(
      Client().Put("/api/profiles/dev-v", Auth(vic.token), Slots("dev-v", "", vic.id, "his, later"), Json)->status,
      200);
  const auto his = Read(vic, vic.token)->body;
  EXPECT_NE(his.find("his, later"), std::string::npos) << his;
  // The same three records again, now as changes, when both users have rows that could be damaged.
  for (const auto& a : attacks) {
    SCOPED_TRACE(a.name);
    EXPECT_EQ(Client()
                  .Put("/api/profiles/dev-m", Auth(mallory.token), Slots("dev-m", a.google, a.apple, "taken"), Json)
                  ->status,
              403);
    // His address, with her token, reaches neither his row nor hers.
    EXPECT_EQ(
        Client().Put("/api/profiles/dev-v", Auth(mallory.token), Slots("dev-v", mallory.id, "", "taken"), Json)->status,
        403);
  }
  EXPECT_EQ(Read(mallory, mallory.token)->body, hers);
  EXPECT_EQ(Read(vic, vic.token)->body, his);
  EXPECT_EQ(Read(vicGoogle, vicGoogle.token)->status, 404);
}

// A second account signing in on one device registers with the same device-derived inner_user_id.
TEST_F(ProfilesTest, AccountsOfOneDeviceEachHaveTheirOwnProfile) {
  const auto ann = SignIn("google", "ann@example.com");
  const auto bob = SignIn("apple", "bob@example.com");
  const auto cat = SignIn("google", "cat@example.com");
  ASSERT_EQ(Client().Post("/api/profiles/", Auth(ann.token), Slots("dev-1", ann.id, "", "ann"), Json)->status, 200);
  ASSERT_EQ(Client().Post("/api/profiles/", Auth(bob.token), Slots("dev-1", "", bob.id, "bob"), Json)->status, 200);
  ASSERT_EQ(Client().Post("/api/profiles/", Auth(cat.token), Slots("dev-1", cat.id, "", "cat"), Json)->status, 200);
  // Three rows share the address dev-1 by now, so the path cannot say which one is meant; the
  // token does. The loop below confirms that Bob's row alone took the new note.
  ASSERT_EQ(Client().Put("/api/profiles/dev-1", Auth(bob.token), Slots("dev-1", "", bob.id, "bob 2"), Json)->status,
            200);
  // The quotes belong to the search text, so a note has to match as a whole JSON value and not as
  // part of a longer one.
  const std::pair<const Identity*, const char*> expected[] = {
      {&ann, "\"ann\""}, {&bob, "\"bob 2\""}, {&cat, "\"cat\""}};
  for (const auto& [who, note] : expected) {
    const auto body = Read(*who, who->token)->body;
    EXPECT_NE(body.find(note), std::string::npos) << body;
  }
}

// Profiles of a file from an earlier run, keyed by inner_user_id, are found by their users.
TEST_F(ProfilesTest, ProfilesOfAnEarlierFileStayWithTheirUsers) {
  // The ids must be known before the file is written, so a first server run issues them. They stay
  // valid for the second run, unlike the tokens.
  const auto ann = SignIn("google", "ann@example.com");
  const auto bob = SignIn("apple", "bob@example.com");
  server.Stop();
  const auto file = (content.Outside() / "earlier.db").string();
  {
    // The block ends this object's life before the server starts on the same file.
    server::Database earlier(file);
    // Here inner_user_id is UNIQUE, so this layout as it stands could not hold several accounts of
    // one device.
    earlier.Execute(
        "CREATE TABLE profile (id INTEGER PRIMARY KEY AUTOINCREMENT, inner_user_id TEXT NOT NULL "
        "UNIQUE, google_user_id TEXT NOT NULL, apple_user_id TEXT NOT NULL, record TEXT NOT NULL)");
    earlier.Execute(
        "INSERT INTO profile (inner_user_id, google_user_id, apple_user_id, record) VALUES "
        "('dev-a', ?1, '', '{\"note\":\"ann\"}'), ('dev-b', '', ?2, '{\"note\":\"bob\"}')",
        {ann.id, bob.id});
  }
  Start("earlier.db");
  const auto annAgain = SignIn("google", "ann@example.com");
  const auto bobAgain = SignIn("apple", "bob@example.com");
  EXPECT_EQ(Read(annAgain, annAgain.token)->body, R"({"note":"ann"})");
  EXPECT_EQ(Read(bobAgain, bobAgain.token)->body, R"({"note":"bob"})");
  // A profile taken over from the file counts as a registration, so Ann cannot register a second
  // time.
  EXPECT_EQ(Client().Post("/api/profiles/", Auth(annAgain.token), Slots("dev-a", ann.id, "", "x"), Json)->status, 409);
}

TEST_F(ProfilesTest, TokenLifetimesAreBounded) {
  // The first two values are the limits of a signed 64-bit integer and the third does not fit into
  // one. 316224000 passes and 316224001 does not, so the upper bound is inclusive. "12s" must be
  // refused whole, not read as 12.
  const struct {
    const char* expiresIn;
    int status;
  } cases[] = {
      {"9223372036854775807", 400},
      {"-9223372036854775808", 400},
      {"99999999999999999999", 400},
      {"316224001", 400},
      {"12s", 400},
      {"316224000", 200},
  };
  for (const auto& c : cases) {
    const auto result = Client().Post(
        "/dev/identity/token", std::string("provider=google&email=a@b.c&expires_in=") + c.expiresIn, ProfileForm);
    EXPECT_EQ(result->status, c.status) << c.expiresIn;
  }
  // Getting a token at the bound is not enough: the profile route must also accept it, which an
  // expiry time that overflowed would prevent.
  const auto longLived = SignIn("google", "ann@example.com", "&expires_in=316224000");
  EXPECT_EQ(Read(longLived, longLived.token)->status, 404) << "valid: no profile yet";
}

}  // namespace
