#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/task.h"
#include "engine/util/json_fields.h"

namespace app {

// The advice service's answer.
struct AiResponse {
  std::string advice;
  std::vector<std::string> affirmations;
  JSON_FIELDS(advice, affirmations)
};

// Addresses of the application server's API and the advice request.
class ApiRequests {
 public:
  // The API base + "/api/profiles/" + the three texts, unchanged and unseparated.
  static std::string profilesUrl(const std::string& param1 = "", const std::string& param2 = "",
                                 const std::string& param3 = "");
  // The API base + "/api/ai/" + the three texts, unchanged and unseparated.
  static std::string aiUrl(const std::string& param1 = "", const std::string& param2 = "",
                           const std::string& param3 = "");

  // An id made safe to stand as one segment of an address path: everything
  // but unreserved characters is percent-encoded, so an id cannot reach
  // another route.
  static std::string PathSegment(std::string_view id);

  // Asks for count suggestions in the stored language, worded for the gender
  // ("male", "female", "neutral"; none sends it empty). A failure of the
  // request or of its answer is logged and passed on.
  static engine::Task<AiResponse> GetAiAdvice(std::string query, int count, std::optional<std::string> gender);
};

}  // namespace app
