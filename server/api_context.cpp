/*
 * Decides whether a caller may use a route and writes the answers that routes share. The Require
 * functions write the refusal themselves (401 or 403) before they return false or nothing, so a
 * route that gets such a result only has to return. Token and identity checks use the object's own
 * token and keys, while the loopback check and the JSON answers need no instance.
 */
#include "api_context.h"

#include <utility>

#include "listener.h"

namespace server {

ApiContext::ApiContext(std::string token, Database& database, const IdentityProviders& keys)
    : token(std::move(token)), database(database), keys(keys) {}

std::optional<nlohmann::json> ApiContext::RequireIdentity(const httplib::Request& request,
                                                          httplib::Response& response) const {
  const std::string prefix = "Bearer ";
  // Exactly one header is accepted, since reading a repeated one would silently take just one of
  // its values.
  if (request.get_header_value_count("Authorization") == 1) {
    const auto header = request.get_header_value("Authorization");
    if (header.starts_with(prefix)) {
      if (auto identity = keys.Verify(header.substr(prefix.size()))) {
        // Written after verification and over any claim of that name, so a token cannot name its
        // own provider.
        identity->claims["provider"] = identity->provider;
        return std::move(identity->claims);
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
  // A Token header sent twice is present yet fails the check, so it is answered "Invalid token".
  Listener::AnswerText(response, 401, request.has_header("Token") ? "Invalid token" : "Missing Token header");
  return false;
}

bool ApiContext::RequireLoopback(const httplib::Request& request, httplib::Response& response) {
  if (!Listener::IsLoopbackClient(request)) {
    Listener::AnswerText(response, 403, "Only for clients on this machine");
    return false;
  }
  // A page in a browser on this machine reaches loopback too: it sends an Origin, and through
  // DNS rebinding a Host of its own site.
  if (request.has_header("Origin")) {
    Listener::AnswerText(response, 403, "Not for requests from web pages");
    return false;
  }
  const std::string ownHost = request.local_addr + ":" + std::to_string(request.local_port);
  if (request.get_header_value_count("Host") != 1 || request.get_header_value("Host") != ownHost) {
    Listener::AnswerText(response, 403, "Only for the Host " + ownHost);
    return false;
  }
  return true;
}

void ApiContext::AnswerJson(httplib::Response& response, const nlohmann::ordered_json& body, int status) {
  response.status = status;
  // Bytes that are not UTF-8 become the replacement character, where the default handler would
  // throw.
  response.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json");
}

void ApiContext::AnswerSuccess(httplib::Response& response) { AnswerJson(response, {{"success", true}}); }

}  // namespace server
