// The listeners send at once: with Nagle's algorithm, a client's second request
// on a kept-alive connection (the start's HEAD, then its GET) waits for the
// acknowledgement of the first answer's last segment.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "content_folder.h"
#include "orvessa_server.h"

namespace {

using testsupport::ContentFolder;

int LocalPort(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 || address.sin_family != AF_INET) return -1;
  return ntohs(address.sin_port);
}

// This process's sockets bound to the port: the listening one and those it accepted.
std::vector<int> SocketsOnPort(int port) {
  std::vector<int> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    int fd = -1;
    try {
      fd = std::stoi(entry.path().filename().string());
    } catch (const std::exception&) {
      continue;
    }
    if (LocalPort(fd) == port) found.push_back(fd);
  }
  return found;
}

// A kept-alive connection that has had one answer, so the server holds its accepted socket.
int ConnectAndAsk(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return -1;
  const std::string request = "HEAD /data/700/config.json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  if (send(fd, request.data(), request.size(), 0) != static_cast<ssize_t>(request.size())) return -1;
  std::string answer;
  char buffer[512];
  while (answer.find("\r\n\r\n") == std::string::npos) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return -1;
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  return fd;
}

TEST(SocketOptionsTest, ListeningAndAcceptedSocketsSendWithoutDelay) {
  ContentFolder content;
  content.Write("data/700/config.json", R"({"version":1})");
  server::ServerOptions options;
  options.appPort = 0;
  options.cdnPort = 0;
  options.contentDir = content.Root().string();
  server::OrvessaServer server(options);
  server.Start([] {});
  for (const auto& [name, port] : {std::pair{"app", server.AppPort()}, std::pair{"cdn", server.CdnPort()}}) {
    SCOPED_TRACE(name);
    const int client = ConnectAndAsk(port);
    ASSERT_GE(client, 0);
    const auto sockets = SocketsOnPort(port);
    EXPECT_GE(sockets.size(), 2u) << "the listening socket and the accepted one";
    for (int fd : sockets) {
      int noDelay = 0;
      socklen_t length = sizeof noDelay;
      ASSERT_EQ(getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, &length), 0);
      EXPECT_NE(noDelay, 0) << "socket " << fd;
    }
    close(client);
  }
  server.Stop();
}

}  // namespace
