/*
 * Sends each log line to stderr, an optional file and an in-memory history that the query
 * functions read. Info, Warning and Error all pass through Write, and Error first makes sure the
 * line carries the red markup. The file and the history keep that markup as text, and only
 * terminal output translates it.
 */
#include "engine/core/log.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>

namespace engine {
namespace {

constexpr std::string_view ErrorOpen = "<color=red>";
constexpr std::string_view ErrorClose = "</color>";

struct LogState {
  std::vector<std::string> history;
  // Index of the first history line not yet handed out by TakeRecent. It stays valid because lines
  // are only ever appended.
  std::size_t recentFrom = 0;
  bool echo = true;
  std::ofstream file;
};

LogState& State() {
  static LogState state;
  return state;
}

// On a terminal the colour markup turns into ANSI colour.
std::string ForTerminal(const std::string& line) {
  std::string out;
  std::size_t pos = 0;
  while (pos < line.size()) {
    // Any colour name gives red: "<color=blue>x</color>" prints a red x. A tag without its closing
    // bracket is copied through as plain text.
    if (line.compare(pos, 7, "<color=") == 0) {
      auto end = line.find('>', pos);
      if (end != std::string::npos) {
        out += "\033[31m";
        pos = end + 1;
        continue;
      }
    }
    if (line.compare(pos, ErrorClose.size(), ErrorClose) == 0) {
      out += "\033[0m";
      pos += ErrorClose.size();
      continue;
    }
    out += line[pos++];
  }
  return out;
}

}  // namespace

void Log::Info(std::string_view line) { Write(std::string(line), false); }

void Log::Warning(std::string_view line) { Write(std::string(line), false); }

void Log::Error(std::string_view line) {
  // A line that already opens with the red tag is kept as it is, which avoids nested markup.
  if (line.starts_with(ErrorOpen)) {
    Write(std::string(line), true);
    return;
  }
  std::string wrapped;
  wrapped.reserve(line.size() + ErrorOpen.size() + ErrorClose.size());
  wrapped.append(ErrorOpen).append(line).append(ErrorClose);
  Write(std::move(wrapped), true);
}

void Log::Write(std::string line, bool isError) {
  auto& s = State();
  if (s.echo) {
    static const bool tty = isatty(STDERR_FILENO) != 0;
    std::cerr << (tty ? ForTerminal(line) : line) << '\n';
    if (isError) std::cerr.flush();
  }
  if (s.file.is_open()) s.file << line << '\n' << std::flush;
  // Comes last because it moves the line away, after the other outputs have read it.
  s.history.push_back(std::move(line));
}

std::vector<std::string> Log::TakeRecent() {
  auto& s = State();
  std::vector<std::string> out(s.history.begin() + static_cast<std::ptrdiff_t>(s.recentFrom), s.history.end());
  s.recentFrom = s.history.size();
  return out;
}

bool Log::Contains(std::string_view text) {
  for (const auto& line : State().history) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

const std::vector<std::string>& Log::History() { return State().history; }

void Log::SetEchoToStderr(bool on) { State().echo = on; }

void Log::SetFile(const std::string& path) {
  auto& s = State();
  // Closed first, since opening a stream that is already open fails. An empty path just stops file
  // logging, and an existing file is appended to.
  s.file.close();
  if (!path.empty()) s.file.open(path, std::ios::app);
}

}  // namespace engine
