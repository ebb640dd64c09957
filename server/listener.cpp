#include "listener.h"

#include <chrono>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "content_store.h"
#include "fault_table.h"
#include "request_log.h"

namespace server {

namespace {

constexpr const char* Host = "127.0.0.1";
// Short, so a stop does not wait long on idle kept-alive connections.
constexpr time_t KeepAliveSeconds = 2;

// httplib binds with SO_REUSEPORT, so a second server would share a port in use and split its
// requests. A plain bind first finds the port taken.
bool PortIsFree(int port) {
  const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) {
    return false;
  }
  const int yes = 1;
  setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, Host, &address.sin_addr);
  const bool bound = bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(probe);
  return bound;
}

}  // namespace

Listener::Listener(std::string name, FaultTable& faults, RequestLog* requestLog, bool verbose)
    : name(std::move(name)), faults(faults), requestLog(requestLog) {
  http.set_keep_alive_timeout(KeepAliveSeconds);
  // An answer goes out whole at once: with Nagle's algorithm the next request on a kept-alive
  // connection (a HEAD, then its GET) waits for the acknowledgement of the last one's tail.
  http.set_tcp_nodelay(true);
  // Before a client that asked sends its body, so a refused one is never sent.
  http.set_expect_100_continue_handler([this](const httplib::Request& request, httplib::Response& response) {
    return RefuseBody(request, response) ? response.status : 100;
  });
  http.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
    return BeforeRouting(request, response);
  });
  // Runs just before the answer goes out, so a client holding its answer finds the line logged.
  http.set_post_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
    if (this->requestLog != nullptr && !IsControlPath(request.path)) {
      this->requestLog->Append(this->name, request.method, request.path, response.status);
    }
  });
  if (verbose) {
    http.set_logger([this](const httplib::Request& request, const httplib::Response& response) {
      // One write per line, so lines from several threads never interleave.
      const std::string line = "[" + this->name + "] " + request.method + " " + request.path + " -> " +
                               std::to_string(response.status) + "\n";
      std::cerr.write(line.data(), static_cast<std::streamsize>(line.size()));
    });
  }
  http.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr error) {
    std::string message = "Internal error";
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      message += ": " + std::string(e.what());
    } catch (...) {
    }
    std::cerr << message << std::endl;
    AnswerText(response, 500, message);
  });
}

void Listener::Get(const std::string& pattern, Handler handler) { http.Get(pattern, WithFaults(std::move(handler))); }

void Listener::Post(const std::string& pattern, std::size_t bodyLimit, Handler handler) {
  LimitBody("POST", pattern, bodyLimit);
  http.Post(pattern, WithFaults(std::move(handler)));
}

void Listener::PostLargeForm(const std::string& pattern, std::size_t bodyLimit, BodyHandler handler) {
  LimitBody("POST", pattern, bodyLimit);
  http.Post(pattern, [this, handler = std::move(handler)](const httplib::Request& request, httplib::Response& response,
                                                          const httplib::ContentReader& reader) {
    // The length was checked against the limit from the headers, before any of it was read.
    std::string body;
    if (!reader([&](const char* data, std::size_t length) {
          body.append(data, length);
          return true;
        })) {
      AnswerText(response, 400, "The request body could not be read in full");
      return;
    }
    handler(request, body, response);
    ApplyDropFault(request, response);
  });
}

void Listener::Put(const std::string& pattern, std::size_t bodyLimit, Handler handler) {
  LimitBody("PUT", pattern, bodyLimit);
  http.Put(pattern, WithFaults(std::move(handler)));
}

void Listener::Delete(const std::string& pattern, Handler handler) {
  http.Delete(pattern, WithFaults(std::move(handler)));
}

void Listener::ServeContent(const std::string& urlPrefix, const ContentStore& content) {
  // httplib routes HEAD to the GET handlers and leaves the body out itself.
  Get(urlPrefix + "(.*)", [&content](const httplib::Request& request, httplib::Response& response) {
    auto file = content.Read(request.matches[1]);
    if (!file) {
      AnswerText(response, 404, "Not found: " + request.path);
      return;
    }
    response.status = 200;
    response.set_content(std::move(file->body), file->contentType);
  });
}

void Listener::AnswerNotFoundForTheRest() {
  const auto notFound = [](const httplib::Request& request, httplib::Response& response) {
    AnswerText(response, 404, "Not found: " + request.path);
  };
  Get(".*", notFound);
  Post(".*", notFound);
  Put(".*", notFound);
  Delete(".*", notFound);
}

int Listener::Bind(int port) {
  if (port == 0) {
    const int picked = http.BindToAnyPort(Host);
    if (picked <= 0) {
      throw std::runtime_error("the " + name + " listener could not bind a free port on " + Host);
    }
    return picked;
  }
  if (!PortIsFree(port) || !http.BindToPort(Host, port)) {
    throw std::runtime_error("the " + name + " listener could not bind " + Host + ":" + std::to_string(port) +
                             " (in use?)");
  }
  return port;
}

