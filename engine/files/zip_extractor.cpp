#include "engine/files/zip_extractor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>

#include "engine/core/error.h"
#include "engine/files/files.h"

namespace engine {
namespace {

struct ZipCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileCloser>;

struct Entry {
  zip_uint64_t index = 0;
  std::vector<std::string> parts;  // normalised path components
  bool isDirectory = false;
  std::uint64_t declaredSize = 0;
};

std::string Joined(const std::vector<std::string>& parts, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i) out += '/';
    out += parts[i];
  }
  return out;
}

ZipPtr OpenArchive(const std::string& archivePath) {
  // libzip opens an empty file as an empty archive; for us it is a failed download.
  struct stat st {};
  if (::stat(archivePath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0) {
    throw Error("not a zip archive: " + archivePath + " (empty file)");
  }
  int code = 0;
  // No ZIP_CHECKCONS: common writers (libarchive among them) leave harmless
  // differences between local and central headers; sizes are checked while inflating.
  zip_t* archive = zip_open(archivePath.c_str(), ZIP_RDONLY, &code);
  if (archive) return ZipPtr(archive);
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string reason = zip_error_strerror(&error);
  zip_error_fini(&error);
  if (code == ZIP_ER_NOENT || code == ZIP_ER_OPEN || code == ZIP_ER_MEMORY) {
    throw Error("cannot open zip archive " + archivePath + ": " + reason);
  }
  throw Error("not a zip archive: " + archivePath + " (" + reason + ")");
}

// Splits a stored name into safe components, refusing anything that could land outside the destination.
Entry CheckEntry(zip_t* archive, zip_uint64_t index, const std::string& archivePath) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
    throw Error("not a zip archive: " + archivePath + " (" + zip_strerror(archive) + ")");
  }
  std::string name = st.name;
  auto refuse = [&](const char* why) {
    throw Error("refused zip archive " + archivePath + ": entry \"" + name + "\" " + why);
  };
  std::string path = name;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (path.empty()) refuse("has no name");
  if (path[0] == '/') refuse("is an absolute path");
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    refuse("names a drive");
  }

  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) == 0 && opsys == ZIP_OPSYS_UNIX &&
      ((attributes >> 16) & S_IFMT) == S_IFLNK) {
    refuse("is a symbolic link");
  }

  Entry entry;
  entry.index = index;
  entry.isDirectory = path.back() == '/';
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (entry.parts.empty()) refuse("climbs out of the destination");
      entry.parts.pop_back();
      continue;
    }
    entry.parts.push_back(std::move(part));
  }
  if (entry.parts.empty() && !entry.isDirectory) refuse("has no file name");
  entry.declaredSize = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
  return entry;
}

// Everything this extraction created, so a refused archive can be taken back out.
class Undo {
 public:
  ~Undo() {
    if (committed_) return;
    for (auto it = files_.rbegin(); it != files_.rend(); ++it) ::unlink(it->c_str());
    for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) ::rmdir(it->c_str());
  }
  void AddFile(std::string path) { files_.push_back(std::move(path)); }
  void AddFolder(std::string path) { folders_.push_back(std::move(path)); }
  void Commit() { committed_ = true; }

 private:
  std::vector<std::string> files_;
  std::vector<std::string> folders_;
  bool committed_ = false;
};

// Creates root/parts[0..count) one level at a time, never following a symlink out of the destination.
void MakeFolders(const std::string& root, const std::vector<std::string>& parts, std::size_t count, Undo& undo) {
  std::string path = root;
  for (std::size_t i = 0; i < count; ++i) {
    path = JoinPath(path, parts[i]);
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) continue;
      throw Error("cannot extract into " + path + ": it exists and is not a folder");
    }
    if (::mkdir(path.c_str(), 0755) != 0) throw Error("cannot create folder " + path + ": " + std::strerror(errno));
    undo.AddFolder(path);
  }
}

void WriteAll(int fd, const char* data, std::size_t size, const std::string& path) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Error("cannot write " + path + ": " + std::strerror(errno));
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

}  // namespace

