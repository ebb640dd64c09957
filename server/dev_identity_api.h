#pragma once

#include "api_area.h"
#include "api_context.h"

namespace server {

// POST /dev/identity/token stands in for Google and Apple sign-in: it hands out signed ID
// tokens, for clients on this machine only.
class DevIdentityApi : public ApiArea {
 public:
  explicit DevIdentityApi(const ApiContext& context);
  void Register(Listener& app) override;

 private:
  const ApiContext& context;
};

}  // namespace server
