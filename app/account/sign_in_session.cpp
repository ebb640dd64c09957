#include "app/account/sign_in_session.h"

#include <chrono>
#include <exception>
#include <future>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "app/app_settings.h"
#include "app/content/base_urls.h"
#include "app/net/id_token_holder.h"
#include "engine/core/awaitables.h"
#include "engine/core/clock.h"
#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/files/files.h"
#include "platform/oauth_tokens.h"
#include "platform/refresh_token_store.h"

namespace app {
namespace {

// The identity providers' registered facts about this application.
constexpr const char* GoogleIssuer = "https://accounts.google.orvessa.invalid";
constexpr const char* AppleIssuer = "https://appleid.apple.orvessa.invalid";
constexpr const char* AppleClientId = "orvessa-app";

std::int64_t ExpiryOf(const std::string& idToken) {
  const auto claims = platform::OAuthTokens::Claims(idToken);
  if (!claims || !claims->contains("exp") || !(*claims)["exp"].is_number_integer()) return 0;
  return (*claims)["exp"].get<std::int64_t>();
}

std::optional<SignInType> TypeNamed(const std::string& name) {
  if (name == "google") return SignInType::Google;
  if (name == "apple") return SignInType::Apple;
  return std::nullopt;
}

// What the secret store keeps for the next start: the provider and its refresh token.
std::string SecretOf(SignInType type, const std::string& refreshToken) {
  return nlohmann::json{{"provider", SignInSession::ProviderName(type)}, {"refresh_token", refreshToken}}.dump();
}

void LogUnkept(const std::string& why) {
  engine::Log::Error("<color=red>The sign-in is not kept for the next start: " + why + "</color>");
}

engine::Task<platform::SignInResult> WithoutSession() {
  platform::SignInResult result;
  result.error = "there is no sign-in session in this run";
  co_return result;
}

}  // namespace

struct SignInSession::Session {
  std::unique_ptr<platform::OAuthSignIn> signIn;
  std::optional<SignInType> type;
  std::string refreshToken;
  // One renewal at a time; requests meanwhile wait for it.
  engine::Task<> renewal;
  bool renewing = false;
  // A renewal's rotated token on its way to the secret store; whatever touches the store next
  // waits for it first, so a sign-out is never undone by a save that lands after it.
  std::future<platform::RefreshTokenStore::SaveOutcome> saving;
  // The kept secret read at start on a thread of its own: the secret service may take its whole
  // time-out to answer, and the start's frames go on meanwhile. Until the session knows what the
  // read found, profile requests wait for it as for a renewal.
  std::future<platform::RefreshTokenStore::LoadOutcome> loading;
  bool checking = false;
  // Set once a sign-in or a sign-out has taken the store: what the start's read finds is then dropped.
  bool loadSuperseded = false;
  // Counts the user's sign-ins and sign-outs, so a sign-out waiting its turn at the store gives way
  // to a later sign-in.
  unsigned storeTurn = 0;

