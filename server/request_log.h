#pragma once

#include <cstdio>
#include <mutex>
#include <string>

namespace server {

// Appends one JSON line per request so tests can count what reached each listener.
class RequestLog {
 public:
  // Throws std::runtime_error when the file cannot be opened for appending.
  explicit RequestLog(const std::string& path);
  ~RequestLog();
  RequestLog(const RequestLog&) = delete;
  RequestLog& operator=(const RequestLog&) = delete;

  void Append(const std::string& listener, const std::string& method, const std::string& path, int status);

 private:
  std::mutex mutex;
  std::FILE* file = nullptr;
};

}  // namespace server
