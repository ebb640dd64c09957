/*
 * Carries one client connection over a non-owned buffer of socket bytes and a budget for reading.
 * BeginPhase sets the budget, and read then serves bytes from the buffer, going to the socket when
 * it is empty. Before the first BeginPhase the budget is zero, so a read fails. Waits go through
 * WaitFor, which polls in short steps and gives up on reading once the listening socket is gone.
 * Close releases the socket, so it comes last.
 */
#include "connection_stream.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace server {

namespace {

using namespace std::chrono_literals;

// No single read or write waits longer than this, whatever its phase still allows.
constexpr auto IdleTimeout = 5s;
// How often a wait looks whether the server stops.
constexpr auto PollStep = 100ms;
// Reading away an unread body before closing, so the client sees the answer.
constexpr auto LingerTime = 500ms;
// Checked before each read, so the last one may pass it by less than a buffer.
constexpr std::size_t LingerBytes = 1 << 20;

// On failure `ip` and `port` keep the values the caller gave them.
void AddressOf(socket_t sock, bool peer, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  auto* raw = reinterpret_cast<sockaddr*>(&address);
  if ((peer ? getpeername(sock, raw, &length) : getsockname(sock, raw, &length)) != 0) {
    return;
  }
  char host[NI_MAXHOST];
  char service[NI_MAXSERV];
  if (getnameinfo(raw, length, host, sizeof host, service, sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
    ip = host;
    port = std::atoi(service);
  }
}

}  // namespace

ConnectionStream::ConnectionStream(socket_t socket, const std::atomic<socket_t>& listening)
    : sock(socket), listening(listening) {}

// The buffer is left alone, since it may already hold the first bytes of this phase, read from the
// socket along with the last one. The latest possible time marks a clock that has not started.
void ConnectionStream::BeginPhase(std::size_t bytes, Clock::duration total) {
  phaseLeft = bytes;
  phaseRead = 0;
  phaseTotal = total;
  phaseDeadline = Clock::time_point::max();
}

// Bytes left over from the last request already belong to the next one, so there is nothing to
// wait for.
bool ConnectionStream::AwaitRequest(Clock::duration timeout) {
  if (bufferStart < bufferEnd) {
    return true;
  }
  if (!WaitFor(POLLIN, Clock::now() + timeout)) {
    return false;
  }
  // Readable also when the client hung up: look before a request is parsed from nothing.
  char byte;
  // Peeking leaves the byte in the socket for read to deliver; 0 means the client closed its side.
  const ssize_t n = recv(sock, &byte, 1, MSG_PEEK);
  return n > 0;
}

void ConnectionStream::Close(bool lingering) {
  if (lingering) {
    // Only sending ends here, so the client sees the answer's end while its remaining bytes are
    // still taken in. Closing with unread bytes would make TCP send a reset.
    shutdown(sock, SHUT_WR);
    const auto deadline = Clock::now() + LingerTime;
    std::size_t drained = 0;
    while (drained < LingerBytes && WaitFor(POLLIN, deadline)) {
      const ssize_t n = recv(sock, buffer.data(), buffer.size(), 0);
      if (n <= 0) {
        break;
      }
      drained += static_cast<std::size_t>(n);
    }
  }
  shutdown(sock, SHUT_RDWR);
  close(sock);
}

ConnectionStream::Clock::time_point ConnectionStream::ReadDeadline() const {
  const auto now = Clock::now();
  if (phaseDeadline == Clock::time_point::max()) {
    phaseDeadline = now + phaseTotal;
  }
  // With a phase of 12 s whose clock started at 0, a wait begun at 3 s ends at 8 s, and one begun
  // at 10 s ends at 12 s, not 15 s.
  return std::min(phaseDeadline, now + IdleTimeout);
}

bool ConnectionStream::is_readable() const {
  return bufferStart < bufferEnd || (phaseLeft > 0 && WaitFor(POLLIN, ReadDeadline()));
}

bool ConnectionStream::is_writable() const { return WaitFor(POLLOUT, Clock::now() + IdleTimeout); }

ssize_t ConnectionStream::read(char* ptr, size_t size) {
  if (size == 0) {
    return 0;
  }
  // Over the phase's limits a read fails, as on a broken connection.
  if (phaseLeft == 0) {
    return -1;
  }
  // The socket is asked only when the buffer is empty, so buffered bytes are served without a wait
  // or a look at the deadline.
  if (bufferStart == bufferEnd) {
    if (!WaitFor(POLLIN, ReadDeadline())) {
      return -1;
    }
    ssize_t n;
    do {
      n = recv(sock, buffer.data(), buffer.size(), 0);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
      return n;
    }
    bufferStart = 0;
    bufferEnd = static_cast<std::size_t>(n);
  }
  // The buffer may hold more than the phase allows: with 100 bytes left in the phase, 300 buffered
  // and 200 asked for, 100 are copied, the next read fails, and the other 200 stay for a later
  // phase.
  const std::size_t count = std::min({size, phaseLeft, bufferEnd - bufferStart});
  std::memcpy(ptr, buffer.data() + bufferStart, count);
  bufferStart += count;
  phaseLeft -= count;
  phaseRead += count;
  return static_cast<ssize_t>(count);
}

ssize_t ConnectionStream::write(const char* ptr, size_t size) {
  if (!is_writable()) {
    return -1;
  }
  ssize_t n;
  do {
    n = send(sock, ptr, size, MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  // May be fewer bytes than `size`; the caller sends the rest.
  return n;
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const { AddressOf(sock, true, ip, port); }

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const { AddressOf(sock, false, ip, port); }

bool ConnectionStream::WaitFor(short events, Clock::time_point deadline) const {
  // An answer being written is let finish; only waiting for a client's bytes ends with the server.
  while (events != POLLIN || listening != INVALID_SOCKET) {
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) {
      return false;
    }
    // Rounded up, as 0.4 ms cut to 0 would make poll return at once and the loop spin until the
    // deadline. With 250 ms left the steps are 100, 100 and 50 ms.
    const auto step = std::chrono::ceil<std::chrono::milliseconds>(std::min<Clock::duration>(left, PollStep));
    pollfd ready{sock, events, 0};
    const int result = poll(&ready, 1, static_cast<int>(step.count()));
    // An error or hang-up also counts as ready; the recv or send that follows reports it.
    if (result > 0) {
      return true;
    }
    if (result < 0 && errno != EINTR) {
      return false;
    }
  }
  return false;
}

}  // namespace server
