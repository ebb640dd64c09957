#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The application log: plain lines. Errors are wrapped in the rich-text markup
// "<color=red>" … "</color>"; a terminal shows that markup as colour, a log
// file and the in-memory history keep it as written.
class Log {
 public:
  static void Info(std::string_view line);
  static void Warning(std::string_view line);
  // Wraps the line in the error markup, unless it already carries it.
  static void Error(std::string_view line);

  // Lines logged since the last call (for the automation driver).
  static std::vector<std::string> TakeRecent();
  // Whether any line since the process started contains the text.
  static bool Contains(std::string_view text);
  static const std::vector<std::string>& History();

  // Where lines go besides the history: stderr (colour on a terminal) by default.
  static void SetEchoToStderr(bool on);
  static void SetFile(const std::string& path);

 private:
  static void Write(std::string line, bool isError);
};

}  // namespace engine
