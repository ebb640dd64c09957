#pragma once

#include "api_area.h"
#include "api_context.h"

namespace server {

// POST /api/actionLog/ stores each report, field by field, in the database; tests read them
// back through /__actions. GET /api/actionLog/listeners counts the runs that started a listening
// lately.
class ActionLogApi : public ApiArea {
 public:
  static constexpr int ListenersWindowMinutes = 15;

  explicit ActionLogApi(const ApiContext& context);
  void Register(Listener& app) override;

 private:
  const ApiContext& context;
};

}  // namespace server