  bool Saved() const {
    return !saving.valid() || saving.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }
  void SettleSaving() {
    if (!saving.valid()) return;
    const auto outcome = saving.get();
    for (const auto& note : outcome.notes) engine::Log::Info(note);
    if (!outcome.error.empty()) LogUnkept(outcome.error);
  }
  bool Loaded() const {
    return !loading.valid() || loading.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }
  // What the start's read found; none once a sign-in or a sign-out has touched the store since.
  std::optional<std::string> TakeLoaded() {
    if (!loading.valid()) return std::nullopt;
    auto outcome = loading.get();
    for (const auto& note : outcome.notes) engine::Log::Info(note);
    if (!outcome.error.empty()) {
      engine::Log::Error("<color=red>The kept sign-in cannot be read: " + outcome.error + "</color>");
    }
    return std::move(outcome.secret);
  }
  // Before the store is touched otherwise: what the start's read found would undo it. The read
  // itself is not waited for; the start drops what it finds.
  void SupersedeLoading() {
    loadSuperseded = true;
    checking = false;
    if (Loaded()) (void)TakeLoaded();
  }
};

std::shared_ptr<SignInSession::Session> SignInSession::Live() { return Instance ? Instance->session : nullptr; }

void SignInSession::Awake() {
  if (!ClaimInstance(true)) return;
  session = std::make_shared<Session>();
  (void)RestoreAtStart();
}

void SignInSession::OnDestroy() {
  if (Instance != this) return;
  // The run may end right after: the rotated token reaches the disk first.
  session->SettleSaving();
  Cancel();
  IdTokenHolder::Forget();
  IdTokenHolder::renewIfExpired = nullptr;
  ReleaseInstance();
}

const char* SignInSession::ProviderName(SignInType type) { return type == SignInType::Google ? "google" : "apple"; }

platform::OAuthProvider SignInSession::Provider(SignInType type) {
  const std::string name = ProviderName(type);
  const std::string root = BaseUrls::mainBaseUrl + "/oauth/" + name;
  return {name, type == SignInType::Google ? GoogleIssuer : AppleIssuer,
          type == SignInType::Google ? settings::GoogleWebClientId : AppleClientId, root + "/authorize",
          root + "/token", root + "/jwks", root + "/revoke",
          // Apple's page is asked for in English, as the phone's federated sign-in asks it.
          type == SignInType::Apple ? "&language=en" : ""};
}

engine::Task<platform::SignInResult> SignInSession::Begin(SignInType type) {
  Cancel();
  const auto live = Live();
  if (!live) return WithoutSession();
  live->signIn = std::make_unique<platform::OAuthSignIn>(Provider(type));
  return live->signIn->Start(engine::Time::realtimeSinceStartup());
}

platform::OAuthSignIn* SignInSession::Current() {
  const auto live = Live();
  return live ? live->signIn.get() : nullptr;
}

void SignInSession::UpdateSignIn() {
  if (auto* signIn = Current()) signIn->Update(engine::Time::realtimeSinceStartup());
}

void SignInSession::Cancel() {
  if (auto* signIn = Current()) signIn->Cancel();
}

void SignInSession::Keep(SignInType type, const platform::FederatedUser& user) {
  const auto live = Live();
  if (live) {
    live->type = type;
    live->refreshToken = user.refreshToken;
  }
  IdTokenHolder::Keep(user.idToken);
  // Without the session's object nothing renews the token: it lasts until it expires.
  if (!live) return;
  IdTokenHolder::renewIfExpired = [] { return RenewIfExpired(); };
  live->SupersedeLoading();
  ++live->storeTurn;
  // After a pending write or forget, so the store ends with this sign-in; on a thread of its own, as
  // the secret service may be slow to answer.
  live->SettleSaving();
  live->saving =
      platform::RefreshTokenStore::SaveAside(engine::PersistentDataPath(), SecretOf(type, user.refreshToken));
}

bool SignInSession::HasSession() {
  const auto live = Live();
  return live && live->type.has_value() && !live->refreshToken.empty();
}

engine::Task<> SignInSession::RestoreAtStart() {
  if (HasSession() || IdTokenHolder::HasToken()) co_return;
  const auto live = Live();
  if (!live) co_return;
  live->checking = true;
  live->loading = platform::RefreshTokenStore::LoadAside(engine::PersistentDataPath());
  IdTokenHolder::ExpectRenewal();
  IdTokenHolder::renewIfExpired = [] { return RenewIfExpired(); };
  // A named awaiter holding a plain pointer (the frame keeps `live`), as in Renew.
  engine::WaitUntil loaded([session = live.get()] { return session->Loaded(); });
  co_await loaded;
  const auto secret = live->TakeLoaded();
  live->checking = false;
  // The session's object ended meanwhile, or a sign-in or a sign-out took the store: they decide.
  if (Live() != live || live->loadSuperseded || HasSession() || !IdTokenHolder::Current().empty()) co_return;
  const auto forgetExpectation = [] {
    IdTokenHolder::Forget();
    IdTokenHolder::renewIfExpired = nullptr;
  };
  if (!secret) {
    forgetExpectation();
    co_return;
  }
  const auto kept = nlohmann::json::parse(*secret, nullptr, false);
  const auto type = kept.is_object() && kept.contains("provider") && kept["provider"].is_string()
                        ? TypeNamed(kept["provider"].get<std::string>())
                        : std::nullopt;
  if (!type || !kept.contains("refresh_token") || !kept["refresh_token"].is_string()) {
    engine::Log::Error("<color=red>The kept sign-in does not read; it is forgotten</color>");
    forgetExpectation();
    live->SettleSaving();
    live->saving = platform::RefreshTokenStore::ForgetAside(engine::PersistentDataPath());
    co_return;
  }
  live->type = type;
  live->refreshToken = kept["refresh_token"].get<std::string>();
  try {
    (void)co_await IdTokenHolder::Authorization();
    engine::Log::Info(std::string("The ") + ProviderName(*type) + " sign-in is restored");
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("<color=red>The sign-in cannot be renewed at start: ") + e.what() + "</color>");
  }
}

