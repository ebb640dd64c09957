#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/completion.h"

namespace engine {

// How a request ended. Only Success counts as success; ProtocolError is an
// answer with status 400 or above; ConnectionError covers no answer at all
// (refused, name resolution, time-out, dropped mid-body, abort).
enum class HttpOutcome { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

const char* ToString(HttpOutcome outcome);

// Limits for a request that may hang: no connection within connectSeconds, or
// no byte for stallSeconds (counted in whole seconds), ends it as a
// ConnectionError. 0 leaves either without a limit.
struct StallLimits {
  double connectSeconds = 0;
  double stallSeconds = 0;
};

// One HTTP request. Built, then handed to HttpClient::Send; its completion is
// observed on the main thread when HttpClient::Poll runs in the frame loop.
class HttpRequest {
 public:
  static std::shared_ptr<HttpRequest> Get(std::string url);
  static std::shared_ptr<HttpRequest> Head(std::string url);
  static std::shared_ptr<HttpRequest> Post(std::string url, std::string body, std::string contentType);
  // URL-encoded form fields, in the given order; an empty list sends an empty body.
  static std::shared_ptr<HttpRequest> PostForm(std::string url,
                                               const std::vector<std::pair<std::string, std::string>>& fields);

  const std::string& Url() const { return url_; }
  const std::string& Method() const { return method_; }
  // Any token of letters; fails (throws engine::Error) for an empty or malformed method.
  void SetMethod(std::string method);
  void SetHeader(std::string name, std::string value);
  void SetTimeout(double seconds);  // 0: the client's default (none)
  void SetStallLimits(const StallLimits& limits) { stallLimits_ = limits; }
  // Stream the body into this file instead of memory. Written to a temporary
  // name beside it and renamed into place only on Success; otherwise removed.
  // A file that is read once and removed (an archive to unpack) need not wait
  // for the disk: flush false renames it without flushing it first.
  void DownloadToFile(std::string path, bool flush = true);

  bool IsDone() const { return outcome_ != HttpOutcome::InProgress; }
  HttpOutcome Outcome() const { return outcome_; }
  long Status() const { return status_; }
  // The response body (empty when downloading to a file, except for error answers, whose body is kept here).
  const std::string& Body() const { return body_; }
  // The client's description of a failure ("Couldn't connect to server", "HTTP/1.1 404 Not Found", ...).
  const std::string& ErrorText() const { return error_; }
  double DownloadProgress() const;  // 0..1; 0 while the length is unknown
  std::uint64_t DownloadedBytes() const { return downloaded_; }
  // Of the last response; names in lower case, repeated headers joined with ", ".
  const std::map<std::string, std::string>& ResponseHeaders() const { return responseHeaders_; }

  // Ends the request as a ConnectionError with ErrorText "Request aborted" (no-op when done).
  void Abort();

  Completion& Done() { return done_; }

 private:
  friend class HttpClient;
  HttpRequest() = default;

  std::string url_;
  std::string method_ = "GET";
  std::string body_;  // response body
  std::string requestBody_;
  bool hasBody_ = false;
  bool noBody_ = false;  // HEAD
  std::vector<std::pair<std::string, std::string>> headers_;
  double timeout_ = 0;
  StallLimits stallLimits_;
  std::string downloadPath_;
  bool flushDownload_ = true;
  HttpOutcome outcome_ = HttpOutcome::InProgress;
  long status_ = 0;
  std::string error_;
  std::uint64_t downloaded_ = 0;
  std::uint64_t expected_ = 0;
  std::map<std::string, std::string> responseHeaders_;
  Completion done_;
  void* impl_ = nullptr;  // the client's transfer state
};

// libcurl's multi interface, advanced by the frame loop: nothing happens in
// the background, every completion is handled on the main thread in Poll.
class HttpClient {
 public:
  static HttpClient& Instance();

  void Send(const std::shared_ptr<HttpRequest>& request);
  // Advances every transfer; waits up to maxWaitMs for socket activity when
  // something is in flight, so an idle headless loop does not spin.
  void Poll(int maxWaitMs = 0);
  std::size_t InFlight() const;

 private:
  friend class HttpRequest;  // Abort reaches the transfer through the client
  HttpClient();
  ~HttpClient();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
