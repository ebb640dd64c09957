// Any bytes extracted as a zip archive either extract inside the destination or are refused
// with engine::Error, leaving the destination as it was; nothing lands beside it.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "engine/core/error.h"
#include "engine/files/zip_extractor.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* KeptName = "en.json";
constexpr const char* KeptText = "{\"kept\": true}";

// One folder serves every input of the process. An abort skips the destructor, so the folder then
// stays behind with the archive that caused it.
struct Fixture {
  fs::path root;
  fs::path archive;
  fs::path destination;

  Fixture() {
    // Memory-backed where there is one: every extraction ends in a flush of the file system.
    char name[] = "/dev/shm/orvessa-zip-fuzz-XXXXXX";
    char fallback[] = "/tmp/orvessa-zip-fuzz-XXXXXX";
    // mkdtemp fills in the X's in place and returns null when it cannot make the folder, and then
    // the template in /tmp is tried.
    const char* made = mkdtemp(name);
    root = made ? made : mkdtemp(fallback);
    archive = root / "archive.zip";
    destination = root / "destination";
  }
  ~Fixture() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
};

// Every path below `folder` with the contents of its files ("/" marks a folder).
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string relative = fs::relative(entry.path(), folder).string();
    // Links are tested first because is_directory follows them: a link to a folder would otherwise
    // be recorded as a folder.
    if (entry.is_symlink()) {
      entries[relative] = "->";
    } else if (entry.is_directory()) {
      entries[relative + "/"] = "";
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      entries[relative] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return entries;
}

void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Fixture fixture;
  fs::remove_all(fixture.destination);
  fs::create_directories(fixture.destination);
  // With a file already in place, the snapshots can also show an overwritten or removed file, not
  // just added ones.
  std::ofstream(fixture.destination / KeptName) << KeptText;
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // archive before it is read.
  std::ofstream(fixture.archive, std::ios::binary).write(reinterpret_cast<const char*>(data), size);
  const auto before = Snapshot(fixture.destination);

  engine::ZipLimits limits;
  limits.maxTotalBytes = 1 << 20;
  limits.maxEntries = 256;
  try {
    const fs::path inside = fs::canonical(fixture.destination);
    for (const auto& relative : engine::ExtractZip(fixture.archive, fixture.destination, limits)) {
      const fs::path written = fixture.destination / relative;
      // symlink_status does not follow links, so a link at a listed path fails here even when it
      // points to a regular file.
      if (!fs::is_regular_file(fs::symlink_status(written))) Fail("a listed file is not there", relative);
      const fs::path real = fs::canonical(written);
      // The real path must begin with every component of the folder. With /r/destination as the
      // folder, /r/destination2/x differs at the last of them and counts as outside, though its
      // text begins the same.
      if (std::mismatch(inside.begin(), inside.end(), real.begin(), real.end()).first != inside.end()) {
        Fail("written outside", relative);
      }
    }
  } catch (const engine::Error&) {
    if (Snapshot(fixture.destination) != before) Fail("a refused archive changed the destination", "");
  }
  for (const auto& entry : fs::directory_iterator(fixture.root)) {
    if (entry.path() != fixture.archive && entry.path() != fixture.destination) {
      Fail("left beside the destination", entry.path().string());
    }
  }
  return 0;
}
