#include "engine/files/files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/core/error.h"
#include "engine/core/log.h"

namespace engine {
namespace {

std::string& DataPath() {
  static std::string path;
  return path;
}

std::string Reason(int err) { return std::strerror(err); }

std::string ParentOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Makes a finished rename survive a power cut; failing here loses nothing already written.
void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  throw Error("no home folder: HOME is not set");
}

}  // namespace

void SetPersistentDataPath(std::string path) { DataPath() = std::move(path); }

const std::string& PersistentDataPath() { return DataPath(); }

std::string DefaultPersistentDataPath(const std::string& appName) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // XDG says a relative value is invalid and is to be ignored.
  if (xdg && xdg[0] == '/') return JoinPath(xdg, appName);
  return JoinPath(JoinPath(HomeFolder(), ".local/share"), appName);
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ReadFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Error("cannot read " + path + ": " + Reason(errno));
  // Read straight into a text of the file's size (grown chunk by chunk, a large document was copied
  // several times over into fresh pages), with a byte of room more so that the read of 0 at the end
  // grows nothing; a file that grew meanwhile, or tells no size, grows the text as it comes.
  struct stat info {};
  std::string data;
  if (::fstat(fd, &info) == 0 && info.st_size > 0) data.resize(static_cast<std::size_t>(info.st_size) + 1);
  std::size_t filled = 0;
  for (;;) {
    if (filled == data.size()) data.resize(data.size() + 64 * 1024);
    ssize_t n = ::read(fd, data.data() + filled, data.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      ::close(fd);
      throw Error("cannot read " + path + ": " + Reason(err));
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  ::close(fd);
  data.resize(filled);
  return data;
}

std::optional<std::string> TryReadFile(const std::string& path) {
  if (::access(path.c_str(), F_OK) != 0 && errno == ENOENT) return std::nullopt;
  try {
    return ReadFile(path);
  } catch (const Error& e) {
    Log::Error(e.what());
    return std::nullopt;
  }
}

TemporaryFile CreateTemporaryFileBeside(const std::string& path) {
  try {
    CreateDirectories(ParentOf(path));
  } catch (const Error& e) {
    throw Error("cannot write " + path + ": " + e.what());
  }
  TemporaryFile tmp;
  std::vector<char> name(path.begin(), path.end());
  for (char c : std::string_view(".tmp-XXXXXX")) name.push_back(c);
  name.push_back('\0');
  tmp.fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (tmp.fd < 0) throw Error("cannot write " + path + ": " + Reason(errno));
  // mkstemp makes the file private; what we store is ordinary user data.
  ::fchmod(tmp.fd, 0644);
  tmp.path = name.data();
  return tmp;
}

void WriteFileAtomic(const std::string& path, const std::string& data) {
  TemporaryFile tmp = CreateTemporaryFileBeside(path);
  auto fail = [&](int err, bool open) {
    if (open) ::close(tmp.fd);
    ::unlink(tmp.path.c_str());
    throw Error("cannot write " + path + ": " + Reason(err));
  };
  std::size_t written = 0;
  while (written < data.size()) {
    ssize_t n = ::write(tmp.fd, data.data() + written, data.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(errno, true);
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(tmp.fd) != 0) fail(errno, true);
  if (::close(tmp.fd) != 0) fail(errno, false);
  if (::rename(tmp.path.c_str(), path.c_str()) != 0) fail(errno, false);
  SyncFolder(ParentOf(path));
}

void CreateDirectories(const std::string& path) {
  if (path.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) throw Error("cannot create folder " + path + ": " + ec.message());
}

bool RemoveFile(const std::string& path) {
  if (::unlink(path.c_str()) == 0) return true;
  if (errno == ENOENT) return false;
  throw Error("cannot remove " + path + ": " + Reason(errno));
}

std::string JoinPath(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  std::size_t end = a.find_last_not_of('/');
  std::string head = end == std::string::npos ? std::string() : a.substr(0, end + 1);
  std::size_t start = b.find_first_not_of('/');
  std::string tail = start == std::string::npos ? std::string() : b.substr(start);
  return head + "/" + tail;
}

}  // namespace engine
