#pragma once

#include "api_area.h"
#include "api_context.h"

namespace server {

// POST /dev/identity/token hands out ID tokens as the stand-in Google and Apple sign a user's,
// without the authorization flow, for tests on this machine only.
class DevIdentityApi : public ApiArea {
 public:
  explicit DevIdentityApi(const ApiContext& context);
  void Register(Listener& app) override;

 private:
  const ApiContext& context;
};

}  // namespace server
