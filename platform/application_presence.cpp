/*
 * Marks a data folder as in use through an exclusive flock on a file in it, which lasts while
 * Hold's descriptor stays open. That descriptor sits in one process-wide mark until Release closes
 * it. The kernel drops the lock when the process ends, so a leftover file alone does not count as
 * running.
 */
#include "platform/application_presence.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "engine/files/files.h"

namespace platform {
namespace {

constexpr const char* LockFile = "orvessa.lock";

struct Mark {
  int fd = -1;
  std::string folder;
};

Mark& PresenceMark() {
  static Mark mark;
  return mark;
}

}  // namespace

bool ApplicationPresence::Hold() {
  auto& mark = PresenceMark();
  if (mark.fd >= 0) return mark.folder == engine::PersistentDataPath();
  const std::string path = engine::JoinPath(engine::PersistentDataPath(), LockFile);
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  mark.fd = fd;
  mark.folder = engine::PersistentDataPath();
  return true;
}

void ApplicationPresence::Release() {
  auto& mark = PresenceMark();
  if (mark.fd >= 0) ::close(mark.fd);
  mark = Mark{};
}

bool ApplicationPresence::Running(const std::string& dataFolder) {
  // flock is per open file: this open conflicts with a lock of this process as with another's.
  const int fd = ::open(engine::JoinPath(dataFolder, LockFile).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // A shared lock is refused only while an exclusive one is held, so two simultaneous probes do
  // not take each other for the application.
  const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
  ::close(fd);
  return held;
}

}  // namespace platform
