/*
 * Builds the server addresses for profile and advice requests and runs the advice request itself.
 * The address builders only join texts, so a caller puts an id through PathSegment first;
 * GetAiAdvice posts its form through Requester and parses the answer into AiResponse.
 */
#include "app/net/api_requests.h"

#include <exception>

#include "app/net/requester.h"
#include "app/prefs/prefs_service.h"
#include "engine/core/log.h"
#include "engine/util/json_record.h"

namespace app {

std::string ApiRequests::profilesUrl(const std::string& param1, const std::string& param2, const std::string& param3) {
  return Requester::apiBaseUrl() + "/api/profiles/" + param1 + param2 + param3;
}

std::string ApiRequests::aiUrl(const std::string& param1, const std::string& param2, const std::string& param3) {
  return Requester::apiBaseUrl() + "/api/ai/" + param1 + param2 + param3;
}

// Works byte by byte, so "a/b c" becomes "a%2Fb%20c" and a two-byte UTF-8 character becomes two
// escapes.
std::string ApiRequests::PathSegment(std::string_view id) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : id) {
    // Where char is signed, a byte above 127 would be negative and give a wrong index into Hex
    // below.
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
    // "." and ".." alone would climb the path, so their dots are encoded too.
    if (unreserved && !(byte == '.' && (id == "." || id == ".."))) {
      out += c;
      continue;
    }
    out += '%';
    out += Hex[byte >> 4];
    out += Hex[byte & 15];
  }
  return out;
}

engine::Task<AiResponse> ApiRequests::GetAiAdvice(std::string query, int count, std::optional<std::string> gender) {
  const FormData form = {
      {"query", std::move(query)},
      {"language_id", PrefsService::GetLanguage().value_or("")},
      {"gender", gender.value_or("")},
      {"count", std::to_string(count)},
  };
  try {
    // Passing FormData selects the form overload of Send, so the fields do not travel as JSON.
    const std::string answer = co_await Requester::Send(aiUrl("getAdvice"), form, "POST");
    co_return engine::FromJsonText<AiResponse>(answer);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("<color=red>AI ERROR</color>") + e.what());
    // Rethrows the same exception, so the caller must handle both a failed request and an answer
    // that does not parse.
    throw;
  }
}

}  // namespace app
