#pragma once

#include <mutex>
#include <vector>

#include <nlohmann/json.hpp>

#include "api_area.h"
#include "api_context.h"

namespace server {

// POST /api/actionLog/ keeps each report; tests read them back through /__actions.
class ActionLogApi : public ApiArea {
public:
    explicit ActionLogApi(const ApiContext& context);
    void Register(Listener& app) override;

private:
    const ApiContext& context;
    std::mutex mutex;
    std::vector<nlohmann::ordered_json> actions;
};

}  // namespace server
