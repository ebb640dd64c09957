#pragma once

#include <cstddef>
#include <future>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Files written under temporary names beside their places and moved into
// place together, in groups that each go in whole or not at all. Commit
// flushes the data of every file, then renames them, then flushes each folder
// once: the flushes come back to back, so the first carries the file system's
// journal for the rest, where writing file after file waits for each file and
// its folder in turn. What is not committed is removed with the batch.
class FileBatch {
 public:
  FileBatch() = default;
  FileBatch(const FileBatch&) = delete;
  FileBatch& operator=(const FileBatch&) = delete;
  ~FileBatch();

  // A new group, empty; its files are placed together.
  std::size_t NewGroup();
  // Makes path's missing folders now; the name of each one made is flushed at Commit.
  void CreateFolder(const std::string& path);
  // A folder the caller made for the batch's files, whose name Commit flushes.
  void AddMadeFolder(const std::string& path) { madeFolders_.push_back(path); }
  // Writes data to "<path>.tmp-XXXXXX" beside path (its folder created when
  // missing), in the group; a path given twice keeps the later data. Throws
  // engine::Error, and the group then fails at Commit.
  void Write(std::size_t group, const std::string& path, std::string_view data);
  // A temporary file for path in the group, open for writing; the caller
  // writes it, closes the descriptor and says so with Written. For writers that stream.
  int Open(std::size_t group, const std::string& path);
  // The file Open gave for path is written and closed: its flush starts now, on a thread of its
  // own, so that it is mostly done by Commit (which otherwise flushes it then).
  void Written(const std::string& path);
  // Where the data for path waits until Commit (empty when path is not in the batch).
  std::string TemporaryOf(const std::string& path) const;
  // Drops a group: its temporaries go, nothing of it is placed.
  void Drop(std::size_t group);

  // Places every group whose files could all be flushed and renamed; for each
  // group in order, empty when it is in place, else the reason it is not (what
  // it would have replaced is then as it was). Each placed file is on disk,
  // name and data, when it returns.
  std::vector<std::string> Commit();

 private:
  struct File {
    std::size_t group;
    std::string path;
    std::string temporary;
    std::future<int> flushed;  // once started: 0 when the data is on disk, else the error number
  };
  static void StartFlush(File& file);
  std::vector<File> files_;
  std::vector<std::string> failures_;  // by group; set when a write failed or the group was dropped
  std::vector<std::string> madeFolders_;
};

}  // namespace engine
