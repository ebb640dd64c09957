#include "content_store.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <system_error>

namespace server {

namespace {

std::string Lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

}  // namespace

ContentStore::ContentStore(std::filesystem::path root) : root(std::move(root)) {}

void ContentStore::SetPlaceholder(const std::string& name, const std::string& value) {
    placeholders[name] = value;
}

std::optional<std::filesystem::path> ContentStore::Resolve(const std::string& relativePath) const {
    // Built part by part, so no part can be "..", absolute or smuggle a separator or NUL.
    std::filesystem::path file = root;
    std::size_t start = 0;
    while (true) {
        const auto slash = relativePath.find('/', start);
        const std::string part = relativePath.substr(start, slash - start);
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
    content.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    content.contentType = ContentTypeFor(*file);
    if (Lowercase(file->extension().string()) == ".json") {
        for (const auto& [name, value] : placeholders) {
            ReplaceAll(content.body, name, value);
        }
    }
    return content;
}

std::string ContentStore::ContentTypeFor(const std::filesystem::path& file) {
    static const std::map<std::string, std::string> types = {
        {".json", "application/json"}, {".zip", "application/zip"}, {".mp3", "audio/mpeg"},
        {".wav", "audio/wav"},         {".jpg", "image/jpeg"},      {".jpeg", "image/jpeg"},
        {".png", "image/png"},         {".ogg", "audio/ogg"},
    };
    const auto found = types.find(Lowercase(file.extension().string()));
    return found == types.end() ? "application/octet-stream" : found->second;
}

}  // namespace server
