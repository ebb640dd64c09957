#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "http_server.h"

namespace server {

class ContentStore;
class FaultTable;
class RequestLog;

// One HTTP listener standing for one host ("app" or "cdn"). Every request passes through the
// fault rules and the request log; routes added here get the drop fault applied to their body.
// Each route takes a body up to its limit; a larger one is refused from the headers, unread.
class Listener {
 public:
  using Handler = httplib::Server::Handler;
  // Given the body apart from the request.
  using BodyHandler = std::function<void(const httplib::Request&, const std::string& body, httplib::Response&)>;

  // Forms and every route that takes no body.
  static constexpr std::size_t FormBodyLimit = 8 * 1024;
  // A whole user record.
  static constexpr std::size_t ProfileBodyLimit = 1024 * 1024;
  // Phrases to voice: 200 of 500 characters, each character up to four UTF-8 bytes sent as %XX.
  static constexpr std::size_t VoicingBodyLimit = 1280 * 1024;

  Listener(std::string name, FaultTable& faults, RequestLog* requestLog, bool verbose);

  const std::string& Name() const { return name; }

  void Get(const std::string& pattern, Handler handler);
  void Post(const std::string& pattern, Handler handler) { Post(pattern, FormBodyLimit, std::move(handler)); }
  void Post(const std::string& pattern, std::size_t bodyLimit, Handler handler);
  // For URL-encoded forms over 8 kB: httplib refuses those that it reads itself with a bare 413,
  // so these routes read their body on their own.
  void PostLargeForm(const std::string& pattern, std::size_t bodyLimit, BodyHandler handler);
  void Put(const std::string& pattern, Handler handler) { Put(pattern, FormBodyLimit, std::move(handler)); }
  void Put(const std::string& pattern, std::size_t bodyLimit, Handler handler);
  void Delete(const std::string& pattern, Handler handler);

  // GET and HEAD of `urlPrefix` + X answer with the content file X.
  void ServeContent(const std::string& urlPrefix, const ContentStore& content);
  // Must come last: patterns are tried in the order they were added.
  void AnswerNotFoundForTheRest();

  // Binds 127.0.0.1 (port 0 picks a free one) and returns the port; throws std::runtime_error.
  int Bind(int port);
  // Blocks serving until Stop(); returns false when serving ended for another reason.
  bool Run();
  bool IsRunning() const { return http.is_running(); }
  // A stopped listener waits out no injected delay.
  void Stop();

  // Answers the requests read from `stream` one after another until its bytes end or a request
  // closes the connection: the routes as a socket client meets them, less the socket's time and
  // size limits, so raw bytes can be fed to them in process (the request fuzz target).
  void ServeConnection(httplib::Stream& stream);

  // Test-control routes ("/__…") skip faults and the request log, so tests can always reach them
  // and counts of the application's own requests stay exact.
  static bool IsControlPath(const std::string& path);
  static bool IsLoopbackClient(const httplib::Request& request);
  static void AnswerText(httplib::Response& response, int status, const std::string& text);

 private:
  struct BodyLimit {
    std::string method;
    std::regex pattern;
    std::size_t bytes;
  };

  void LimitBody(const std::string& method, const std::string& pattern, std::size_t bytes);
  // The limit of the route the request goes to, found as httplib finds the route.
  std::size_t BodyLimitFor(const httplib::Request& request) const;
  // Answers a request whose body is over its route's limit, or of a length not known in advance.
  bool RefuseBody(const httplib::Request& request, httplib::Response& response) const;
  Handler WithFaults(Handler handler);
  void ApplyDropFault(const httplib::Request& request, httplib::Response& response);
  httplib::Server::HandlerResponse BeforeRouting(const httplib::Request& request, httplib::Response& response);
  void WaitUnlessStopping(double seconds);
  static void CutBodyAfter(httplib::Response& response, std::size_t bytes);

  std::string name;
  FaultTable& faults;
  RequestLog* requestLog;
  std::vector<BodyLimit> bodyLimits;
  HttpServer http;

  std::mutex stopMutex;
  std::condition_variable stopSignal;
  bool stopping = false;
};

}  // namespace server
