#pragma once

#include <optional>
#include <string>

namespace engine {

// The folder under which the application keeps everything it stores.
void SetPersistentDataPath(std::string path);
const std::string& PersistentDataPath();
// $XDG_DATA_HOME/<app>, or ~/.local/share/<app>.
std::string DefaultPersistentDataPath(const std::string& appName);

bool FileExists(const std::string& path);
// Whole file as bytes; throws engine::Error with the path and the reason.
std::string ReadFile(const std::string& path);
std::optional<std::string> TryReadFile(const std::string& path);
// Writes to "<path>.tmp-<random>" in the same folder, flushes, renames into
// place; creates missing parent folders. Throws engine::Error (disk full,
// permissions) and leaves any previous file untouched.
void WriteFileAtomic(const std::string& path, const std::string& data);
void CreateDirectories(const std::string& path);
bool RemoveFile(const std::string& path);  // false when there was nothing to remove
// Joins with exactly one "/" between the parts; an empty part yields the other.
std::string JoinPath(const std::string& a, const std::string& b);

// A file created exclusively as "<path>.tmp-XXXXXX" beside path (its folder
// created when missing), for writers that rename into place. Throws engine::Error.
struct TemporaryFile {
  int fd = -1;
  std::string path;
};
TemporaryFile CreateTemporaryFileBeside(const std::string& path);

}  // namespace engine
