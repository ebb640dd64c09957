#include "api_context.h"

#include "listener.h"

namespace server {

ApiContext::ApiContext(std::string token, Database& database, const IdentityKeys& keys)
    : token(std::move(token)), database(database), keys(keys) {}

std::optional<nlohmann::json> ApiContext::RequireIdentity(const httplib::Request& request,
                                                          httplib::Response& response) const {
  const std::string prefix = "Bearer ";
  if (request.get_header_value_count("Authorization") == 1) {
    const auto header = request.get_header_value("Authorization");
    if (header.starts_with(prefix)) {
      if (auto claims = keys.Verify(header.substr(prefix.size()))) {
        return claims;
      }
    }
  }
  Listener::AnswerText(response, 401, "Missing or invalid ID token");
  return std::nullopt;
}

bool ApiContext::HasValidToken(const httplib::Request& request) const {
  return request.get_header_value_count("Token") == 1 && request.get_header_value("Token") == token;
}

bool ApiContext::RequireToken(const httplib::Request& request, httplib::Response& response) const {
  if (HasValidToken(request)) {
    return true;
  }
  Listener::AnswerText(response, 401, request.has_header("Token") ? "Invalid token" : "Missing Token header");
  return false;
}

bool ApiContext::RequireLoopback(const httplib::Request& request, httplib::Response& response) {
  if (Listener::IsLoopbackClient(request)) {
    return true;
  }
  Listener::AnswerText(response, 403, "Only for clients on this machine");
  return false;
}

void ApiContext::AnswerJson(httplib::Response& response, const nlohmann::ordered_json& body, int status) {
  response.status = status;
  response.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json");
}

void ApiContext::AnswerSuccess(httplib::Response& response) { AnswerJson(response, {{"success", true}}); }

}  // namespace server
