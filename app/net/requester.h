#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/cancellation.h"
#include "engine/core/task.h"
#include "engine/net/http_client.h"

namespace app {

using FormData = std::vector<std::pair<std::string, std::string>>;
// Extra request headers (name, value), set after the request's own, so a
// name given here replaces the default of the same name.
using RequestHeaders = std::vector<std::pair<std::string, std::string>>;

// The one place that sends requests whose answer the caller wants as text.
// Every unsuccessful outcome becomes an engine::Error with the message
// "Request error to url <url>: <response body>".
class Requester {
 public:
  static std::string apiProdBaseUrl;
  static std::string apiBaseUrl() { return apiProdBaseUrl; }

  // JSON body, content type application/json, the "Token" header; the method
  // ("POST", "PUT") keeps the body.
  static engine::Task<std::string> Send(std::string url, std::string json, std::string method,
                                        RequestHeaders headers = {});
  // URL-encoded form (empty when none), "Token" and "App-Request: 1".
  static engine::Task<std::string> Send(std::string url, FormData formData, std::string method,
                                        RequestHeaders headers = {});
  // GET without headers of our own; only the extra ones are sent.
  static engine::Task<std::string> GetData(std::string url, RequestHeaders headers = {},
                                           engine::StallLimits limits = {});
  // HEAD with a 5-second time-out: true only on success.
  static engine::Task<bool> CheckHead(std::string url);

  static constexpr double HeadTimeoutSeconds = 5;
};

// Awaits a request already in flight; cancelling the token aborts it and
// ends the wait with engine::OperationCanceledError carrying the token.
class WebRequestExtensions {
 public:
  static engine::Task<std::shared_ptr<engine::HttpRequest>> WithCancellation(
      std::shared_ptr<engine::HttpRequest> operation, engine::CancellationToken cancellationToken);
};

}  // namespace app
