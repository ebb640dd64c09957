/*
 * Holds the server addresses and the two bases derived from them. Content and voices switch
 * together, to the application server if its configuration answers and otherwise to the CDN.
 */
#include "app/content/base_urls.h"

#include "app/app_settings.h"
#include "engine/core/log.h"

namespace app {

std::string BaseUrls::mainBaseUrl = settings::ServerUrl;
std::string BaseUrls::mainBaseUrlCDN = settings::CdnUrl;
std::string BaseUrls::apiToken = settings::ApiToken;
// Must stay below the hosts: statics in one file are initialised in order, and this reads the CDN
// host.
std::string BaseUrls::baseUrl = BaseUrls::baseUrlCDN();
std::string BaseUrls::voicesBaseUrl = BaseUrls::voicesBaseUrlCDN();

void BaseUrls::Configure(std::string server, std::string cdn, std::string token) {
  mainBaseUrl = std::move(server);
  mainBaseUrlCDN = std::move(cdn);
  apiToken = std::move(token);
  baseUrl = baseUrlCDN();
  voicesBaseUrl = voicesBaseUrlCDN();
}

engine::Task<> BaseUrls::InitiateBaseUrls(HeadCheck checkHead) {
  const bool reachable = co_await checkHead(GetConfigRemoteUrl(_baseUrl()));
  if (reachable) {
    baseUrl = _baseUrl();
    voicesBaseUrl = _voicesBaseUrl();
  } else {
    engine::Log::Info("<color=red>Orvessa base url is not available, using CDN</color>");
    baseUrl = baseUrlCDN();
    voicesBaseUrl = voicesBaseUrlCDN();
  }
}

}  // namespace app
