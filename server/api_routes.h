#pragma once

#include <memory>
#include <vector>

#include "api_area.h"
#include "api_context.h"

namespace server {

class Listener;

// The one place that lists the API areas of the application server.
class ApiRoutes {
public:
    explicit ApiRoutes(const ApiContext& context);
    void RegisterAll(Listener& app);

private:
    std::vector<std::unique_ptr<ApiArea>> areas;
};

}  // namespace server
