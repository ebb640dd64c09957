#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct ZipLimits {
  std::uint64_t maxTotalBytes = 512ull * 1024 * 1024;
  std::uint64_t maxEntries = 100000;
};

// Extracts a zip archive into a folder (created when missing). The whole
// archive is checked before anything is written: an entry whose path is
// absolute or climbs out of the destination, or a total unpacked size above
// the cap, refuses the archive, which then extracts nothing. Throws
// engine::Error saying why. Each file is written to a temporary name and
// renamed into place. Returns the relative paths of the files written.
std::vector<std::string> ExtractZip(const std::string& archivePath, const std::string& destination,
                                    const ZipLimits& limits = {});

}  // namespace engine
