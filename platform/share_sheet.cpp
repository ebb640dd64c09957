/*
 * Records each share and, when the current platform is Other, carries it out: the text goes to a
 * string kept for the process and, if switched on, to SDL's clipboard, then the files are copied
 * under time-stamped names into the save folder. That folder is worked out anew for each share
 * with files, by running xdg-user-dir and falling back to the environment. The list, the string
 * and the switch are statics without a lock, so Share, Reset and the readers belong on one thread.
 */
#include "platform/share_sheet.h"

#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <exception>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/files/files.h"
#include "platform/native_player.h"

extern char** environ;

namespace platform {
namespace {

constexpr const char* ApplicationName = "Orvessa";

bool desktopClipboard = false;

std::vector<ShareRequest>& SharedList() {
  static std::vector<ShareRequest> shared;
  return shared;
}

std::string& Clipboard() {
  static std::string text;
  return text;
}

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The first line xdg-user-dir prints for the name, or empty when it cannot be run.
std::string XdgUserDir(const char* name) {
  int out[2];
  if (::pipe(out) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  char program[] = "xdg-user-dir";
  // The argument array takes char* and not const char*, so the name is copied into a string that
  // lives past the spawn.
  std::string argument = name;
  char* argv[] = {program, argument.data(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
  // The parent's write end has to be closed before the read loop: while it stays open, read never
  // reports the end of the output and the loop would wait forever.
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string answer;
  if (spawned == 0) {
    char buffer[512];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, std::size_t(n));
    int status = 0;
    ::waitpid(pid, &status, 0);
    // An answer counts only after a normal exit with status 0; otherwise it is emptied and
    // PicturesFolder goes on to its fallbacks.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) answer.clear();
  }
  ::close(out[0]);
  if (const auto end = answer.find('\n'); end != std::string::npos) answer.resize(end);
  return answer;
}

// "Orvessa 2026-12-25 10.02.11.png", with " (2)" and on when that name is taken.
std::string FreeName(const std::string& folder, const std::string& source) {
  const auto slash = source.find_last_of('/');
  const std::string base = slash == std::string::npos ? source : source.substr(slash + 1);
  // Only the last dot counts: "/tmp/a.tar.gz" gives ".gz", and a name without a dot gives no
  // extension.
  const auto dot = base.find_last_of('.');
  const std::string extension = dot == std::string::npos ? "" : base.substr(dot);
  const std::time_t now = std::chrono::system_clock::to_time_t(engine::WallClock::Now());
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H.%M.%S", &local);
  const std::string stem = std::string(ApplicationName) + " " + stamp;
  std::string path = engine::JoinPath(folder, stem + extension);
  // The stamp has whole seconds, so two .png files of one share often meet here: the first is
  // already on disk, and the second takes " (2)".
  for (int n = 2; engine::FileExists(path); ++n) {
    path = engine::JoinPath(folder, stem + " (" + std::to_string(n) + ")" + extension);
  }
  return path;
}

void ShareOnDesktop(const ShareRequest& request, ShareOutcome& outcome) {
  const std::string text = ShareSheet::ClipboardTextOf(request);
  if (!text.empty()) {
    // Kept before SDL is tried, so ClipboardText returns this text even when SDL refuses it and
    // copiedText goes back to false.
    Clipboard() = text;
    outcome.copiedText = true;
    if (desktopClipboard && SDL_SetClipboardText(text.c_str()) != 0) {
      engine::Log::Error(std::string("The clipboard did not take the text: ") + SDL_GetError());
      outcome.copiedText = false;
    }
  }
  // A share of text alone ends here, with an empty folder in the outcome and no xdg-user-dir
  // process started.
  if (request.files.empty()) return;
  outcome.folder = ShareSheet::SaveFolder();
  for (const auto& file : request.files) {
    // Each file has its own try: a failure is logged and the next file still gets its turn, so
    // savedFiles can be shorter than the request's list.
    try {
      // Read before the folder is made, so a source that cannot be read does not leave a new empty
      // folder behind.
      const std::string bytes = engine::ReadFile(file);
      engine::CreateDirectories(outcome.folder);
      const std::string target = FreeName(outcome.folder, file);
      engine::WriteFileAtomic(target, bytes);
      engine::Log::Info("Shared file saved to " + target);
      outcome.savedFiles.push_back(target);
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("The shared file cannot be saved: ") + e.what());
    }
  }
}

}  // namespace

void ShareSheet::SetDesktopClipboard(bool enabled) { desktopClipboard = enabled; }

ShareOutcome ShareSheet::Share(const ShareRequest& request) {
  SharedList().push_back(request);
  engine::Log::Info("Share: " + request.text +
                    (request.files.empty() ? "" : " with " + std::to_string(request.files.size()) + " file(s)"));
  ShareOutcome outcome;
  // A phone shows its own sheet; here it is only recorded.
  if (CurrentPlatform() == RuntimePlatform::Other) ShareOnDesktop(request, outcome);
  return outcome;
}

// This is the live list: a later Share may move its elements and Reset empties it, so copy
// whatever has to last.
const std::vector<ShareRequest>& ShareSheet::Shared() { return SharedList(); }

const std::string& ShareSheet::ClipboardText() { return Clipboard(); }

void ShareSheet::Reset() {
  SharedList().clear();
  Clipboard().clear();
}

std::string ShareSheet::PicturesFolder() {
  // Both paths lose their trailing slashes so that the comparison below holds: HOME as "/home/u/"
  // still equals the answer "/home/u".
  const std::string home = WithoutTrailingSlash(Env("HOME"));
  std::string folder = WithoutTrailingSlash(XdgUserDir("PICTURES"));
  // xdg-user-dir answers the home folder itself when nothing names a pictures folder.
  if (folder.empty() || folder == home || folder.front() != '/') folder = Env("XDG_PICTURES_DIR");
  // A relative path is refused as an unset one is, since it would depend on the working folder.
  if (folder.empty() || folder.front() != '/') folder = engine::JoinPath(home, "Pictures");
  return folder;
}

std::string ShareSheet::SaveFolder() { return engine::JoinPath(PicturesFolder(), ApplicationName); }

std::string ShareSheet::ClipboardTextOf(const ShareRequest& request) {
  if (request.link.empty()) return request.text;
  if (request.text.empty()) return request.link;
  return request.text + "\n" + request.link;
}

}  // namespace platform
