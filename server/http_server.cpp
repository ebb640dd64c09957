#include "http_server.h"

#include <sys/socket.h>

#include <charconv>
#include <chrono>
#include <string>

#include "connection_stream.h"
#include "worker_pool.h"

namespace server {

namespace {

using namespace std::chrono_literals;

// A request line and its headers arrive within this time and size, however they are spread out.
constexpr auto HeadTime = 5s;
constexpr std::size_t HeadBytes = 32 * 1024;
// A body of the largest size a route takes arrives within this time.
constexpr auto BodyTime = 10s;
// Well above any crowd of test clients; only beyond it do connections wait for a worker.
constexpr std::size_t MaxWorkers = 1024;

}  // namespace

HttpServer::HttpServer() {
  new_task_queue = [] { return new WorkerPool(MaxWorkers); };
}

bool HttpServer::BindToPort(const std::string& host, int port) {
  return bind_to_port(host, port) && ::listen(svr_sock_, SOMAXCONN) == 0;
}

int HttpServer::BindToAnyPort(const std::string& host) {
  const int port = bind_to_any_port(host);
  return port > 0 && ::listen(svr_sock_, SOMAXCONN) == 0 ? port : -1;
}

std::optional<std::uint64_t> HttpServer::DeclaredBodyLength(const httplib::Request& request) {
  if (request.has_header("Transfer-Encoding") || !request.has_header("Content-Length")) {
    return std::nullopt;
  }
  const std::string text = request.get_header_value("Content-Length");
  std::uint64_t length = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return length;
}

bool HttpServer::process_and_close_socket(socket_t sock) {
  ConnectionStream stream(sock, svr_sock_);
  bool answered = true;
  bool bodyLeftUnread = false;
  for (std::size_t count = keep_alive_max_count_; count > 0; --count) {
    if (!stream.AwaitRequest(std::chrono::seconds(keep_alive_timeout_sec_))) {
      break;
    }
    stream.BeginPhase(HeadBytes, HeadTime);
    bool headRead = false;
    std::optional<std::uint64_t> bodyLength;
    bool closedByClient = false;
    answered = process_request(stream, count == 1, closedByClient, [&](httplib::Request& request) {
      headRead = true;
      bodyLength = request.has_header("Transfer-Encoding") || request.has_header("Content-Length")
                       ? DeclaredBodyLength(request)
                       : 0;
      stream.BeginPhase(bodyLength.value_or(0), BodyTime);
    });
    bodyLeftUnread = !headRead || !bodyLength || stream.PhaseBytesRead() != *bodyLength;
    if (!answered || closedByClient || bodyLeftUnread) {
      break;
    }
  }
  stream.Close(bodyLeftUnread);
  return answered;
}

}  // namespace server
