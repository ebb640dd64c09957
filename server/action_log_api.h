#pragma once

#include "api_area.h"
#include "api_context.h"

namespace server {

// POST /api/actionLog/ stores each report, field by field, in the database; tests read them
// back through /__actions.
class ActionLogApi : public ApiArea {
 public:
  explicit ActionLogApi(const ApiContext& context);
  void Register(Listener& app) override;

 private:
  const ApiContext& context;
};

}  // namespace server
