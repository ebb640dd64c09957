#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// A temporary content folder, with room beside it for files the server must never serve.
class ContentFolder {
 public:
  ContentFolder();
  ~ContentFolder();
  ContentFolder(const ContentFolder&) = delete;
  ContentFolder& operator=(const ContentFolder&) = delete;

  const std::filesystem::path& Root() const { return root; }
  const std::filesystem::path& Outside() const { return outside; }

  // Writes `relativePath` under the content folder through a temporary name and a rename.
  void Write(const std::string& relativePath, const std::string& body) const;
  static void WriteFile(const std::filesystem::path& file, const std::string& body);

 private:
  std::filesystem::path outside;
  std::filesystem::path root;
};

}  // namespace testsupport
