/*
 * Plays the browser's part in an authorization without showing a page. Complete fetches the
 * authorization page, copies its hidden fields into a form together with the given answers, posts
 * it and takes the redirect address from the reply. Fetch does both exchanges one after the other
 * on blocking sockets, while the redirect goes out through engine::HttpClient and its answer is
 * not waited for.
 */
#include "platform/authorization_browser.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <regex>
#include <vector>

#include "engine/core/error.h"
#include "engine/net/http_client.h"

namespace platform {
namespace {

struct Url {
  std::string host;
  int port = 80;
  std::string target;  // path and query
};

Url ParseUrl(const std::string& url) {
  // An address ending in host:8080/a?b=1 yields port 8080 and target /a?b=1; where port and path
  // are left out they become 80 and /.
  static const std::regex shape(R"(http://([^/:]+)(?::(\d+))?(/.*)?)");
  std::smatch match;
  if (!std::regex_match(url, match, shape)) throw engine::Error("The browser cannot open " + url);
  return {match[1], match[2].matched ? std::stoi(match[2]) : 80, match[3].matched ? match[3].str() : "/"};
}

struct Response {
  int status = 0;
  std::map<std::string, std::string> headers;
  std::string body;
};

// One request on a connection of its own, to a server on this machine.
Response Fetch(const std::string& method, const std::string& url, const std::string& body = "") {
  const Url where = ParseUrl(url);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(where.port));
  if (inet_pton(AF_INET, where.host.c_str(), &address.sin_addr) != 1) {
    throw engine::Error("The browser reaches only numeric addresses here: " + url);
  }
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw engine::Error(std::string("The browser has no socket: ") + std::strerror(errno));
  // Closes the descriptor on every way out, including the throws below.
  std::unique_ptr<int, void (*)(int*)> closer(new int(fd), [](int* p) {
    close(*p);
    delete p;
  });
  // The ten seconds bound each single blocking call, not the exchange as a whole.
  timeval limit{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    throw engine::Error("The browser cannot connect to " + url + ": " + std::strerror(errno));
  }
  std::string request = method + " " + where.target + " HTTP/1.1\r\nHost: " + where.host + ":" +
                        std::to_string(where.port) + "\r\nUser-Agent: Orvessa driver browser\r\nAccept: text/html\r\n" +
                        "Connection: close\r\n";
  if (method == "POST") {
    request +=
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  }
  request += "\r\n" + body;
  // send may take only part of the request, hence the loop. MSG_NOSIGNAL turns a closed connection
  // into an error return instead of a SIGPIPE.
  for (std::size_t sent = 0; sent < request.size();) {
    const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) throw engine::Error("The browser cannot send to " + url);
    sent += static_cast<std::size_t>(n);
  }
  std::string raw;
  char buffer[8192];
  // The request asked for Connection: close, so the end of the stream marks the end of the answer
  // and Content-Length is not consulted.
  for (;;) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n < 0) throw engine::Error("The browser got no answer from " + url);
    if (n == 0) break;
    raw.append(buffer, static_cast<std::size_t>(n));
  }
  const auto headEnd = raw.find("\r\n\r\n");
  if (headEnd == std::string::npos || !raw.starts_with("HTTP/1.")) throw engine::Error("No HTTP answer from " + url);
  Response response;
  response.status = std::atoi(raw.c_str() + raw.find(' ') + 1);
  std::size_t at = raw.find("\r\n") + 2;
  // The last header's line end is also the start of the blank-line mark, so lineEnd equals headEnd
  // there and the next step moves past it, ending the loop.
  while (at < headEnd) {
    const auto lineEnd = raw.find("\r\n", at);
    const std::string line = raw.substr(at, lineEnd - at);
    if (const auto colon = line.find(':'); colon != std::string::npos) {
      std::string name = line.substr(0, colon);
      // Header names are case-insensitive, so they are stored in lower case for lookups such as
      // "location"; a repeated header keeps its last value.
      for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      std::string value = line.substr(colon + 1);
      value.erase(0, value.find_first_not_of(' '));
      response.headers[name] = value;
    }
    at = lineEnd + 2;
  }
  response.body = raw.substr(headEnd + 4);
  return response;
}

std::string Unescape(std::string text) {
  // The ampersand comes last so that nothing is decoded twice: &amp;lt; ends as &lt; and not as <.
  const std::pair<const char*, const char*> entities[] = {
      {"&quot;", "\""}, {"&#39;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
  for (const auto& [entity, plain] : entities) {
    for (auto at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
      text.replace(at, std::strlen(entity), plain);
    }
  }
  return text;
}

std::string FormEncode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      // A space is byte 32, hex 20, so it becomes %20 rather than a plus sign.
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Redirects sent on, kept until they end.
std::vector<std::shared_ptr<engine::HttpRequest>>& Pending() {
  static std::vector<std::shared_ptr<engine::HttpRequest>> pending;
  return pending;
}

}  // namespace

std::string AuthorizationBrowser::Complete(const std::string& authorizationUrl, const Answer& answer) {
  const Response page = Fetch("GET", authorizationUrl);
  if (page.status != 200)
    throw engine::Error("The authorization page answered " + std::to_string(page.status) + ": " + page.body);
  std::string form;
  // Matches only inputs written with exactly these attributes in this order; the captured values
  // are still HTML-escaped.
  static const std::regex hidden(R"re(<input type="hidden" name="([^"]*)" value="([^"]*)">)re");
  for (auto it = std::sregex_iterator(page.body.begin(), page.body.end(), hidden); it != std::sregex_iterator(); ++it) {
    // The page's HTML escaping has to come off before the form encoding goes on, or the server
    // would get the entities as text. The trailing & joins the fields added below.
    form += FormEncode(Unescape((*it)[1])) + "=" + FormEncode(Unescape((*it)[2])) + "&";
  }
  // Tested before the answers are added, since after that the form could no longer be empty.
  if (form.empty()) throw engine::Error("The authorization page has no form");
  form +=
      "email=" + FormEncode(answer.email) + "&name=" + FormEncode(answer.name) + "&answer=" + FormEncode(answer.answer);
  // The form posts back to the page's own address.
  const std::string action = authorizationUrl.substr(0, authorizationUrl.find('?'));
  const Response submitted = Fetch("POST", action, form);
  const auto location = submitted.headers.find("location");
  if (submitted.status / 100 != 3 || location == submitted.headers.end()) {
    throw engine::Error("The authorization form answered " + std::to_string(submitted.status) + ": " + submitted.body);
  }
  auto& pending = Pending();
  // Finished requests are dropped at the next call rather than when they end, so the list does not
  // grow with every authorization.
  std::erase_if(pending, [](const auto& request) { return request->IsDone(); });
  auto redirect = engine::HttpRequest::Get(location->second);
  redirect->SetTimeout(10);
  engine::HttpClient::Instance().Send(redirect);
  pending.push_back(redirect);
  return location->second;
}

}  // namespace platform
