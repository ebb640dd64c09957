#include "engine/files/zip_extractor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <utility>

#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/files/file_batch.h"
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

// Creates root/parts[0..count) one level at a time, never following a symlink;
// each folder it makes is added to `created`.
void MakeFolders(const std::string& root, const std::vector<std::string>& parts, std::size_t count,
                 std::vector<std::string>& created) {
  std::string path = root;
  for (std::size_t i = 0; i < count; ++i) {
    path = JoinPath(path, parts[i]);
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) continue;
      throw Error("cannot extract into " + path + ": it exists and is not a folder");
    }
    if (::mkdir(path.c_str(), 0755) != 0) throw Error("cannot create folder " + path + ": " + std::strerror(errno));
    created.push_back(path);
  }
}

// Flushes one file or folder to the disk.
void FlushToDisk(const std::string& path, const std::string& destination) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) {
    const int err = errno;
    if (fd >= 0) ::close(fd);
    throw Error("cannot write into " + destination + ": " + std::strerror(err));
  }
  ::close(fd);
}

std::vector<std::string> Split(const std::string& relative) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = relative.find('/', start);
    parts.push_back(relative.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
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

void RemoveTree(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

// Checks every entry of the archive before anything is written.
std::vector<Entry> CheckEntries(zip_t* archive, const std::string& archivePath, const ZipLimits& limits) {
  zip_int64_t count = zip_get_num_entries(archive, 0);
  if (count < 0) throw Error("not a zip archive: " + archivePath);
  if (static_cast<std::uint64_t>(count) > limits.maxEntries) {
    throw Error("refused zip archive " + archivePath + ": " + std::to_string(count) + " entries, more than " +
                std::to_string(limits.maxEntries));
  }
  std::vector<Entry> entries;
  std::uint64_t declaredTotal = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    Entry entry = CheckEntry(archive, static_cast<zip_uint64_t>(i), archivePath);
    if (entry.declaredSize > limits.maxTotalBytes - declaredTotal) {
      throw Error("refused zip archive " + archivePath + ": unpacks to more than " +
                  std::to_string(limits.maxTotalBytes) + " bytes");
    }
    declaredTotal += entry.declaredSize;
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Inflating an archive's entries, one after another, within the limits.
struct Inflation {
  zip_t* archive;
  const std::string& archivePath;
  const ZipLimits& limits;
  std::uint64_t inflatedTotal = 0;
  std::vector<char> buffer = std::vector<char>(64 * 1024);
};

// Inflates one entry into fd and closes it, whatever happens.
void Inflate(Inflation& inflation, const Entry& entry, const std::string& relative, const std::string& target, int fd) {
  try {
    ZipFilePtr file(zip_fopen_index(inflation.archive, entry.index, 0));
    if (!file) {
      throw Error("cannot extract " + relative + " from " + inflation.archivePath + ": " +
                  zip_strerror(inflation.archive));
    }
    std::uint64_t inflated = 0;
    for (;;) {
      zip_int64_t n = zip_fread(file.get(), inflation.buffer.data(), inflation.buffer.size());
      if (n < 0) {
        throw Error("cannot extract " + relative + " from " + inflation.archivePath + ": " +
                    zip_file_strerror(file.get()));
      }
      if (n == 0) break;
      inflated += static_cast<std::uint64_t>(n);
      inflation.inflatedTotal += static_cast<std::uint64_t>(n);
      // The sizes checked before are only what the archive claims.
      if (inflated > entry.declaredSize || inflation.inflatedTotal > inflation.limits.maxTotalBytes) {
        throw Error("refused zip archive " + inflation.archivePath + ": entry \"" + relative +
                    "\" inflates past its declared size");
      }
      WriteAll(fd, inflation.buffer.data(), static_cast<std::size_t>(n), target);
    }
  } catch (...) {
    ::close(fd);
    throw;
  }
  // The data starts on its way to the disk now, so the flush after mostly waits for nothing.
  ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  if (::close(fd) != 0) throw Error("cannot write " + target + ": " + std::strerror(errno));
}

// "<parent>/.<name>.tmp-XXXXXX": on the destination's file system, so entries
// move into place by renaming, and named like every other temporary of ours.
std::string MakeFolderBeside(const std::string& destination) {
  std::filesystem::path target = std::filesystem::path(destination).lexically_normal();
  if (!target.has_filename()) target = target.parent_path();
  std::filesystem::path parent = target.parent_path();
  if (parent.empty()) parent = ".";
  CreateDirectories(parent.string());
  std::string pattern = (parent / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw Error("cannot create a folder beside " + destination + ": " + std::strerror(errno));
  }
  return pattern;
}

// What a commit has done so far, undone when a later step fails: the files
// newest first, then the folders it made, deepest first.
class CommitJournal {
 public:
  ~CommitJournal() {
    if (kept_) return;
    for (auto it = files_.rbegin(); it != files_.rend(); ++it) {
      if (it->backup.empty()) {
        ::unlink(it->path.c_str());
      } else {
        ::rename(it->backup.c_str(), it->path.c_str());
      }
    }
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) ::rmdir(it->c_str());
  }
  void Placed(std::string path) { files_.push_back({std::move(path), {}}); }
  void Replaced(std::string path, std::string backup) { files_.push_back({std::move(path), std::move(backup)}); }
  void Keep() { kept_ = true; }

  std::vector<std::string> folders;

 private:
  struct Step {
    std::string path;
    std::string backup;  // where the file it replaced waits; empty for a new file
  };
  std::vector<Step> files_;
  bool kept_ = false;
};

}  // namespace

StagedZip::StagedZip(std::string destination, std::string root)
    : destination_(std::move(destination)), root_(std::move(root)), staged_(JoinPath(root_, "new")) {}

StagedZip::StagedZip(StagedZip&& other) noexcept
    : destination_(std::move(other.destination_)),
      root_(std::exchange(other.root_, {})),
      staged_(std::move(other.staged_)),
      folders_(std::move(other.folders_)),
      files_(std::move(other.files_)) {}

StagedZip::~StagedZip() {
  if (!root_.empty()) RemoveTree(root_);
}

void StagedZip::Commit() {
  if (root_.empty()) throw Error("archive for " + destination_ + " already committed");
  struct stat st {};
  // The folder that holds the new names.
  std::string named = destination_;
  if (::lstat(destination_.c_str(), &st) != 0) {
    if (errno != ENOENT) throw Error("cannot extract into " + destination_ + ": " + std::strerror(errno));
    // Nothing there yet: the whole folder takes its place in one step.
    if (::rename(staged_.c_str(), destination_.c_str()) != 0) {
      throw Error("cannot extract into " + destination_ + ": " + std::strerror(errno));
    }
    named = std::filesystem::path(destination_).parent_path().string();
  } else if (!S_ISDIR(st.st_mode)) {
    throw Error("cannot extract into " + destination_ + ": it exists and is not a folder");
  } else {
    MoveEachEntry();
  }
  // The entries are in place by now, so a failure to flush their names is only logged.
  try {
    if (!named.empty()) FlushToDisk(named, destination_);
  } catch (const Error& e) {
    Log::Warning(e.what());
  }
  RemoveTree(root_);
  root_.clear();
}

void StagedZip::MoveEachEntry() {
  // Replaced files wait in root_/old until every entry is in place; the folder
  // is made for the first of them, so adding new files makes and removes none.
  const std::string old = JoinPath(root_, "old");
  bool oldMade = false;
  CommitJournal journal;
  for (const auto& folder : folders_) {
    const auto parts = Split(folder);
    MakeFolders(destination_, parts, parts.size(), journal.folders);
  }
  std::size_t replaced = 0;
  for (const auto& relative : files_) {
    const auto parts = Split(relative);
    MakeFolders(destination_, parts, parts.size() - 1, journal.folders);
    const std::string target = JoinPath(destination_, relative);
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) throw Error("cannot write " + target + ": it is a folder");
      if (!oldMade) {
        if (::mkdir(old.c_str(), 0700) != 0) throw Error("cannot create folder " + old + ": " + std::strerror(errno));
        oldMade = true;
      }
      const std::string backup = JoinPath(old, std::to_string(replaced++));
      if (::rename(target.c_str(), backup.c_str()) != 0) {
        throw Error("cannot write " + target + ": " + std::strerror(errno));
      }
      journal.Replaced(target, backup);
    }
    if (::rename(JoinPath(staged_, relative).c_str(), target.c_str()) != 0) {
      throw Error("cannot write " + target + ": " + std::strerror(errno));
    }
    journal.Placed(target);
  }
  journal.Keep();
}

