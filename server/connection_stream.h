#pragma once

#include <httplib.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

namespace server {

// One client connection as httplib reads and writes it, with limits on reading: each phase of a
// request (its head, then its body) may read so many bytes, within a time counted from the phase's
// first read, so a client that trickles its bytes cannot hold a worker for longer than that.
class ConnectionStream : public httplib::Stream {
 public:
  using Clock = std::chrono::steady_clock;

  // `listening` is the server's listening socket; once it is closed, waits for reading end at once.
  ConnectionStream(socket_t socket, const std::atomic<socket_t>& listening);
  ConnectionStream(const ConnectionStream&) = delete;
  ConnectionStream& operator=(const ConnectionStream&) = delete;

  // Starts a phase in which at most `bytes` are read, all within `total`.
  void BeginPhase(std::size_t bytes, Clock::duration total);
  std::size_t PhaseBytesRead() const { return phaseRead; }

  // Waits up to `timeout` for the first byte of the next request; false when none came, the
  // client hung up or the server stops.
  bool AwaitRequest(Clock::duration timeout);

  // Shuts the connection. With `lingering`, it first stops sending and reads for a moment what the
  // client still sends (a body nobody reads), so the answer is not lost to a reset.
  void Close(bool lingering);

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return sock; }

 private:
  // Polls in short steps until `events` or `deadline`, so a stopping server ends a wait to read.
  bool WaitFor(short events, Clock::time_point deadline) const;
  Clock::time_point ReadDeadline() const;

  socket_t sock;
  const std::atomic<socket_t>& listening;

  std::array<char, 4096> buffer{};
  std::size_t bufferStart = 0;
  std::size_t bufferEnd = 0;

  std::size_t phaseLeft = 0;
  std::size_t phaseRead = 0;
  Clock::duration phaseTotal{};
  // Set at the phase's first read, so time spent answering (a delay fault) is not counted.
  mutable Clock::time_point phaseDeadline = Clock::time_point::max();
};

}  // namespace server
