/*
 * Builds a throwaway directory holding a "content" subfolder, fills it with files and deletes it
 * all on destruction. Files appear under their final name only after being written, so a running
 * server does not read half of one.
 */
#include "content_folder.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace testsupport {

ContentFolder::ContentFolder() {
  // mkdtemp overwrites the X characters in place, so it needs this writable string, which
  // afterwards holds the real path.
  std::string pattern = (std::filesystem::temp_directory_path() / "orvessa-content-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a temporary content folder");
  }
  outside = pattern;
  root = outside / "content";
  std::filesystem::create_directory(root);
}

ContentFolder::~ContentFolder() {
  // The error_code overload reports failure without throwing, which a destructor must not do.
  std::error_code ignored;
  std::filesystem::remove_all(outside, ignored);
}

void ContentFolder::Write(const std::string& relativePath, const std::string& body) const {
  // The path must not start with '/', or operator/ would discard root.
  WriteFile(root / relativePath, body);
}

void ContentFolder::WriteFile(const std::filesystem::path& file, const std::string& body) {
  std::filesystem::create_directories(file.parent_path());
  // The temporary file sits beside its target, so the rename stays within one filesystem and
  // replaces an older file in one step.
  const auto temporary = file.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
    if (!out) {
      throw std::runtime_error("cannot write " + temporary);
    }
  }
  std::filesystem::rename(temporary, file);
}

}  // namespace testsupport
