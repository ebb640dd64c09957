#pragma once

#include <zip.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace testsupport {

// One entry of an archive, read whole; throws where the archive or the entry cannot be read.
inline std::string ReadZipEntry(const std::filesystem::path& archive, const std::string& name) {
  int error = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
  if (!zip) throw std::runtime_error("cannot open " + archive.string());
  zip_stat_t stat;
  zip_file_t* file = zip_stat(zip, name.c_str(), 0, &stat) == 0 ? zip_fopen(zip, name.c_str(), 0) : nullptr;
  if (!file) {
    zip_close(zip);
    throw std::runtime_error("no " + name + " in " + archive.string());
  }
  std::string text(stat.size, '\0');
  const auto read = zip_fread(file, text.data(), stat.size);
  zip_fclose(file);
  zip_close(zip);
  if (read != static_cast<zip_int64_t>(stat.size)) throw std::runtime_error("cannot read " + archive.string());
  return text;
}

// An archive made anew with one entry; throws where it cannot be written.
inline void WriteZip(const std::filesystem::path& archive, const std::string& name, const std::string& text) {
  std::filesystem::remove(archive);
  int error = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip) throw std::runtime_error("cannot create " + archive.string());
  zip_source_t* source = zip_source_buffer(zip, text.data(), text.size(), 0);
  if (!source || zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE) < 0 || zip_close(zip) != 0) {
    throw std::runtime_error("cannot write " + archive.string());
  }
}

}  // namespace testsupport
