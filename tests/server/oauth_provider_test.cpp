/*
 * Drives a running server over HTTP as a sign-in client would. The fixture starts the process,
 * AuthorizeForm builds the user's answer, Code posts it and cuts the one-time code out of the
 * redirect, and Exchange trades that code for tokens. Claims then reads the ID token locally,
 * while ProfileStatus asks the profile routes whether they accept it. Codes and refresh tokens are
 * spent by use, so the order of requests inside a test matters. Between tests nothing carries
 * over, since each gets a fixture with a server of its own.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>

#include <cctype>
#include <nlohmann/json.hpp>
#include <string>

#include "content_folder.h"
#include "identity_keys.h"
#include "support/server_process.h"

namespace {

using testsupport::ContentFolder;
using testsupport::ServerProcess;

const std::string FormType = "application/x-www-form-urlencoded";
const std::string GoogleClient = ORVESSA_TEST_GOOGLE_CLIENT_ID;
// RFC 7636, appendix B.
const std::string Verifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
// The S256 form of Verifier: the unpadded base64url text of its SHA-256 digest. The two are a
// pair, so changing one alone makes the exchanges that expect 200 fail.
const std::string Challenge = "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM";
// Nothing has to listen here, because the tests read the redirect without following it. The scheme
// and path matter: the same address with https, or without a path, is expected to be refused
// further down.
const std::string Redirect = "http://127.0.0.1:5000/callback";

// Percent-encodes every byte outside letters, digits and "-_.~", so a value can stand in a query
// or form without ending its field early. ':' (0x3A) becomes "%3A" and '/' (0x2F) becomes "%2F".
std::string Encoded(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // The unsigned type matters twice: std::isalnum must not be given a negative value, and c >> 4
  // has to stay between 0 and 15 to index the digits.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// The stand-in providers as a native application meets them: the authorization form, its
// redirect, the token endpoint with PKCE, refresh and revocation, and the keys the profile
// routes check every ID token with.
class OAuthProviderTest : public ::testing::Test {
 protected:
  void SetUp() override { server.Start({"--content", content.Root().string()}); }

  httplib::Client Client() { return httplib::Client(server.AppUrl()); }

  // Encodes the client id and redirect itself but appends the answer as it is, so callers pass a
  // plain word there. The state is fixed to "s1", which the redirect checks rely on.
  static std::string AuthorizeForm(const std::string& clientId, const std::string& redirect,
                                   const std::string& answer = "allow") {
    return "response_type=code&client_id=" + Encoded(clientId) + "&redirect_uri=" + Encoded(redirect) +
           "&state=s1&code_challenge=" + Challenge + "&code_challenge_method=S256&email=ann%40example.com&name=Ann" +
           "&answer=" + answer;
  }

  // The code the authorization form's redirect carries.
  std::string Code(const std::string& provider = "google", const std::string& clientId = GoogleClient) {
    // httplib does not follow redirects unless told to, so the 302 itself arrives here and its
    // Location can be read.
    const auto answer = Client().Post("/oauth/" + provider + "/authorize", AuthorizeForm(clientId, Redirect), FormType);
    // EXPECT rather than ASSERT, since the ASSERT macros return without a value and cannot be used
    // in a function that returns a string.
    EXPECT_EQ(answer->status, 302) << answer->body;
    const auto location = answer->get_header_value("Location");
    EXPECT_TRUE(location.starts_with(Redirect + "?code=")) << location;
    EXPECT_TRUE(location.ends_with("&state=s1")) << location;
    // Takes what lies between "code=" and "&state" and undoes its percent-encoding:
    // "?code=a%2Fb&state=s1" gives "a/b". The false keeps a '+' as it is instead of turning it
    // into a space. Exchange encodes the code again.
    return httplib::detail::decode_url(
        location.substr(location.find("code=") + 5, location.find("&state") - location.find("code=") - 5), false);
  }

  // The defaults make up a matching exchange for the code that Code() returns by default, so a
  // test can spoil one part and leave the rest right. The verifier goes in unencoded, which suits
  // values made of unreserved characters.
  httplib::Result Exchange(const std::string& code, const std::string& verifier = Verifier,
                           const std::string& redirect = Redirect, const std::string& provider = "google",
                           const std::string& clientId = GoogleClient) {
    return Client().Post("/oauth/" + provider + "/token",
                         "grant_type=authorization_code&code=" + Encoded(code) + "&redirect_uri=" + Encoded(redirect) +
                             "&client_id=" + Encoded(clientId) + "&code_verifier=" + verifier,
                         FormType);
  }

  // The status tells two outcomes apart: 404 means the token was accepted but its user has no
  // profile yet, 401 that the token itself was refused.
  int ProfileStatus(const std::string& subject, const std::string& idToken) {
    return Client().Get("/api/profiles/" + subject + "/app", {{"Authorization", "Bearer " + idToken}})->status;
  }

  // Reads the payload without checking the signature; whether the token is trusted is left to
  // ProfileStatus.
  static nlohmann::json Claims(const std::string& idToken) {
    // A signed token is header.payload.signature, so the payload lies between the first and the
    // last dot: in "h.p.s" these are at 1 and 3, which leaves one character from position 2.
    const auto first = idToken.find('.');
    std::string payload = idToken.substr(first + 1, idToken.rfind('.') - first - 1);
    // Tokens use the URL-safe base64 alphabet without padding, whereas EVP_DecodeBlock wants '+'
    // and '/' and a length that is a multiple of four.
    for (auto& c : payload) c = c == '-' ? '+' : c == '_' ? '/' : c;
    while (payload.size() % 4) payload += '=';
    std::string bytes(payload.size(), '\0');
    const int length =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                        reinterpret_cast<const unsigned char*>(payload.data()), static_cast<int>(payload.size()));
    // The length counts three bytes for every four characters, padding included: the 12 characters
    // "eyJhIjoxfQ==" give 9 bytes, the 7 of {"a":1} and two zeros that are dropped next.
    bytes.resize(static_cast<std::size_t>(length));
    // Padding decodes to zero bytes at the end.
    while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
    return nlohmann::json::parse(bytes);
  }

  // Members are destroyed in reverse order, so the server object goes before the folder its
  // process was started on.
  ContentFolder content;
  ServerProcess server;
};

TEST_F(OAuthProviderTest, ACodeWithItsVerifierGivesAnIdTokenTheProfileRoutesTrustAndARefreshToken) {
  const auto page = Client().Get("/oauth/google/authorize?response_type=code&client_id=" + Encoded(GoogleClient) +
                                 "&redirect_uri=" + Encoded(Redirect) + "&state=s%22%3C1&code_challenge=" + Challenge +
                                 "&code_challenge_method=S256");
  ASSERT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("name=\"email\""), std::string::npos);
  // The state was sent as s%22%3C1, which is s"<1. Unescaped, its quote would end the value
  // attribute of the form field.
  EXPECT_NE(page->body.find("value=\"s&quot;&lt;1\""), std::string::npos) << "the state is escaped in the form";

  const auto answer = Exchange(Code());
  ASSERT_EQ(answer->status, 200) << answer->body;
  const auto tokens = nlohmann::json::parse(answer->body);
  const std::string idToken = tokens["id_token"];
  const auto claims = Claims(idToken);
  EXPECT_EQ(claims["aud"], GoogleClient) << "Google's audience is the web client id";
  EXPECT_EQ(claims["email"], "ann@example.com");
  EXPECT_EQ(ProfileStatus(claims["sub"], idToken), 404) << "trusted: no profile yet";

  const auto jwks = nlohmann::json::parse(Client().Get("/oauth/google/jwks")->body);
  EXPECT_EQ(jwks["keys"][0]["kty"], "RSA");

  const auto refresh = [](const std::string& token) {
    return "grant_type=refresh_token&client_id=" + Encoded(GoogleClient) + "&refresh_token=" + Encoded(token);
  };
  const auto renewed = Client().Post("/oauth/google/token", refresh(tokens["refresh_token"]), FormType);
  ASSERT_EQ(renewed->status, 200);
  const auto renewal = nlohmann::json::parse(renewed->body);
  EXPECT_EQ(Claims(renewal["id_token"])["sub"], claims["sub"]);
  // Google's renewal rotates the refresh token: the new one works, the old one is spent.
  ASSERT_TRUE(renewal.contains("refresh_token"));
  const std::string rotated = renewal["refresh_token"];
  EXPECT_NE(rotated, tokens["refresh_token"]);
  // Replaying the old token comes before using the new one on purpose: the next renewal shows that
  // the replay did not cost the rotated token its validity.
  EXPECT_EQ(Client().Post("/oauth/google/token", refresh(tokens["refresh_token"]), FormType)->status, 400) << "retired";
  const auto again = Client().Post("/oauth/google/token", refresh(rotated), FormType);
  ASSERT_EQ(again->status, 200);
  const std::string latest = nlohmann::json::parse(again->body)["refresh_token"];

  // Revokes the newest token, the one still able to renew; an older one would be refused below
  // whether or not revocation worked.
  EXPECT_EQ(Client().Post("/oauth/google/revoke", "token=" + Encoded(latest), FormType)->status, 200);
  EXPECT_EQ(Client().Post("/oauth/google/token", refresh(latest), FormType)->status, 400) << "revoked";
}

TEST_F(OAuthProviderTest, AppleKeepsOneRefreshTokenAcrossRenewals) {
  const auto code = Code("apple", server::IdentityKeys::Audience);
  const auto first = Exchange(code, Verifier, Redirect, "apple", server::IdentityKeys::Audience);
  ASSERT_EQ(first->status, 200) << first->body;
  const std::string token = nlohmann::json::parse(first->body)["refresh_token"];
  const std::string form = "grant_type=refresh_token&client_id=" + Encoded(server::IdentityKeys::Audience) +
                           "&refresh_token=" + Encoded(token);
  // Two rounds with the same form: the second succeeds only if the first did not spend the token.
  for (int renewal = 0; renewal < 2; ++renewal) {
    const auto answer = Client().Post("/oauth/apple/token", form, FormType);
    ASSERT_EQ(answer->status, 200) << renewal;
    EXPECT_FALSE(nlohmann::json::parse(answer->body).contains("refresh_token")) << renewal;
  }
}

TEST_F(OAuthProviderTest, ACodeIsSpentOnceAndOnlyWithItsOwnVerifierRedirectAndClient) {
  const auto code = Code();
  // This verifier has 47 characters, inside the 43 to 128 that PKCE allows, so its length gives no
  // reason to refuse it and the mismatch with the challenge is what counts.
  EXPECT_EQ(Exchange(code, "wrong-verifier-wrong-verifier-wrong-verifier-00")->status, 400);
  EXPECT_EQ(Exchange(code)->status, 400) << "spent by the failed try";
  // A failed exchange spends its code, so each refusal below starts from a new one; with a reused
  // code the 400 would prove nothing about the redirect or provider.
  const auto other = Code();
  EXPECT_EQ(Exchange(other, Verifier, "http://127.0.0.1:5001/callback")->status, 400) << "another redirect";
  EXPECT_EQ(Exchange(Code(), Verifier, Redirect, "apple", server::IdentityKeys::Audience)->status, 400)
      << "another provider";
  const auto good = Code();
  EXPECT_EQ(Exchange(good)->status, 200);
  EXPECT_EQ(Exchange(good)->status, 400) << "used already";
}

TEST_F(OAuthProviderTest, TheAuthorizationPageSendsNoAnswerToAnAddressThatIsNotTheApplications) {
  for (const std::string redirect : {"http://example.com/callback", "http://127.0.0.1.example.com/x",
                                     "https://127.0.0.1:5000/callback", "http://127.0.0.1:5000"}) {
    const auto answer = Client().Post("/oauth/google/authorize", AuthorizeForm(GoogleClient, redirect), FormType);
    EXPECT_EQ(answer->status, 400) << redirect;
    EXPECT_FALSE(answer->has_header("Location")) << redirect;
  }
  EXPECT_EQ(Client().Post("/oauth/google/authorize", AuthorizeForm("someone-else", Redirect), FormType)->status, 400);
  EXPECT_EQ(Client().Post("/oauth/apple/authorize", AuthorizeForm(GoogleClient, Redirect), FormType)->status, 400)
      << "Apple does not know Google's client";

  // With a known client and redirect, a refusal by the user or a provider failure does travel back
  // to the application, as an error next to its state.
  for (const auto& [answer, error] : {std::pair{"cancel", "access_denied"}, std::pair{"fail", "server_error"}}) {
    const auto result =
        Client().Post("/oauth/apple/authorize", AuthorizeForm("orvessa-app", Redirect, answer), FormType);
    EXPECT_EQ(result->status, 302);
    EXPECT_EQ(result->get_header_value("Location"), Redirect + "?error=" + error + "&state=s1");
  }
}

TEST_F(OAuthProviderTest, TheProfileRoutesRefuseATokenSignedWrongOrMeantForAnother) {
  const auto mint = [this](const std::string& extra) {
    const auto result =
        Client().Post("/dev/identity/token", "provider=google&email=ann%40example.com" + extra, FormType);
    EXPECT_EQ(result->status, 200);
    return nlohmann::json::parse(result->body);
  };
  const auto good = mint("");
  const std::string subject = good["id"];
  std::string badSignature = good["id_token"];
  // Swaps the third character after the last dot for a different one, 'A' becoming 'B' and
  // anything else 'A'. Header and payload stay intact, so the signature alone is wrong.
  badSignature[badSignature.rfind('.') + 3] = badSignature[badSignature.rfind('.') + 3] == 'A' ? 'B' : 'A';
  struct Case {
    const char* name;
    std::string token;
    int status;
  };
  // The first case is the control. The others use the same user and change one property each, so
  // their 401 comes from that property and not from a subject that fails to match the path.
  const Case cases[] = {
      {"as signed", good["id_token"], 404},
      {"bad signature", badSignature, 401},
      {"another audience", mint("&audience=orvessa-app")["id_token"], 401},
      {"another issuer", mint("&issuer=https%3A%2F%2Fappleid.apple.orvessa.invalid")["id_token"], 401},
      {"expired", mint("&expires_in=-5")["id_token"], 401},
  };
  for (const auto& c : cases) EXPECT_EQ(ProfileStatus(subject, c.token), c.status) << c.name;
}

}  // namespace
