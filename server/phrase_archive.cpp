/*
 * Builds the whole archive under the final path plus ".tmp" and renames it over that path as the
 * last step. Write adds the entries to one libzip handle, and the bytes of the files are read when
 * zip_close writes the result, so the files must stay in place until then. A failed libzip call or
 * rename goes through Fail, which cleans up and throws, so nothing after it runs.
 */
#include "phrase_archive.h"

#include <zip.h>

#include <stdexcept>
#include <system_error>

namespace server {

namespace {

[[noreturn]] void Fail(zip_t* archive, const std::filesystem::path& temporary, const std::string& what) {
  // The reason is copied before zip_discard, which frees the handle and its error text with it.
  const std::string reason = archive != nullptr ? zip_strerror(archive) : "";
  if (archive != nullptr) {
    zip_discard(archive);
  }
  std::error_code ignored;
  std::filesystem::remove(temporary, ignored);
  throw std::runtime_error("cannot write the archive " + temporary.string() + ": " + what +
                           (reason.empty() ? "" : " (" + reason + ")"));
}

}  // namespace

void PhraseArchive::Write(const std::filesystem::path& path, const std::vector<Entry>& entries) {
  std::filesystem::create_directories(path.parent_path());
  auto temporary = path;
  temporary += ".tmp";
  int error = 0;
  zip_t* archive = zip_open(temporary.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) {
    Fail(nullptr, temporary, "open failed (libzip error " + std::to_string(error) + ")");
  }
  for (const auto& [name, file] : entries) {
    zip_source_t* source = zip_source_file(archive, file.c_str(), 0, -1);
    if (source == nullptr) {
      Fail(archive, temporary, "cannot read " + file.string());
    }
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // Only a successful zip_file_add takes over the source; after a failed one it must be freed
      // here.
      zip_source_free(source);
      Fail(archive, temporary, "cannot add " + name);
    }
    if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) != 0) {
      Fail(archive, temporary, "cannot store " + name);
    }
  }
  // A failed zip_close leaves the handle allocated, so Fail still has to discard it.
  if (zip_close(archive) != 0) {
    Fail(archive, temporary, "close failed");
  }
  std::error_code renameError;
  std::filesystem::rename(temporary, path, renameError);
  if (renameError) {
    Fail(nullptr, temporary, "rename failed: " + renameError.message());
  }
}

}  // namespace server
