#pragma once

#include "api_area.h"
#include "api_context.h"

namespace server {

// POST /api/ai/getAdvice: stands in for the advice service with a small bank of its own,
// chosen by the words of the query and worded for the gender asked for.
class AdviceApi : public ApiArea {
 public:
  explicit AdviceApi(const ApiContext& context);
  void Register(Listener& app) override;

 private:
  const ApiContext& context;
};

}  // namespace server