StagedZip StageZip(const std::string& archivePath, const std::string& destination, const ZipLimits& limits) {
  ZipPtr archive = OpenArchive(archivePath);
  const std::vector<Entry> entries = CheckEntries(archive.get(), archivePath, limits);
  StagedZip staged(destination, MakeFolderBeside(destination));
  if (::mkdir(staged.staged_.c_str(), 0755) != 0) {
    throw Error("cannot create folder " + staged.staged_ + ": " + std::strerror(errno));
  }
  std::set<std::string> seen;
  std::vector<std::string> created;  // the staging folder goes as a whole, so these need no undo
  Inflation inflation{archive.get(), archivePath, limits};
  for (const Entry& entry : entries) {
    if (entry.isDirectory) {
      MakeFolders(staged.staged_, entry.parts, entry.parts.size(), created);
      if (!entry.parts.empty()) staged.folders_.push_back(Joined(entry.parts, entry.parts.size()));
      continue;
    }
    MakeFolders(staged.staged_, entry.parts, entry.parts.size() - 1, created);
    std::string relative = Joined(entry.parts, entry.parts.size());
    std::string target = JoinPath(staged.staged_, relative);

    // A name given twice keeps the later entry, as unpacking in order would.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) throw Error("cannot write " + target + ": " + std::strerror(errno));
    Inflate(inflation, entry, relative, target, fd);
    if (seen.insert(relative).second) staged.files_.push_back(std::move(relative));
  }
  // What this archive wrote is flushed, not the whole file system: every file
  // and every folder made inside, so no file takes its name in the destination
  // without its data. The names in the destination follow on Commit.
  for (const auto& relative : staged.files_) FlushToDisk(JoinPath(staged.staged_, relative), destination);
  for (const auto& folder : created) FlushToDisk(folder, destination);
  return staged;
}

