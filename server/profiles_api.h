#pragma once

#include <optional>
#include <string>

#include "api_area.h"
#include "api_context.h"

namespace server {

// /api/profiles/: user records, each kept as the JSON text the application sent and keyed by the
// user the ID token names, who alone may read, create or change it.
class ProfilesApi : public ApiArea {
 public:
  // The signed-in user of a request: the token's provider and subject, and the record's slot for them.
  struct Owner {
    std::string provider;
    std::string subject;
    const char* slot;
  };

  explicit ProfilesApi(const ApiContext& context);
  void Register(Listener& app) override;

 private:
  // The owner named by a valid ID token; otherwise answers 401 and gives none.
  std::optional<Owner> RequireOwner(const httplib::Request& request, httplib::Response& response) const;

  const ApiContext& context;
};

}  // namespace server
