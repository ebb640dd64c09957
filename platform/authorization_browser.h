#pragma once

#include <string>

namespace platform {

// What a person's browser does with a provider's authorization page, for runs without one
// (the driver's "signin" command): loads the page, fills in its form (keeping its hidden
// fields) and submits it with the answer ("allow", "cancel" or "fail"), then follows the
// provider's redirect to the application's loopback listener. The page and form go to the
// provider at once; the redirect is sent without waiting, since the application answers it
// from its own frame loop.
class AuthorizationBrowser {
 public:
  struct Answer {
    std::string answer = "allow";
    std::string email;
    std::string name;
  };

  // The redirect address followed; throws engine::Error when the page or the form fails.
  static std::string Complete(const std::string& authorizationUrl, const Answer& answer);
};

}  // namespace platform