std::vector<std::string> StageZipInto(FileBatch& batch, std::size_t group, const std::string& archivePath,
                                      const std::string& destination, const ZipLimits& limits) {
  // Folders made in the destination for a refused archive go again, deepest first.
  std::vector<std::string> created;
  try {
    ZipPtr archive = OpenArchive(archivePath);
    const std::vector<Entry> entries = CheckEntries(archive.get(), archivePath, limits);
    batch.CreateFolder(destination);
    std::vector<std::string> files;
    std::set<std::string> seen;
    Inflation inflation{archive.get(), archivePath, limits};
    for (const Entry& entry : entries) {
      const std::size_t folderParts = entry.isDirectory ? entry.parts.size() : entry.parts.size() - 1;
      MakeFolders(destination, entry.parts, folderParts, created);
      if (entry.isDirectory) continue;
      std::string relative = Joined(entry.parts, entry.parts.size());
      const std::string target = JoinPath(destination, relative);
      struct stat st {};
      if (::lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        throw Error("cannot write " + target + ": it is a folder");
      }
      Inflate(inflation, entry, relative, target, batch.Open(group, target));
      batch.Written(target);
      if (seen.insert(relative).second) files.push_back(std::move(relative));
    }
    for (const auto& folder : created) batch.AddMadeFolder(folder);
    return files;
  } catch (...) {
    batch.Drop(group);
    for (auto it = created.rbegin(); it != created.rend(); ++it) ::rmdir(it->c_str());
    throw;
  }
}

std::vector<std::string> ExtractZip(const std::string& archivePath, const std::string& destination,
                                    const ZipLimits& limits) {
  StagedZip staged = StageZip(archivePath, destination, limits);
  staged.Commit();
  return staged.Files();
}

}  // namespace engine
