/*
 * Turns a URL path into a file below the root and returns its bytes with a content type. Read has
 * Resolve check the path, loads the file, and passes .json text through FilledText, which keeps
 * the last filled text of each file. That cache is shared by concurrent requests and guarded by
 * filledMutex; the placeholders are not under that lock, so they must be set before requests
 * arrive.
 */
#include "content_store.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <iterator>
#include <string_view>
#include <system_error>

namespace server {

namespace {

// The unsigned char matters: tolower is undefined for negative values, which a plain char may
// hold.
std::string Lowercase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

ContentStore::ContentStore(std::filesystem::path root) : root(std::move(root)) {}

void ContentStore::SetPlaceholder(const std::string& name, const std::string& value) {
  placeholders.Set(name, value);
  std::lock_guard lock(filledMutex);
  // Texts filled with the earlier value must go, as the size and hash of their unchanged sources
  // would still match.
  filled.clear();
}

std::optional<std::filesystem::path> ContentStore::Resolve(const std::string& relativePath) const {
  // Built part by part, so no part can be "..", absolute or smuggle a separator or NUL.
  std::filesystem::path file = root;
  std::size_t start = 0;
  while (true) {
    const auto slash = relativePath.find('/', start);
    // At the last part `slash` is npos, and substr cuts the huge count down to the end of the
    // text.
    const std::string part = relativePath.substr(start, slash - start);
    // An empty part covers the empty path, a leading slash ("/a"), a trailing one ("a/") and a
    // double one ("a//b"). The length 2 below keeps the NUL in the set of refused characters,
    // where a plain literal would end before it.
    if (part.empty() || part == "." || part == ".." ||
        part.find_first_of(std::string("\\\0", 2)) != std::string::npos) {
      return std::nullopt;
    }
    file /= part;
    if (slash == std::string::npos) {
      return file;
    }
    start = slash + 1;
  }
}

std::optional<ContentFile> ContentStore::Read(const std::string& relativePath) const {
  const auto file = Resolve(relativePath);
  std::error_code error;
  if (!file || !std::filesystem::is_regular_file(*file, error)) {
    return std::nullopt;
  }
  std::ifstream in(*file, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  ContentFile content;
  // In one read where the size is known; a file that grows meanwhile is read to its end.
  content.body.resize(std::filesystem::file_size(*file, error));
  in.read(content.body.data(), static_cast<std::streamsize>(content.body.size()));
  // Cuts the body to what was really read, in case the file shrank after its size was taken.
  content.body.resize(static_cast<std::size_t>(in.gcount()));
  // Works on the stream's buffer directly, so it still reads on when the read above came up short
  // and set the fail state.
  content.body.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  content.contentType = ContentTypeFor(*file);
  if (Lowercase(file->extension().string()) == ".json") {
    content.body = FilledText(*file, content.body);
  }
  return content;
}

std::string ContentStore::FilledText(const std::filesystem::path& file, const std::string& source) const {
  // The content itself tells a change, where a time stamp could miss two writes close together.
  const std::size_t hash = std::hash<std::string_view>{}(source);
  {
    std::lock_guard lock(filledMutex);
    const auto found = filled.find(file);
    if (found != filled.end() && found->second.sourceSize == source.size() && found->second.sourceHash == hash) {
      return *found->second.text;
    }
  }
  // Filled outside the lock, so a long text does not hold up other requests. Two threads may both
  // fill the same file; the later one replaces the entry, and each returns its own text.
  auto text = std::make_shared<const std::string>(placeholders.Fill(source));
  std::lock_guard lock(filledMutex);
  filled[file] = {source.size(), hash, text};
  return *text;
}

std::string ContentStore::ContentTypeFor(const std::filesystem::path& file) {
  static const std::map<std::string, std::string> types = {
      {".json", "application/json"}, {".zip", "application/zip"}, {".mp3", "audio/mpeg"}, {".wav", "audio/wav"},
      {".jpg", "image/jpeg"},        {".jpeg", "image/jpeg"},     {".png", "image/png"},  {".ogg", "audio/ogg"},
  };
  // Lowercased to match the table's keys, so "A.JPG" is served as image/jpeg.
  const auto found = types.find(Lowercase(file.extension().string()));
  return found == types.end() ? "application/octet-stream" : found->second;
}

}  // namespace server
