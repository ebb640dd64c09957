#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "placeholder_table.h"

namespace server {

struct ContentFile {
  std::string body;
  std::string contentType;
};

// Serves files of the content folder, read afresh at every request so tests may change them.
// A .json file has its placeholders filled once for each content it has, not at every request.
class ContentStore {
 public:
  explicit ContentStore(std::filesystem::path root);

  // Literal placeholders replaced in served .json files, e.g. "{{CDN_BASE}}". Set before serving.
  void SetPlaceholder(const std::string& name, const std::string& value);

  // `relativePath` is the decoded URL path below the folder. Empty when the path is refused
  // (it climbs out, is absolute or has empty parts) or names no regular file.
  std::optional<ContentFile> Read(const std::string& relativePath) const;

  static std::string ContentTypeFor(const std::filesystem::path& file);

 private:
  struct Filled {
    std::size_t sourceSize = 0;
    std::size_t sourceHash = 0;
    std::shared_ptr<const std::string> text;
  };

  std::optional<std::filesystem::path> Resolve(const std::string& relativePath) const;
  std::string FilledText(const std::filesystem::path& file, const std::string& source) const;

  std::filesystem::path root;
  PlaceholderTable placeholders;
  mutable std::mutex filledMutex;
  // By file; a file read with another content is filled again.
  mutable std::map<std::filesystem::path, Filled> filled;
};

}  // namespace server
