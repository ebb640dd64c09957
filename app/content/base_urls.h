#pragma once

#include <string>

#include "engine/core/task.h"

namespace app {

// The server addresses, and the choice between the application server's
// content area and the CDN.
class BaseUrls {
 public:
  static constexpr const char* appDataPath = "applicationdata";
  static constexpr const char* version = "700";

  static std::string mainBaseUrl;     // application server: scheme and host
  static std::string mainBaseUrlCDN;  // CDN
  static std::string apiToken;

  static std::string _baseUrl() { return mainBaseUrl + "/app-data/data"; }
  static std::string _voicesBaseUrl() { return mainBaseUrl + "/app-data/assets/voicesMp3"; }
  static std::string baseUrlCDN() { return mainBaseUrlCDN + "/data"; }
  static std::string voicesBaseUrlCDN() { return mainBaseUrlCDN + "/assets/voicesMp3"; }

  // Content and voice-pack bases in use; both start on the CDN.
  static std::string baseUrl;
  static std::string voicesBaseUrl;

  static std::string GetConfigRemoteUrl(const std::string& rootUrl) { return rootUrl + "/" + version + "/config.json"; }

  // True when a HEAD of the address succeeds; the request layer provides it.
  using HeadCheck = engine::Task<bool> (*)(std::string url);

  // HEAD of the application server's configuration (5 s): reachable means
  // content and voices come from it, otherwise from the CDN.
  static engine::Task<> InitiateBaseUrls(HeadCheck checkHead);
  // Points both hosts elsewhere (command line); resets the bases to the CDN.
  // The request layer's API base follows mainBaseUrl (the caller sets it).
  static void Configure(std::string server, std::string cdn, std::string token);
};

}  // namespace app
