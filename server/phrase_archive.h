#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace server {

// Writes a zip archive of files, stored as they are (MP3 does not shrink), under a temporary name
// renamed into place, so the archive's address never answers with part of it.
class PhraseArchive {
 public:
  using Entry = std::pair<std::string, std::filesystem::path>;  // name in the archive, file

  // Throws std::runtime_error; nothing is left at `path` or beside it then.
  static void Write(const std::filesystem::path& path, const std::vector<Entry>& entries);
};

}  // namespace server
