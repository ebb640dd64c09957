// Figures of the sign-in, each beside its floor in the same run, against the real stand-in server:
//   - the whole sign-in in process, from the Google button of the sign-in panel to the user record
//     replaced by the server's (the authorization page and its form as a browser sends them, the
//     loopback redirect, the token exchange, the keys, the profile lookup and registration), beside
//     the same requests to the server sent one by one with curl (target at most 2 times);
//   - the silent renewal of a kept session at start, as the share it adds to a warm start of the
//     whole application under its driver (to the main scene and the renewal both done, beside the
//     same start without the kept session; target under 10 %).
// Prints each figure with its target, "OVER TARGET" on a miss, and exits 1 when any figure misses.
//
// usage: orvessa_sign_in_bench CONTENT_DIR WORK_DIR [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/account/auth_panel.h"
#include "app/account/sign_in_session.h"
#include "app/app_settings.h"
#include "app/content/base_urls.h"
#include "app/net/action_log_events.h"
#include "app/net/requester.h"
#include "app/prefs/prefs_service.h"
#include "app/state/app_user_settings_manager.h"
#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/files/files.h"
#include "engine/store/key_value_store.h"
#include "platform/authorization_browser.h"
#include "platform/refresh_token_store.h"
#include "platform/system_browser.h"
#include "support/app_process.h"
#include "support/server_process.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;
using testsupport::AppProcess;

double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

void Expect(const json& answer, const std::string& what) {
  if (!answer.value("ok", false)) throw std::runtime_error(what + ": " + answer.dump());
}

