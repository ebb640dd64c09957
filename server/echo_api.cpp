#include "echo_api.h"

#include "api_context.h"
#include "listener.h"

namespace server {

void EchoApi::Register(Listener& app) {
  const auto echo = [](const httplib::Request& request, httplib::Response& response) {
    if (!ApiContext::RequireLoopback(request, response)) {
      return;
    }
    // A header sent twice shows as one entry joined with ", ", so a duplicate is visible.
    nlohmann::ordered_json headers = nlohmann::ordered_json::object();
    for (const auto& [name, value] : request.headers) {
      if (headers.contains(name)) {
        headers[name] = headers[name].get<std::string>() + ", " + value;
      } else {
        headers[name] = value;
      }
    }
    ApiContext::AnswerJson(response, {{"method", request.method}, {"headers", headers}, {"body", request.body}});
  };
  app.Get("/__echo", echo);
  // Stands in for the profile routes in tests, so it takes as much as they do.
  app.Post("/__echo", Listener::ProfileBodyLimit, echo);
  app.Put("/__echo", Listener::ProfileBodyLimit, echo);
  app.Delete("/__echo", echo);
}

}  // namespace server