engine::Task<> SignInSession::RenewIfExpired() {
  // At start the kept secret may still be on its way: it may bring a session to renew.
  if (const auto live = Live(); live && live->checking) {
    engine::WaitUntil checked([session = live.get()] { return !session->checking; });
    co_await checked;
  }
  if (!HasSession()) co_return;
  const std::string& current = IdTokenHolder::Current();
  if (!current.empty() && ExpiryOf(current) - RenewalMarginSeconds > platform::OAuthTokens::Now()) co_return;
  const auto live = Live();
  if (!live->renewing) {
    live->renewing = true;
    live->renewal = Renew();
  }
  auto renewal = live->renewal;
  co_await renewal;
}

engine::Task<> SignInSession::Renew() {
  const auto live = Live();
  const auto type = *live->type;
  std::exception_ptr failure;
  try {
    auto user = co_await platform::OAuthSignIn::Refresh(Provider(type), live->refreshToken);
    // A provider that rotates has retired the old token: only the new one renews after a restart.
    // It reaches the disk on a thread of its own while the frames (the start's) go on; the renewal
    // ends, and its ID token is relied on, only once it is there.
    // After a sign-in's write still under way; a sign-in or sign-out meanwhile wins.
    const unsigned turn = live->storeTurn;
    engine::WaitUntil before([session = live.get()] { return session->Saved(); });
    co_await before;
    if (Live() == live && live->storeTurn == turn && HasSession() && user.refreshToken != live->refreshToken) {
      live->SettleSaving();
      live->saving =
          platform::RefreshTokenStore::SaveAside(engine::PersistentDataPath(), SecretOf(type, user.refreshToken));
      // A named awaiter holding a plain pointer (the frame keeps `live`): GCC 12 destroys a
      // temporary's captures in a co_await expression twice.
      engine::WaitUntil saved([session = live.get()] { return session->Saved(); });
      co_await saved;
      live->SettleSaving();
    }
    // A sign-out or a sign-in meanwhile wins: its token is not brought back; so does the end of the
    // session's object.
    if (Live() == live && live->storeTurn == turn && HasSession()) {
      live->refreshToken = user.refreshToken;
      IdTokenHolder::Keep(std::move(user.idToken));
    }
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  live->renewing = false;
  if (failure) std::rethrow_exception(failure);
}

engine::Task<> SignInSession::SignOut() {
  const auto live = Live();
  Cancel();
  std::optional<SignInType> type;
  std::string refreshToken;
  if (live) {
    type = std::exchange(live->type, std::nullopt);
    refreshToken = std::exchange(live->refreshToken, {});
  }
  IdTokenHolder::Forget();
  IdTokenHolder::renewIfExpired = nullptr;
  if (live) {
    live->SupersedeLoading();
    const unsigned turn = ++live->storeTurn;
    // Forgotten on a thread of its own, after a pending write, while the frames go on: the secret
    // service may take its whole time-out to answer.
    engine::WaitUntil saved([session = live.get()] { return session->Saved(); });
    co_await saved;
    // A sign-in meanwhile has written the store after that write: it stands.
    if (live->storeTurn == turn) {
      live->SettleSaving();
      live->saving = platform::RefreshTokenStore::ForgetAside(engine::PersistentDataPath());
    }
  } else {
    platform::RefreshTokenStore::Forget(engine::PersistentDataPath());
  }
  if (type && !refreshToken.empty()) {
    try {
      co_await platform::OAuthSignIn::Revoke(Provider(*type), std::move(refreshToken));
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("<color=red>") + e.what() + "</color>");
    }
  }
  // What the forget (or a sign-in after it) noted reaches the log once it is done.
  if (!live) co_return;
  engine::WaitUntil forgotten([session = live.get()] { return session->Saved(); });
  co_await forgotten;
  if (Live() == live) live->SettleSaving();
}

}  // namespace app
