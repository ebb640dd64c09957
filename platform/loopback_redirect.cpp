/*
 * Runs a small HTTP listener on the loopback address that a frame loop can poll without blocking.
 * Open binds a port the system picks, RedirectUri then names it, and Poll accepts waiting
 * connections, gathers their bytes in connections_ and answers those whose request head has ended.
 * A GET for Path hands its decoded query to the caller; other requests get an error status. Answer
 * closes the descriptor it wrote to, while Close releases the listener and the connections still
 * pending.
 */
#include "platform/loopback_redirect.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/core/error.h"

namespace platform {
namespace {

// A request head that has not ended by now is not a browser's redirect.
constexpr std::size_t MaxHead = 16 * 1024;
// Further connections wait in the listen queue until a slot frees.
constexpr std::size_t MaxConnections = 8;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Undoes form encoding: "a%2Fb+c" becomes "a/b c", as 2 * 16 + 15 = 47 is the slash. A percent
// sign without two hex digits after it is kept, so "100%" comes out unchanged.
std::string Decode(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK); }

const char* Page =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Orvessa</title></head>"
    "<body style=\"font-family:sans-serif;text-align:center;padding:3em\">"
    "<p>You can close this page and return to Orvessa.</p></body></html>";

}  // namespace

LoopbackRedirect::~LoopbackRedirect() { Close(); }

void LoopbackRedirect::Open() {
  Close();
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) throw engine::Error(std::string("No socket for the sign-in redirect: ") + std::strerror(errno));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 asks the system for a free one; getsockname below reads back which it chose.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 8) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    // Taken before Close, whose own calls may overwrite errno.
    const std::string reason = std::strerror(errno);
    Close();
    throw engine::Error("The sign-in redirect cannot listen on 127.0.0.1: " + reason);
  }
  // The flags accept4 takes in Poll apply to the accepted socket only; a blocking listener would
  // stall the frame loop whenever nobody is connecting.
  SetNonBlocking(listener_);
  port_ = ntohs(address.sin_port);
}

void LoopbackRedirect::Close() {
  for (auto& connection : connections_) close(connection.fd);
  connections_.clear();
  if (listener_ >= 0) close(listener_);
  listener_ = -1;
  port_ = 0;
}

std::string LoopbackRedirect::RedirectUri() const { return "http://127.0.0.1:" + std::to_string(port_) + Path; }

std::map<std::string, std::string> LoopbackRedirect::ParseQuery(const std::string& query) {
  std::map<std::string, std::string> fields;
  std::size_t start = 0;
  // For "a=1&b" (size 5) start goes 0, 4, 6 and the loop ends, giving a = "1" and b = "".
  while (start <= query.size()) {
    const auto end = std::min(query.find('&', start), query.size());
    const std::string pair = query.substr(start, end - start);
    if (!pair.empty()) {
      const auto equals = pair.find('=');
      // Splitting comes before decoding, so an encoded "&" or "=" stays inside its value. Only the
      // first "=" separates: "x=a=b" gives "a=b". A repeated name keeps its last value.
      fields[Decode(pair.substr(0, equals))] = equals == std::string::npos ? "" : Decode(pair.substr(equals + 1));
    }
    start = end + 1;
  }
  return fields;
}

void LoopbackRedirect::Answer(int fd, int status, const std::string& body) {
  const std::string reason = status == 200 ? "OK" : status == 404 ? "Not Found" : "Bad Request";
  const std::string response =
      "HTTP/1.1 " + std::to_string(status) + " " + reason +
      "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
      "\r\nConnection: close\r\n\r\n" + body;
  // The answer is small: it fits the socket's buffer, so a non-blocking send takes it whole.
  (void)send(fd, response.data(), response.size(), MSG_NOSIGNAL);
  // Poll must drop the connection after this, or Close would close the same number again, perhaps
  // reused by then.
  close(fd);
}

std::optional<std::map<std::string, std::string>> LoopbackRedirect::Poll() {
  if (listener_ < 0) return std::nullopt;
  while (connections_.size() < MaxConnections) {
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) break;
    connections_.push_back({fd, {}});
  }
  std::optional<std::map<std::string, std::string>> answer;
  for (auto it = connections_.begin(); it != connections_.end();) {
    char buffer[4096];
    bool closed = false;
    for (;;) {
      const ssize_t n = recv(it->fd, buffer, sizeof buffer, 0);
      if (n > 0) {
        it->head.append(buffer, static_cast<std::size_t>(n));
        if (it->head.size() > MaxHead) break;
        continue;
      }
      // errno means something only after a negative result. An empty socket just ends this round's
      // reading; an end of stream or another error means no more bytes will come.
      closed = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
      break;
    }
    const auto end = it->head.find("\r\n\r\n");
    // The head is still growing: its bytes stay in the connection for the next Poll.
    if (end == std::string::npos && it->head.size() <= MaxHead && !closed) {
      ++it;
      continue;
    }
    const auto lineEnd = it->head.find("\r\n");
    const std::string line = it->head.substr(0, lineEnd);
    const auto space = line.find(' ');
    // "GET /callback?code=1 HTTP/1.1" yields the method "GET", the path "/callback" and the query
    // "code=1". Without a second space the target stays empty and a GET ends in a 404.
    const auto secondSpace = space == std::string::npos ? space : line.find(' ', space + 1);
    const std::string method = line.substr(0, space);
    const std::string target =
        secondSpace == std::string::npos ? std::string() : line.substr(space + 1, secondSpace - space - 1);
    const auto question = target.find('?');
    const std::string path = target.substr(0, question);
    if (end == std::string::npos || method != "GET") {
      Answer(it->fd, 400, "");
    } else if (path != Path || answer) {
      Answer(it->fd, 404, "");
    } else {
      answer = ParseQuery(question == std::string::npos ? std::string() : target.substr(question + 1));
      Answer(it->fd, 200, Page);
    }
    it = connections_.erase(it);
  }
  return answer;
}

}  // namespace platform
