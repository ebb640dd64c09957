/*
 * Keeps the signed-in user's token in memory and connects the saving of the user record to it.
 * Keep and ExpectRenewal install a ProfileServer whose Put asks Authorization for the header value
 * before sending. Authorization runs the renewal hook first and reads the token afterwards, so a
 * token stored by the hook is the one used.
 */
#include "app/net/id_token_holder.h"

#include <utility>

#include "app/net/api_requests.h"
#include "app/net/requester.h"
#include "app/state/profile_server.h"
#include "engine/core/error.h"

namespace app {
namespace {

std::string& Kept() {
  static std::string token;
  return token;
}

bool& RenewalExpected() {
  static bool expected = false;
  return expected;
}

// The user record's server copies travel as profile requests under the kept token.
class ProfileRequests final : public ProfileServer {
 public:
  bool HasToken() const override { return IdTokenHolder::HasToken(); }

  std::string ProfileUrl(const std::string& profilesBase, const std::string& innerUserId) const override {
    // Nothing is inserted between base and id, so a given base must end in a slash, as
    // profilesUrl() does.
    const std::string base = profilesBase.empty() ? ApiRequests::profilesUrl() : profilesBase;
    return base + ApiRequests::PathSegment(innerUserId);
  }

  engine::Task<std::string> Put(std::string url, std::string json) override {
    std::string authorization = co_await IdTokenHolder::Authorization();
    // HasToken is also true while a renewal is merely expected, so the token can still be missing
    // here after Authorization has run.
    if (authorization.empty()) throw engine::Error("No ID token for the profile request to " + url);
    RequestHeaders headers;
    headers.emplace_back("Authorization", std::move(authorization));
    co_return co_await Requester::Send(std::move(url), std::move(json), "PUT", std::move(headers));
  }
};

}  // namespace

namespace {

ProfileServer* ProfileRoute() {
  // One static object serves the whole run, so the pointer in ProfileServer::Instance does not
  // dangle when Keep or ExpectRenewal is called again.
  static ProfileRequests profileRequests;
  return &profileRequests;
}

}  // namespace

void IdTokenHolder::Keep(std::string idToken) {
  Kept() = std::move(idToken);
  // The awaited token has arrived; from here on HasToken depends on the token itself.
  RenewalExpected() = false;
  // From the first kept token on, a saved record is copied to the server.
  ProfileServer::Instance = ProfileRoute();
}

void IdTokenHolder::ExpectRenewal() {
  RenewalExpected() = true;
  ProfileServer::Instance = ProfileRoute();
}

// The installed ProfileServer stays in place; it reports through HasToken that there is nothing to
// send with.
void IdTokenHolder::Forget() {
  Kept().clear();
  RenewalExpected() = false;
}

bool IdTokenHolder::HasToken() { return !Kept().empty() || RenewalExpected(); }

const std::string& IdTokenHolder::Current() { return Kept(); }

engine::Task<std::string> IdTokenHolder::Authorization() {
  // Must come before Kept() is read, or the value would be built from the token that the renewal
  // replaces.
  if (renewIfExpired) co_await renewIfExpired();
  co_return Kept().empty() ? std::string() : "Bearer " + Kept();
}

}  // namespace app
