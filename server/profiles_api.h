#pragma once

#include "api_area.h"
#include "api_context.h"

namespace server {

// /api/profiles/: user records, each kept as the JSON text the application sent, served and
// changed only for the user the ID token names.
class ProfilesApi : public ApiArea {
 public:
  explicit ProfilesApi(const ApiContext& context);
  void Register(Listener& app) override;

 private:
  const ApiContext& context;
};

}  // namespace server