// The requests of one sign-in as curl sends them: the page, its form, the code for tokens, the
// keys, the profile lookup and the registration (the hop to the application's own listener has
// no counterpart here).
const char* CurlScript = R"SH(#!/bin/bash
set -euo pipefail
base="$1"; email="$2"; client="$3"; token="$4"
verifier=dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk
challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM
redirect=http%3A%2F%2F127.0.0.1%3A9%2Fcallback
query="response_type=code&client_id=$client&redirect_uri=$redirect&state=s1&code_challenge=$challenge&code_challenge_method=S256"
curl -sf -o /dev/null "$base/oauth/google/authorize?$query&scope=openid%20email%20profile"
location=$(curl -s -o /dev/null -D - --data "$query&email=${email/@/%40}&name=Ann&answer=allow" "$base/oauth/google/authorize" | tr -d '\r' | sed -n 's/^[Ll]ocation: //p')
code=${location#*code=}; code=${code%%&*}
answer=$(curl -sf --data "grant_type=authorization_code&code=$code&redirect_uri=$redirect&client_id=$client&code_verifier=$verifier" "$base/oauth/google/token")
id_token=$(echo "$answer" | sed 's/.*"id_token":"\([^"]*\)".*/\1/')
curl -sf -o /dev/null "$base/oauth/google/jwks"
payload=$(echo "$id_token" | cut -d. -f2 | tr '_-' '/+')
while [ $(( ${#payload} % 4 )) -ne 0 ]; do payload="$payload="; done
sub=$(echo "$payload" | base64 -d | sed 's/.*"sub":"\([^"]*\)".*/\1/')
curl -s -o /dev/null -H "Authorization: Bearer $id_token" "$base/api/profiles/$sub/app"
curl -sf -o /dev/null -H "Token: $token" -H "Authorization: Bearer $id_token" -H "Content-Type: application/json" \
  --data "{\"inner_user_id\":\"bench-device\",\"google_user_id\":\"$sub\"}" "$base/api/profiles/"
)SH";

void Frame() { engine::Engine::Instance().Frame(); }

// The in-process sign-in from the panel's button; ms from the tap to the record replaced.
double SignInOnce(const std::string& email) {
  auto* canvas = engine::SceneManager::Find("Canvas");
  app::AuthPanel::Template().Instantiate(canvas);
  Frame();
  auto* panel = app::AuthPanel::Instance;
  panel->Show();
  Frame();
  const std::size_t opened = platform::SystemBrowser::Opened().size();
  auto& manager = *app::AppUserSettingsManager::Instance;
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  const auto start = Clock::now();
  panel->LoginGoogleButton->Click();
  while (platform::SystemBrowser::Opened().size() == opened) {
    if (Clock::now() > deadline) throw std::runtime_error("the sign-in page was not opened");
    Frame();
  }
  platform::AuthorizationBrowser::Complete(platform::SystemBrowser::Opened().back(), {"allow", email, "Ann"});
  while (manager.data.google_user_id.empty()) {
    if (Clock::now() > deadline) throw std::runtime_error("the record was not replaced");
    Frame();
  }
  const double ms = Ms(start, Clock::now());
  // Back to signed out for the next run, with nothing kept.
  (void)app::SignInSession::SignOut();
  manager.Logout();
  for (int i = 0; i < 60; ++i) Frame();
  return ms;
}

std::vector<double> InProcessSignIns(const testsupport::ServerProcess& server, const fs::path& work, int runs) {
  const fs::path data = work / "in-process";
  fs::remove_all(data);
  fs::create_directories(data);
  engine::SetPersistentDataPath(data.string());
  engine::KeyValueStore::Open((data / "prefs.sqlite").string());
  engine::Time::SetMode(engine::Time::Mode::Virtual);
  engine::Engine::Instance().networkWaitMs = 1;
  app::Requester::apiProdBaseUrl = app::BaseUrls::mainBaseUrl = server.AppUrl();
  platform::RefreshTokenStore::useSecretService = false;
  app::PrefsService::SetLanguage("en");
  engine::SceneManager::Register("Bench", [](engine::Scene& scene) {
    scene.AddRoot(engine::GameObject::Create("AppUserSettingsManager"))->AddComponent<app::AppUserSettingsManager>();
    scene.AddRoot(engine::GameObject::Create("ActionLogEvents"))->AddComponent<app::ActionLogEvents>();
    scene.AddRoot(engine::GameObject::Create("SignInSession"))->AddComponent<app::SignInSession>();
    scene.AddRoot(engine::GameObject::Create("Canvas"))->rect = engine::RectTransform::Stretch();
  });
  engine::SceneManager::LoadSceneAsync("Bench");
  Frame();
  engine::Log::SetEchoToStderr(false);
  // One sign-in to warm the connections and the caches first.
  SignInOnce("warm-up@example.com");
  std::vector<double> times;
  for (int run = 0; run < runs; ++run)
    times.push_back(SignInOnce("in-process-" + std::to_string(run) + "@example.com"));
  engine::Engine::Instance().Reset();
  engine::KeyValueStore::Close();
  return times;
}

std::vector<double> CurlSignIns(const testsupport::ServerProcess& server, const fs::path& work, int runs) {
  const fs::path script = work / "curl-sign-in.sh";
  std::ofstream(script) << CurlScript;
  fs::permissions(script, fs::perms::owner_all);
  std::vector<double> times;
  for (int run = -1; run < runs; ++run) {
    const std::string command = "bash " + script.string() + " " + server.AppUrl() + " curl-" + std::to_string(run) +
                                "@example.com " + app::settings::GoogleWebClientId + " " + app::settings::ApiToken;
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) throw std::runtime_error("the curl sign-in failed: " + command);
    if (run >= 0) times.push_back(Ms(start, Clock::now()));
  }
  return times;
}

struct StartFigures {
  std::vector<double> without;
  std::vector<double> with;
};

// Warm starts of the whole application, signed in, with and without the kept session, in turns.
StartFigures WarmStarts(const testsupport::ServerProcess& server, const fs::path& work, int runs) {
  const std::string executable = AppProcess::DefaultExecutable();
  const fs::path data = work / "whole-process";
  fs::remove_all(data);
  const std::string first = executable + " --headless --system-language en --server " + server.AppUrl() + " --cdn " +
                            server.CdnUrl() + " --data-dir " + data.string() + " >/dev/null 2>&1";
  if (std::system(first.c_str()) != 0) throw std::runtime_error("the first start failed: " + first);
  {
    AppProcess app(executable);
    app.Start({server.AppUrl(), server.CdnUrl(), data.string(), {"--system-language", "en"}});
    Expect(app.WaitFor({{"scene", "MainScene"}}, 60), "the main scene");
    if (app.WaitFor({{"object", "//WelcomePanel"}}, 3).value("ok", false)) {
      app.Send({{"cmd", "advance"}, {"seconds", 1}});
      Expect(app.Send({{"cmd", "key"}, {"key", "back"}}), "the welcome panel put away");
      Expect(app.WaitFor({{"gone", "//WelcomePanel"}}), "the welcome panel gone");
    }
    Expect(app.Send({{"cmd", "tap"}, {"text", "Profile"}}), "the profile page");
    app.Send({{"cmd", "advance"}, {"seconds", 1}});
    Expect(app.Send({{"cmd", "tap"}, {"name", "AuthButton"}}), "the sign-in button");
    app.Send({{"cmd", "advance"}, {"seconds", 1}});
    Expect(app.Send({{"cmd", "tap"}, {"name", "LoginGoogleButton"}}), "the Google button");
    app.Send({{"cmd", "advance"}, {"seconds", 0.1}});
    Expect(app.Send({{"cmd", "signin"}, {"email", "start@example.com"}, {"name", "Ann"}}), "the sign-in page");
    Expect(app.WaitFor({{"gone", "//AuthPanel"}}, 20), "signed in");
    app.Stop();
  }
  const fs::path secret = data / platform::RefreshTokenStore::FileName;
  const fs::path aside = data / "signin.secret.aside";
  if (!fs::exists(secret)) throw std::runtime_error("no session was kept");
  StartFigures figures;
  for (int run = -1; run < runs; ++run) {
    for (const bool kept : {false, true}) {
      if (kept) fs::rename(aside, secret);
      if (!kept) fs::rename(secret, aside);
      AppProcess app(executable);
      const auto start = Clock::now();
      app.Start({server.AppUrl(), server.CdnUrl(), data.string(), {"--system-language", "en"}});
      Expect(app.WaitFor({{"scene", "MainScene"}}, 60), "the main scene");
      if (kept) Expect(app.WaitFor({{"log", "The google sign-in is restored"}}, 20), "the renewal");
      const double ms = Ms(start, Clock::now());
      app.Stop();
      if (run < 0) continue;
      (kept ? figures.with : figures.without).push_back(ms);
    }
  }
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s CONTENT_DIR WORK_DIR [RUNS]\n", argv[0]);
    return 2;
  }
  const fs::path content = argv[1];
  const fs::path work = argv[2];
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 9;
  try {
    fs::create_directories(work);
    testsupport::ServerProcess server;
    server.Start({"--content", content.string(), "--token", app::settings::ApiToken});
    const double app = Median(InProcessSignIns(server, work, runs));
    const double curl = Median(CurlSignIns(server, work, runs));
    const auto starts = WarmStarts(server, work, runs);
    const double without = Median(starts.without);
    const double with = Median(starts.with);
    const double ratio = app / curl;
    const double share = (with - without) / without;
    std::printf("medians of %d runs\n", runs);
    std::printf(
        "sign-in from the button to the record replaced: %.1f ms beside curl %.1f ms: ratio %.2f (target <= 2)%s\n",
        app, curl, ratio, ratio > 2 ? "  OVER TARGET" : "");
    std::printf("warm start with the silent renewal: %.1f ms beside %.1f ms without: %+.1f %% (target < 10 %%)%s\n",
                with, without, 100 * share, share >= 0.10 ? "  OVER TARGET" : "");
    return ratio > 2 || share >= 0.10 ? 1 : 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvessa_sign_in_bench: %s\n", e.what());
    return 1;
  }
}
