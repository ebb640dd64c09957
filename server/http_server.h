#pragma once

#include <httplib.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace server {

// httplib's server, with its connections read through ConnectionStream (time and size limits for
// a request's head and body) and served by a WorkerPool that grows, so a crowd of slow clients
// cannot keep a normal request from its answer. A connection is closed after a request whose body
// was not read to its end, as its next bytes would be the rest of that body.
class HttpServer : public httplib::Server {
 public:
  HttpServer();

  // As bind_to_port and bind_to_any_port, with room for a burst of connections waiting to be
  // accepted (httplib leaves room for five; the rest would retry only a second later).
  bool BindToPort(const std::string& host, int port);
  int BindToAnyPort(const std::string& host);

  // The body length a request declares; empty without a Content-Length, for a malformed one and
  // when a Transfer-Encoding leaves the length open.
  static std::optional<std::uint64_t> DeclaredBodyLength(const httplib::Request& request);

  // Reads one request from any stream and answers it there.
  using httplib::Server::process_request;

 private:
  bool process_and_close_socket(socket_t sock) override;
};

}  // namespace server
