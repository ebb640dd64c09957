#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace server {

struct ContentFile {
    std::string body;
    std::string contentType;
};

// Serves files of the content folder, read afresh at every request so tests may change them.
class ContentStore {
public:
    explicit ContentStore(std::filesystem::path root);

    // Literal placeholders replaced in served .json files, e.g. "{{CDN_BASE}}".
    void SetPlaceholder(const std::string& name, const std::string& value);

    // `relativePath` is the decoded URL path below the folder. Empty when the path is refused
    // (it climbs out, is absolute or has empty parts) or names no regular file.
    std::optional<ContentFile> Read(const std::string& relativePath) const;

    static std::string ContentTypeFor(const std::filesystem::path& file);

private:
    std::optional<std::filesystem::path> Resolve(const std::string& relativePath) const;

    std::filesystem::path root;
    std::map<std::string, std::string> placeholders;
};

}  // namespace server
