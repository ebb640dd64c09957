#include "api_routes.h"

#include "action_log_api.h"
#include "echo_api.h"

namespace server {

ApiRoutes::ApiRoutes(const ApiContext& context) {
    // A new area: add its class in a file pair of its own and one line here.
    areas.push_back(std::make_unique<ActionLogApi>(context));
    areas.push_back(std::make_unique<EchoApi>());
}

void ApiRoutes::RegisterAll(Listener& app) {
    for (auto& area : areas) {
        area->Register(app);
    }
}

}  // namespace server
