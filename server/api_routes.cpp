#include "api_routes.h"

#include "action_log_api.h"
#include "advice_api.h"
#include "dev_identity_api.h"
#include "echo_api.h"
#include "oauth_provider_api.h"
#include "profiles_api.h"
#include "user_phrases_api.h"

namespace server {

ApiRoutes::ApiRoutes(const ApiContext& context, const std::filesystem::path& voiceFolder) {
  // A new area: add its class in a file pair of its own and one line here.
  areas.push_back(std::make_unique<ActionLogApi>(context));
  areas.push_back(std::make_unique<AdviceApi>(context));
  areas.push_back(std::make_unique<DevIdentityApi>(context));
  areas.push_back(std::make_unique<EchoApi>());
  areas.push_back(std::make_unique<OAuthProviderApi>(context));
  areas.push_back(std::make_unique<ProfilesApi>(context));
  areas.push_back(std::make_unique<UserPhrasesApi>(context, voiceFolder));
}

void ApiRoutes::StopAll() {
  for (auto& area : areas) {
    area->Stop();
  }
}

void ApiRoutes::RegisterAll(Listener& app) {
  for (auto& area : areas) {
    area->Register(app);
  }
}

}  // namespace server
