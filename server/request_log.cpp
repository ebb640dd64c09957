#include "request_log.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace server {

RequestLog::RequestLog(const std::string& path) : file(std::fopen(path.c_str(), "a")) {
  if (file == nullptr) {
    throw std::runtime_error("cannot open request log '" + path + "' for appending");
  }
}

RequestLog::~RequestLog() { std::fclose(file); }

void RequestLog::Append(const std::string& listener, const std::string& method, const std::string& path, int status) {
  nlohmann::ordered_json line;
  line["listener"] = listener;
  line["method"] = method;
  line["path"] = path;
  line["status"] = status;
  // Paths come from the wire and may not be valid UTF-8; the log must still get its line.
  const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::lock_guard lock(mutex);
  std::fwrite(text.data(), 1, text.size(), file);
  std::fflush(file);
}

}  // namespace server
