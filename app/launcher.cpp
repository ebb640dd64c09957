// orvessa: the program's entry. The delivery command runs every minute, and
// nearly always finds nothing due: it answers that here, without loading the
// application's libraries (window, fonts, audio, network), which would cost
// many times the look itself. Everything else, a delivery with something to
// show included, runs the application (orvessa-app, beside this program) in
// this same process.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "engine/core/log.h"
#include "engine/files/files.h"
#include "platform/application_presence.h"
#include "platform/notification_schedule.h"

namespace {

bool Has(int argc, char** argv, const char* option) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], option) == 0) return true;
  }
  return false;
}

std::string DataFolder(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--data-dir") == 0) return argv[i + 1];
  }
  return engine::DefaultPersistentDataPath("orvessa");
}

// True when the application need not be run: it runs already, or nothing is due.
bool NothingToDeliver(const std::string& folder) {
  if (platform::ApplicationPresence::Running(folder)) {
    engine::Log::Info("The application is running: it delivers its own notifications");
    return true;
  }
  const std::string path = engine::JoinPath(folder, "notifications.sqlite");
  if (!engine::FileExists(path)) return true;
  try {
    const auto next = platform::NotificationSchedule(path).NextFireTime();
    return !next || *next > static_cast<std::int64_t>(std::time(nullptr));
  } catch (const std::exception&) {
    return false;  // the application says what is wrong with the file
  }
}

std::string ApplicationBeside() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "orvessa-app";
  std::string path(self, static_cast<std::size_t>(n));
  return path.substr(0, path.find_last_of('/') + 1) + "orvessa-app";
}

}  // namespace

int main(int argc, char** argv) {
  if (Has(argc, argv, "--deliver-notifications") && !Has(argc, argv, "--help") &&
      NothingToDeliver(DataFolder(argc, argv))) {
    return 0;
  }
  const std::string application = ApplicationBeside();
  execv(application.c_str(), argv);
  std::fprintf(stderr, "orvessa: cannot run %s: %s\n", application.c_str(), std::strerror(errno));
  return 127;
}
