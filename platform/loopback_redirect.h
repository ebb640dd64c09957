#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The application's end of a sign-in in the system browser: a listener on 127.0.0.1, on a
// port the system picks, that takes the provider's redirect. Nothing blocks: Poll, called
// from the frame loop, accepts and reads what has arrived and answers the browser with a
// page that sends the user back to the application.
class LoopbackRedirect {
 public:
  static constexpr const char* Path = "/callback";

  LoopbackRedirect() = default;
  ~LoopbackRedirect();
  LoopbackRedirect(const LoopbackRedirect&) = delete;
  LoopbackRedirect& operator=(const LoopbackRedirect&) = delete;

  // Binds and listens; throws engine::Error.
  void Open();
  void Close();
  bool IsOpen() const { return listener_ >= 0; }
  // "http://127.0.0.1:PORT/callback".
  std::string RedirectUri() const;

  // The query of the first request for the callback path, once one has arrived; other
  // requests (a browser's icon) get a 404 and are forgotten.
  std::optional<std::map<std::string, std::string>> Poll();

  static std::map<std::string, std::string> ParseQuery(const std::string& query);

 private:
  struct Connection {
    int fd = -1;
    std::string head;
  };
  void Answer(int fd, int status, const std::string& body);

  int listener_ = -1;
  int port_ = 0;
  std::vector<Connection> connections_;
};

}  // namespace platform
