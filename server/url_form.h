#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace server {

// Decodes an application/x-www-form-urlencoded body, keeping the fields in the order sent.
class UrlForm {
 public:
  using Fields = std::vector<std::pair<std::string, std::string>>;

  // Throws std::invalid_argument on a broken percent escape.
  static Fields Decode(const std::string& body);
  // The same fields by name; a name sent twice keeps its last value.
  static std::map<std::string, std::string> DecodeByName(const std::string& body);
  static std::string DecodeComponent(const std::string& text);
};

}  // namespace server
