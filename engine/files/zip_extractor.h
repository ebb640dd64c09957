#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct ZipLimits {
  std::uint64_t maxTotalBytes = 512ull * 1024 * 1024;
  std::uint64_t maxEntries = 100000;
};

// An archive unpacked into a fresh folder beside its destination, waiting to
// be moved into place, so that its files can be looked at first. Dropped
// without Commit, it takes the folder away and the destination never changed.
class StagedZip {
 public:
  StagedZip(StagedZip&& other) noexcept;
  StagedZip& operator=(StagedZip&&) = delete;
  StagedZip(const StagedZip&) = delete;
  ~StagedZip();

  // Where the unpacked entries lie until Commit.
  const std::string& Folder() const { return staged_; }
  // Relative paths of the files, in archive order.
  const std::vector<std::string>& Files() const { return files_; }
  // Moves every entry into the destination (created when missing). Throws
  // engine::Error; what it had moved or replaced by then is put back first,
  // so on failure the destination is as it was.
  void Commit();

 private:
  friend StagedZip StageZip(const std::string&, const std::string&, const ZipLimits&);
  StagedZip(std::string destination, std::string root);
  void MoveEachEntry();

  std::string destination_;
  std::string root_;    // the fresh folder beside the destination
  std::string staged_;  // root_/new: the entries
  std::vector<std::string> folders_;
  std::vector<std::string> files_;
};

// Unpacks a zip archive beside `destination`. The whole archive is checked
// before anything is written: an entry whose path is absolute or climbs out of
// the destination, or a total unpacked size above the cap, refuses the
// archive. Throws engine::Error saying why, leaving nothing behind.
StagedZip StageZip(const std::string& archivePath, const std::string& destination, const ZipLimits& limits = {});

class FileBatch;

// As StageZip, checked the same way, but each file goes to a temporary name
// beside its place in destination, in the batch's group, to go into place at
// the batch's Commit; no folder is made beside. Returns the relative paths of
// the files. Throws engine::Error and drops the group.
std::vector<std::string> StageZipInto(FileBatch& batch, std::size_t group, const std::string& archivePath,
                                      const std::string& destination, const ZipLimits& limits = {});

// StageZip, then Commit: every file of the archive in place, or none of them.
// Returns the relative paths of the files written.
std::vector<std::string> ExtractZip(const std::string& archivePath, const std::string& destination,
                                    const ZipLimits& limits = {});

}  // namespace engine
