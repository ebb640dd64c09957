#include "engine/files/file_batch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/files/files.h"

namespace engine {
namespace {

std::string FolderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Flushes a file or a folder; the error number when it cannot, else 0.
int Flush(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
  if (fd < 0) return errno;
  const int failed = ::fsync(fd) != 0 ? errno : 0;
  ::close(fd);
  return failed;
}

// Flushes every path at once, each on a thread of its own, and gives the reason for each that could
// not be flushed (empty when it was). Flushes that wait together are joined by the file system into
// one commit of its journal and one flush of the disk's cache, where one after another each waits
// for its own.
std::vector<std::string> FlushTogether(const std::vector<std::string>& paths, int flags) {
  std::vector<int> failures(paths.size());
  if (paths.size() == 1) {
    failures[0] = Flush(paths[0], flags);
  } else {
    std::vector<std::thread> threads;
    threads.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
      try {
        threads.emplace_back([&paths, &failures, flags, i] { failures[i] = Flush(paths[i], flags); });
      } catch (const std::system_error&) {
        failures[i] = Flush(paths[i], flags);  // no thread to be had: this one waits on its own
      }
    }
    for (auto& thread : threads) thread.join();
  }
  std::vector<std::string> reasons;
  for (int failure : failures) reasons.push_back(failure ? std::strerror(failure) : "");
  return reasons;
}

}  // namespace

FileBatch::~FileBatch() {
  for (auto& file : files_) {
    if (file.flushed.valid()) file.flushed.wait();
    ::unlink(file.temporary.c_str());
  }
}

void FileBatch::StartFlush(File& file) {
  try {
    file.flushed = std::async(std::launch::async, [temporary = file.temporary] { return Flush(temporary, 0); });
  } catch (const std::system_error&) {
    // No thread to be had: Commit flushes it.
  }
}

void FileBatch::Written(const std::string& path) {
  for (auto& file : files_) {
    if (file.path == path && !file.flushed.valid()) StartFlush(file);
  }
}

std::size_t FileBatch::NewGroup() {
  failures_.emplace_back();
  return failures_.size() - 1;
}

void FileBatch::CreateFolder(const std::string& path) {
  // Each folder made here has its name flushed, in its parent, at Commit.
  for (std::string folder = path; !folder.empty() && folder != "/" && folder != "." && !IsFolder(folder);
       folder = FolderOf(folder)) {
    madeFolders_.push_back(folder);
  }
  CreateDirectories(path);
}

int FileBatch::Open(std::size_t group, const std::string& path) {
  if (group >= failures_.size()) throw Error("no such group of files for " + path);
  try {
    CreateFolder(FolderOf(path));
    // A path given again keeps the later data: the earlier temporary goes.
    for (auto it = files_.begin(); it != files_.end(); ++it) {
      if (it->path != path) continue;
      ::unlink(it->temporary.c_str());
      files_.erase(it);
      break;
    }
    TemporaryFile tmp = CreateTemporaryFileBeside(path);
    files_.push_back({group, path, tmp.path, {}});
    return tmp.fd;
  } catch (const Error& e) {
    failures_[group] = e.what();
    throw;
  }
}

void FileBatch::Write(std::size_t group, const std::string& path, std::string_view data) {
  const int fd = Open(group, path);
  int failed = 0;
  for (std::size_t written = 0; written < data.size() && !failed;) {
    const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failed = errno;
    if (n > 0) written += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 && !failed) failed = errno;
  if (failed) {
    failures_[group] = "cannot write " + path + ": " + std::strerror(failed);
    throw Error(failures_[group]);
  }
  Written(path);
}

std::string FileBatch::TemporaryOf(const std::string& path) const {
  for (const auto& file : files_) {
    if (file.path == path) return file.temporary;
  }
  return {};
}

void FileBatch::Drop(std::size_t group) {
  if (group >= failures_.size()) return;
  if (failures_[group].empty()) failures_[group] = "dropped";
}

std::vector<std::string> FileBatch::Commit() {
  std::vector<std::string> outcome = failures_;
  // Every file's data first, all of them, before any name changes: those whose flushes have not
  // started yet are flushed together now, the others waited for.
  std::vector<const File*> flushed;
  std::vector<std::string> temporaries;
  for (const auto& file : files_) {
    if (!outcome[file.group].empty() || file.flushed.valid()) continue;
    flushed.push_back(&file);
    temporaries.push_back(file.temporary);
  }
  const auto dataReasons = FlushTogether(temporaries, 0);
  for (std::size_t i = 0; i < flushed.size(); ++i) {
    const File& file = *flushed[i];
    if (!dataReasons[i].empty() && outcome[file.group].empty()) {
      outcome[file.group] = "cannot write " + file.path + ": " + dataReasons[i];
    }
  }
  for (auto& file : files_) {
    if (!file.flushed.valid()) continue;
    const int failure = file.flushed.get();
    if (failure && outcome[file.group].empty()) {
      outcome[file.group] = "cannot write " + file.path + ": " + std::strerror(failure);
    }
  }
  // Then the names, a group at a time; a group that fails puts back what it replaced.
  std::set<std::string> folders;
  std::vector<std::string> backups;
  for (std::size_t group = 0; group < outcome.size(); ++group) {
    if (!outcome[group].empty()) continue;
    struct Done {
      const File* file;
      std::string backup;  // the file it replaced, kept under a second name; empty when it was new
    };
    std::vector<Done> done;
    for (const auto& file : files_) {
      if (file.group != group) continue;
      std::string backup;
      struct stat st {};
      if (::lstat(file.path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
          outcome[group] = "cannot write " + file.path + ": it is a folder";
          break;
        }
        // A second name for the old file, so the rename below replaces it in one step and it can come back.
        backup = file.temporary + ".old";
        if (::link(file.path.c_str(), backup.c_str()) != 0) backup.clear();
      }
      if (::rename(file.temporary.c_str(), file.path.c_str()) != 0) {
        outcome[group] = "cannot write " + file.path + ": " + std::strerror(errno);
        if (!backup.empty()) ::unlink(backup.c_str());
        break;
      }
      done.push_back({&file, std::move(backup)});
    }
    if (!outcome[group].empty()) {
      for (auto it = done.rbegin(); it != done.rend(); ++it) {
        if (it->backup.empty()) {
          ::unlink(it->file->path.c_str());
        } else {
          ::rename(it->backup.c_str(), it->file->path.c_str());
        }
      }
      continue;
    }
    for (auto& step : done) {
      folders.insert(FolderOf(step.file->path));
      if (!step.backup.empty()) backups.push_back(std::move(step.backup));
    }
  }
  for (const auto& folder : madeFolders_) folders.insert(FolderOf(folder));
  // The files are in place by now, so a folder that cannot be flushed is only logged.
  const std::vector<std::string> folderList(folders.begin(), folders.end());
  const auto folderReasons = FlushTogether(folderList, O_DIRECTORY);
  for (std::size_t i = 0; i < folderList.size(); ++i) {
    if (!folderReasons[i].empty()) Log::Warning("cannot flush folder " + folderList[i] + ": " + folderReasons[i]);
  }
  for (const auto& backup : backups) ::unlink(backup.c_str());
  // What did not go into place goes away with the batch; what did has no temporary left.
  std::vector<File> left;
  for (auto& file : files_) {
    if (!outcome[file.group].empty()) left.push_back(std::move(file));
  }
  files_ = std::move(left);
  failures_.assign(failures_.size(), "committed");
  madeFolders_.clear();
  return outcome;
}

}  // namespace engine