std::vector<std::string> ExtractZip(const std::string& archivePath, const std::string& destination,
                                    const ZipLimits& limits) {
  ZipPtr archive = OpenArchive(archivePath);
  zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  if (count < 0) throw Error("not a zip archive: " + archivePath);
  if (static_cast<std::uint64_t>(count) > limits.maxEntries) {
    throw Error("refused zip archive " + archivePath + ": " + std::to_string(count) + " entries, more than " +
                std::to_string(limits.maxEntries));
  }

  std::vector<Entry> entries;
  std::uint64_t declaredTotal = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    Entry entry = CheckEntry(archive.get(), static_cast<zip_uint64_t>(i), archivePath);
    if (entry.declaredSize > limits.maxTotalBytes - declaredTotal) {
      throw Error("refused zip archive " + archivePath + ": unpacks to more than " +
                  std::to_string(limits.maxTotalBytes) + " bytes");
    }
    declaredTotal += entry.declaredSize;
    entries.push_back(std::move(entry));
  }

  CreateDirectories(destination);
  Undo undo;
  std::vector<std::string> written;
  std::uint64_t inflatedTotal = 0;
  std::vector<char> buffer(64 * 1024);
  struct Pending {
    std::string temporary;
    std::string target;
    std::string relative;
  };
  std::vector<Pending> pending;
  for (const Entry& entry : entries) {
    if (entry.isDirectory) {
      MakeFolders(destination, entry.parts, entry.parts.size(), undo);
      continue;
    }
    MakeFolders(destination, entry.parts, entry.parts.size() - 1, undo);
    std::string relative = Joined(entry.parts, entry.parts.size());
    std::string target = JoinPath(destination, relative);

    ZipFilePtr file(zip_fopen_index(archive.get(), entry.index, 0));
    if (!file) {
      throw Error("cannot extract " + relative + " from " + archivePath + ": " + zip_strerror(archive.get()));
    }
    TemporaryFile tmp = CreateTemporaryFileBeside(target);
    undo.AddFile(tmp.path);
    std::uint64_t inflated = 0;
    try {
      for (;;) {
        zip_int64_t n = zip_fread(file.get(), buffer.data(), buffer.size());
        if (n < 0) {
          throw Error("cannot extract " + relative + " from " + archivePath + ": " + zip_file_strerror(file.get()));
        }
        if (n == 0) break;
        inflated += static_cast<std::uint64_t>(n);
        inflatedTotal += static_cast<std::uint64_t>(n);
        // The sizes checked above are only what the archive claims.
        if (inflated > entry.declaredSize || inflatedTotal > limits.maxTotalBytes) {
          throw Error("refused zip archive " + archivePath + ": entry \"" + relative +
                      "\" inflates past its declared size");
        }
        WriteAll(tmp.fd, buffer.data(), static_cast<std::size_t>(n), target);
      }
    } catch (...) {
      ::close(tmp.fd);
      throw;
    }
    if (::close(tmp.fd) != 0) throw Error("cannot write " + target + ": " + std::strerror(errno));
    pending.push_back({tmp.path, target, relative});
  }
  // One flush of the file system for the whole archive instead of one per
  // file; only then do the files take their names, so none is ever in place
  // without its data, and a failure while writing leaves the old files.
  if (!pending.empty()) {
    int folder = ::open(destination.c_str(), O_RDONLY | O_DIRECTORY);
    if (folder < 0 || ::syncfs(folder) != 0) {
      const int err = errno;
      if (folder >= 0) ::close(folder);
      throw Error("cannot write into " + destination + ": " + std::strerror(err));
    }
    ::close(folder);
  }
  for (const auto& p : pending) {
    if (::rename(p.temporary.c_str(), p.target.c_str()) != 0) {
      throw Error("cannot write " + p.target + ": " + std::strerror(errno));
    }
    undo.AddFile(p.target);
    written.push_back(p.relative);
  }
  undo.Commit();
  return written;
}

}  // namespace engine
