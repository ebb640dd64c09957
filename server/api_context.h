#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "database.h"
#include "identity_providers.h"

namespace server {

// What every API area shares: the application token and the common ways of answering.
class ApiContext {
 public:
  ApiContext(std::string token, Database& database, const IdentityProviders& keys);

  Database& Db() const { return database; }
  const IdentityProviders& Keys() const { return keys; }
  // The claims of a valid "Authorization: Bearer" ID token of either provider, with "provider"
  // naming the one whose key, issuer and audience it holds to; otherwise answers 401 and gives none.
  std::optional<nlohmann::json> RequireIdentity(const httplib::Request& request, httplib::Response& response) const;

  // True when the "Token" header carries the application token.
  bool HasValidToken(const httplib::Request& request) const;
  // Answers 401 and returns false when the token is missing or wrong.
  bool RequireToken(const httplib::Request& request, httplib::Response& response) const;
  // Answers 403 and returns false unless the client is on this machine, names this listener's
  // own address and port as its Host, and sends no Origin.
  static bool RequireLoopback(const httplib::Request& request, httplib::Response& response);

  static void AnswerJson(httplib::Response& response, const nlohmann::ordered_json& body, int status = 200);
  static void AnswerSuccess(httplib::Response& response);

 private:
  std::string token;
  Database& database;
  const IdentityProviders& keys;
};

}  // namespace server
