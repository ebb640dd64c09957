/*
 * Signs a user in through the system browser and turns the browser's answer into a verified user
 * with a refresh token. Run holds the whole sequence as one coroutine: open the listener, send the
 * browser off, wait on a task source, check the answer, then fetch tokens and keys together.
 * Update and Cancel wake that wait from outside, and the three share one Flow, whose flags tell
 * Run why it woke. Refresh and Revoke need no browser or Flow and report failure by throwing,
 * where Run turns exceptions into a failed or cancelled result.
 */
#include "platform/oauth_sign_in.h"

#include <cctype>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/error.h"
#include "platform/loopback_redirect.h"
#include "platform/oauth_tokens.h"
#include "platform/system_browser.h"

namespace platform {
namespace {

constexpr double RequestSeconds = 15;

using Fields = std::vector<std::pair<std::string, std::string>>;

// Percent-encodes byte by byte, so a space (0x20) becomes "%20" and a two-byte UTF-8 character
// becomes two escapes. The loop variable must stay unsigned: with a negative char, c >> 4 would
// index before the start of hex.
std::string UrlEncode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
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

// A missing field and one that is not a string both come back empty, so callers need just one test
// for "not there".
std::string TextOf(const engine::Json& object, const char* name) {
  const auto found = object.find(name);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The provider's JSON answer; throws engine::Error with its "error" when it refused.
engine::Task<engine::Json> Exchange(std::shared_ptr<engine::HttpRequest> request,
                                    std::shared_ptr<engine::HttpRequest>* inFlight) {
  // The deadline in Flow covers the wait for the browser; from here on this time-out is what
  // bounds the wait.
  request->SetTimeout(RequestSeconds);
  // Published before Send and withdrawn after completion, so Cancel finds a request to abort
  // exactly while one is under way.
  if (inFlight) *inFlight = request;
  engine::HttpClient::Instance().Send(request);
  co_await engine::AwaitCompletion(request->Done());
  if (inFlight) inFlight->reset();
  // With exceptions off, text that is not JSON gives a discarded value, which is not an object.
  // Parsing comes before the outcome test because a refusal may carry its reason in the body.
  auto body = engine::Json::parse(request->Body(), nullptr, false);
  if (request->Outcome() != engine::HttpOutcome::Success) {
    const std::string error = body.is_object() ? TextOf(body, "error") : std::string();
    throw engine::Error("The sign-in provider at " + request->Url() + " answered " +
                        (error.empty() ? request->ErrorText() : error));
  }
  if (!body.is_object()) throw engine::Error("The sign-in provider at " + request->Url() + " sent no JSON object");
  co_return body;
}

// The user a token answer names, once its ID token verifies against the provider's keys.
FederatedUser VerifiedUser(const OAuthProvider& provider, const engine::Json& answer, const engine::Json& jwks) {
  const std::string idToken = TextOf(answer, "id_token");
  if (idToken.empty()) throw engine::Error("The sign-in provider sent no ID token");
  const auto claims = OAuthTokens::Verify(idToken, jwks, provider.issuer, provider.clientId, OAuthTokens::Now());
  return FederatedUser{TextOf(claims, "sub"), TextOf(claims, "name"), TextOf(claims, "email"), idToken,
                       TextOf(answer, "refresh_token")};
}

// The transfers just made set out now rather than at the next frame's poll, so their round trip
// runs beside the rest of this frame (at start, beside the start's own work): a loopback or nearby
// server's connection is made within the millisecond this waits at most, and the requests go with it.
void SendNow() { engine::HttpClient::Instance().Poll(1); }

// The provider's keys, asked for beside the token request so that neither waits for the other.
engine::Task<engine::Json> Keys(const OAuthProvider& provider) {
  // The null slot means Cancel does not abort this request. Run therefore looks at the cancelled
  // flag again once the keys are in.
  co_return co_await Exchange(engine::HttpRequest::Get(provider.jwksUri), nullptr);
}

}  // namespace

// State shared between the OAuthSignIn object and its coroutine. Run holds its own shared_ptr, so
// the Flow, and the inFlight slot that Exchange writes through, outlive the object if it is
// destroyed in the middle of a sign-in.
struct OAuthSignIn::Flow {
  OAuthProvider provider;
  LoopbackRedirect listener;
  std::string state;
  std::string verifier;
  // Completed by whichever comes first: the browser's answer, the deadline or Cancel. The last two
  // complete it with an empty map and set their flag beforehand.
  engine::TaskSource<std::map<std::string, std::string>> redirect;
  std::shared_ptr<engine::HttpRequest> inFlight;
  double deadline = 0;
  bool started = false;
  bool cancelled = false;
  bool timedOut = false;
};

OAuthSignIn::OAuthSignIn(OAuthProvider provider) : flow_(std::make_shared<Flow>()) {
  flow_->provider = std::move(provider);
}

OAuthSignIn::~OAuthSignIn() { Cancel(); }

engine::Task<SignInResult> OAuthSignIn::Start(double now) {
  flow_->deadline = now + TimeoutSeconds;
  return Run(flow_);
}

std::string OAuthSignIn::RedirectUri() const {
  return flow_->listener.IsOpen() ? flow_->listener.RedirectUri() : std::string();
}

void OAuthSignIn::Update(double now) {
  // Once the redirect is settled there is nothing left to poll for, and a deadline passing during
  // the token exchange no longer counts.
  if (!flow_->started || flow_->redirect.IsDone()) return;
  // The deadline is tested before the listener: started at 10, the sign-in times out at 310, even
  // if an answer arrives for that same frame.
  if (now >= flow_->deadline) {
    flow_->timedOut = true;
    flow_->redirect.SetResult({});
    return;
  }
  if (auto query = flow_->listener.Poll()) flow_->redirect.SetResult(std::move(*query));
}

void OAuthSignIn::Cancel() {
  if (!flow_->started || flow_->cancelled) return;
  // The flag must be set before the wait ends or the request aborts, since Run may resume from
  // either and reads it to tell a cancellation from a failure.
  flow_->cancelled = true;
  flow_->redirect.SetResult({});
  if (flow_->inFlight) flow_->inFlight->Abort();
  flow_->listener.Close();
}

engine::Task<SignInResult> OAuthSignIn::Run(std::shared_ptr<Flow> flow) {
  using Outcome = SignInResult::Outcome;
  const auto failed = [](std::string error) { return SignInResult{Outcome::Failed, {}, std::move(error)}; };
  if (flow->started) co_return failed("A sign-in runs only once");
  flow->started = true;
  try {
    flow->listener.Open();
    // 16 bytes give 22 characters of state; the 32 bytes of the verifier give 43, the shortest
    // length PKCE accepts.
    flow->state = OAuthTokens::RandomText(16);
    flow->verifier = OAuthTokens::RandomText(32);
  } catch (const std::exception& e) {
    co_return failed(e.what());
  }
  const auto& provider = flow->provider;
  // The first field brings its own "?", so the endpoint must come without a query. The challenge
  // goes in unescaped because base64url has no characters that need it.
  const std::string url =
      provider.authorizationEndpoint + "?response_type=code&client_id=" + UrlEncode(provider.clientId) +
      "&redirect_uri=" + UrlEncode(flow->listener.RedirectUri()) + "&scope=" + UrlEncode("openid email profile") +
      "&state=" + UrlEncode(flow->state) + "&code_challenge=" + OAuthTokens::CodeChallenge(flow->verifier) +
      "&code_challenge_method=S256" + provider.extraParameters;
  if (!SystemBrowser::Open(url)) {
    flow->listener.Close();
    co_return failed("The system browser cannot open the sign-in page");
  }
  auto query = co_await flow->redirect.GetTask();
  // Read before Close, because the token request has to repeat the same redirect address that the
  // browser was sent with.
  const std::string redirectUri = flow->listener.RedirectUri();
  flow->listener.Close();
  // Both flags are looked at before the query, which is empty in these cases and would otherwise
  // be reported as a state mismatch.
  if (flow->cancelled) co_return SignInResult{Outcome::Cancelled, {}, "The sign-in was cancelled"};
  if (flow->timedOut) co_return failed("The sign-in timed out waiting for the browser");
  // An answer without our state is not the answer to our request, whatever it says.
  if (query["state"] != flow->state) co_return failed("The sign-in answer's state does not match");
  // Looking up a missing name in the map inserts an empty string, so an absent field and an empty
  // one are treated alike.
  if (query["error"] == "access_denied")
    co_return SignInResult{Outcome::Cancelled, {}, "The user cancelled the sign-in"};
  if (!query["error"].empty()) co_return failed("The sign-in provider refused: " + query["error"]);
  if (query["code"].empty()) co_return failed("The sign-in answer carries no code");
  try {
    const Fields form = {{"grant_type", "authorization_code"},
                         {"code", query["code"]},
                         {"redirect_uri", redirectUri},
                         {"client_id", provider.clientId},
                         {"code_verifier", flow->verifier}};
    // Both tasks are created before either is awaited, and SendNow follows them so that the two
    // requests leave together. Awaiting one first would put the round trips end to end.
    auto keys = Keys(provider);
    auto exchange = Exchange(engine::HttpRequest::PostForm(provider.tokenEndpoint, form), &flow->inFlight);
    SendNow();
    const auto answer = co_await exchange;
    auto user = VerifiedUser(provider, answer, co_await keys);
    // A cancellation can arrive after the token answer, while the keys are still awaited, and then
    // nothing throws.
    if (flow->cancelled) co_return SignInResult{Outcome::Cancelled, {}, "The sign-in was cancelled"};
    if (user.refreshToken.empty()) co_return failed("The sign-in provider sent no refresh token");
    co_return SignInResult{Outcome::SignedIn, std::move(user), {}};
  } catch (const std::exception& e) {
    // An aborted request surfaces here as an exception from Exchange; the flag turns it back into
    // a cancellation.
    if (flow->cancelled) co_return SignInResult{Outcome::Cancelled, {}, "The sign-in was cancelled"};
    co_return failed(e.what());
  }
}

// The parameters are taken by value so that the coroutine owns them across its waits; Keys is
// handed a reference to this copy of the provider.
engine::Task<FederatedUser> OAuthSignIn::Refresh(OAuthProvider provider, std::string refreshToken) {
  const Fields form = {
      {"grant_type", "refresh_token"}, {"refresh_token", refreshToken}, {"client_id", provider.clientId}};
  auto keys = Keys(provider);
  auto exchange = Exchange(engine::HttpRequest::PostForm(provider.tokenEndpoint, form), nullptr);
  SendNow();
  const auto answer = co_await exchange;
  auto user = VerifiedUser(provider, answer, co_await keys);
  // Providers that do not rotate the refresh token send none back: the one kept goes on.
  if (user.refreshToken.empty()) user.refreshToken = std::move(refreshToken);
  co_return user;
}

// Sends its request directly instead of through Exchange, which would throw on a successful answer
// without a JSON object.
engine::Task<> OAuthSignIn::Revoke(OAuthProvider provider, std::string refreshToken) {
  const Fields form = {{"token", refreshToken}, {"client_id", provider.clientId}};
  auto request = engine::HttpRequest::PostForm(provider.revocationEndpoint, form);
  request->SetTimeout(RequestSeconds);
  engine::HttpClient::Instance().Send(request);
  co_await engine::AwaitCompletion(request->Done());
  // The answer to a revocation has no body to read: its status says it all.
  if (request->Outcome() != engine::HttpOutcome::Success) {
    throw engine::Error("The sign-in provider at " + request->Url() + " did not revoke: " + request->ErrorText());
  }
}

}  // namespace platform