bool Listener::Run() {
  const bool ended = http.listen_after_bind();
  std::lock_guard lock(stopMutex);
  return ended || stopping;
}

void Listener::Stop() {
  {
    std::lock_guard lock(stopMutex);
    stopping = true;
  }
  stopSignal.notify_all();
  http.stop();
}

void Listener::ServeConnection(httplib::Stream& stream) {
  bool closed = false;
  while (!closed && stream.is_readable()) {
    if (!http.process_request(stream, false, closed, nullptr)) {
      return;
    }
  }
}

bool Listener::IsControlPath(const std::string& path) { return path.starts_with("/__"); }

bool Listener::IsLoopbackClient(const httplib::Request& request) {
  const std::string& address = request.remote_addr;
  return address.starts_with("127.") || address == "::1" || address.starts_with("::ffff:127.");
}

void Listener::AnswerText(httplib::Response& response, int status, const std::string& text) {
  response.status = status;
  // These statuses have no body; one sent anyway would be read as the start of the next answer
  // on the same connection.
  if (status == 204 || status == 304 || (status >= 100 && status < 200)) {
    return;
  }
  response.set_content(text, "text/plain");
}

void Listener::LimitBody(const std::string& method, const std::string& pattern, std::size_t bytes) {
  bodyLimits.push_back({method, std::regex(pattern), bytes});
}

std::size_t Listener::BodyLimitFor(const httplib::Request& request) const {
  for (const auto& limit : bodyLimits) {
    if (limit.method == request.method && std::regex_match(request.path, limit.pattern)) {
      return limit.bytes;
    }
  }
  return FormBodyLimit;
}

bool Listener::RefuseBody(const httplib::Request& request, httplib::Response& response) const {
  const bool hasBody = request.has_header("Content-Length") || request.has_header("Transfer-Encoding");
  if (!hasBody) {
    return false;
  }
  const auto encoding = request.get_header_value("Content-Encoding");
  if (!encoding.empty() && encoding != "identity") {
    // Unpacked, its size would be known only once read.
    AnswerText(response, 415, "Request bodies are taken unencoded only");
  } else if (request.has_header("Transfer-Encoding")) {
    AnswerText(response, 411, "A request body needs a Content-Length");
  } else if (const auto length = HttpServer::DeclaredBodyLength(request); !length) {
    AnswerText(response, 400, "Malformed Content-Length");
  } else if (const auto limit = BodyLimitFor(request); *length > limit) {
    AnswerText(response, 413,
               "Request body of " + std::to_string(*length) + " bytes, over the limit of " + std::to_string(limit) +
                   " for " + request.method + " " + request.path);
  } else {
    return false;
  }
  response.set_header("Connection", "close");
  return true;
}

Listener::Handler Listener::WithFaults(Handler handler) {
  return [this, handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
    handler(request, response);
    ApplyDropFault(request, response);
  };
}

void Listener::ApplyDropFault(const httplib::Request& request, httplib::Response& response) {
  if (IsControlPath(request.path)) {
    return;
  }
  const auto plan = faults.PlanFor(name, request.path);
  if (plan.dropBytes) {
    CutBodyAfter(response, *plan.dropBytes);
  }
}

httplib::Server::HandlerResponse Listener::BeforeRouting(const httplib::Request& request, httplib::Response& response) {
  if (RefuseBody(request, response)) {
    return httplib::Server::HandlerResponse::Handled;
  }
  if (IsControlPath(request.path)) {
    return httplib::Server::HandlerResponse::Unhandled;
  }
  const auto plan = faults.PlanFor(name, request.path);
  if (plan.delaySeconds) {
    WaitUnlessStopping(*plan.delaySeconds);
  }
  if (!plan.status) {
    return httplib::Server::HandlerResponse::Unhandled;
  }
  AnswerText(response, *plan.status, "Injected status " + std::to_string(*plan.status));
  if (plan.dropBytes) {
    CutBodyAfter(response, *plan.dropBytes);
  }
  return httplib::Server::HandlerResponse::Handled;
}

void Listener::WaitUnlessStopping(double seconds) {
  std::unique_lock lock(stopMutex);
  stopSignal.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping; });
}

void Listener::CutBodyAfter(httplib::Response& response, std::size_t bytes) {
  // The headers still announce the whole body; the provider then gives up after `bytes`, which
  // makes httplib close the connection mid-body.
  auto body = std::make_shared<std::string>(std::move(response.body));
  response.body.clear();
  const std::string contentType = response.get_header_value("Content-Type");
  response.headers.erase("Content-Type");
  response.set_content_provider(body->size(), contentType,
                                [body, bytes](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                  if (offset >= bytes) {
                                    return false;
                                  }
                                  return sink.write(body->data() + offset, std::min(length, bytes - offset));
                                });
}

}  // namespace server
