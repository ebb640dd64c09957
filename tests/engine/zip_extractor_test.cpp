/*
 * Builds real archives with libzip, damages the bytes of some, and checks what ExtractZip returns,
 * writes and throws. The archive lies in one temporary folder and is normally extracted into
 * another, so a listing of the second shows just what extraction left there; one test extracts
 * beside the archive instead, to catch leftovers next to the destination. After a failure the
 * tests look at the files as well as the exception, since a refused archive must leave no partial
 * result.
 */
#include "engine/files/zip_extractor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include "engine/core/error.h"
#include "engine/files/files.h"
#include "temp_folder.h"

namespace {

using engine::Error;
using engine::ExtractZip;

// A name ending in a slash makes a folder entry and its data is ignored. With symlink set, the
// data is the target of the link.
struct Item {
  std::string name;
  std::string data;
  bool symlink = false;
};

// Writes a real archive with libzip; names go in exactly as given.
void MakeZip(const std::string& path, const std::vector<Item>& items) {
  int code = 0;
  // ZIP_TRUNCATE drops the entries of an archive already at this path, so a table of cases can
  // reuse one file name.
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  // Fatal assertions need a function returning void, and they leave only this helper, not the test
  // that called it.
  ASSERT_NE(archive, nullptr) << code;
  for (const Item& item : items) {
    zip_int64_t index = -1;
    // The check for an empty name has to come first, because back() on an empty string is
    // undefined.
    if (!item.name.empty() && item.name.back() == '/') {
      index = zip_dir_add(archive, item.name.c_str(), ZIP_FL_ENC_RAW);
    } else {
      // The items outlive zip_close, which is when libzip reads them.
      zip_source_t* source = zip_source_buffer(archive, item.data.data(), item.data.size(), 0);
      index = zip_file_add(archive, item.name.c_str(), source, ZIP_FL_ENC_RAW);
    }
    ASSERT_GE(index, 0) << item.name << ": " << zip_strerror(archive);
    if (item.symlink) {
      // The upper 16 bits of the external attributes hold the Unix mode, hence the shift: it is
      // the file type in there that marks the entry as a link.
      zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    }
  }
  // Closing is what writes the archive to disk, so a failure to read a source or write the file
  // shows up here.
  ASSERT_EQ(zip_close(archive), 0) << zip_strerror(archive);
}

// Writes the lowest byte first, the order zip headers use: 10 becomes 0a 00 00 00. The four bytes
// from at must already exist in the string.
void PatchUint32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

class ZipExtractorTest : public testing::Test {
 protected:
  TempFolder work_;
  TempFolder destination_;
  // Built from work_, so it has to stay declared after it: members are initialised in the order of
  // declaration.
  std::string archive_ = work_ / "archive.zip";
};

TEST_F(ZipExtractorTest, ExtractsFilesAndFolders) {
  MakeZip(archive_, {{"voices/", ""},
                     {"voices/a.mp3", "AAA"},
                     {"deep/er/b.txt", "B"},
                     {"x/../top.txt", "T"},
                     {"win\\style.txt", "W"},
                     {"empty.txt", ""}});
  // The result lists files in archive order with their cleaned-up names. The folder entry is left
  // out, x/../top.txt becomes top.txt, and a backslash counts as a separator.
  auto written = ExtractZip(archive_, destination_.Path());
  EXPECT_EQ(written,
            (std::vector<std::string>{"voices/a.mp3", "deep/er/b.txt", "top.txt", "win/style.txt", "empty.txt"}));
  EXPECT_EQ(engine::ReadFile(destination_ / "voices/a.mp3"), "AAA");
  EXPECT_EQ(engine::ReadFile(destination_ / "deep/er/b.txt"), "B");
  EXPECT_EQ(engine::ReadFile(destination_ / "top.txt"), "T");
  EXPECT_EQ(engine::ReadFile(destination_ / "win/style.txt"), "W");
  EXPECT_EQ(engine::ReadFile(destination_ / "empty.txt"), "");
  // The listing includes folders, so it also shows that no folder x was made on the way to
  // top.txt.
  EXPECT_EQ(destination_.Contents(),
            (std::vector<std::string>{"deep", "deep/er", "deep/er/b.txt", "empty.txt", "top.txt", "voices",
                                      "voices/a.mp3", "win", "win/style.txt"}))
      << "no temporary files left";
}

TEST_F(ZipExtractorTest, HostileArchivesAreRefusedWhole) {
  struct Case {
    const char* why;
    std::vector<Item> items;
    // The first number caps the declared size in bytes, the second the number of entries; empty
    // braces keep the defaults.
    engine::ZipLimits limits;
  };
  // Every case opens with an entry that is fine by itself, so extracting entry by entry without
  // undoing would leave a file behind. In a/../../x the first step up returns to the destination
  // and the second leaves it.
  const Case cases[] = {
      {"parent folder", {{"ok.txt", "ok"}, {"../x", "evil"}}, {}},
      {"absolute path", {{"ok.txt", "ok"}, {"/abs", "evil"}}, {}},
      {"climbs out after descending", {{"ok.txt", "ok"}, {"a/../../x", "evil"}}, {}},
      {"backslash parent", {{"ok.txt", "ok"}, {"..\\x", "evil"}}, {}},
      {"drive letter", {{"ok.txt", "ok"}, {"C:/x", "evil"}}, {}},
      {"symlink", {{"ok.txt", "ok"}, {"link", "/etc/passwd", true}}, {}},
      {"declared size above the cap", {{"ok.txt", "ok"}, {"big.bin", std::string(200, 'b')}}, {100, 1000}},
      {"too many entries", {{"a", "1"}, {"b", "2"}, {"c", "3"}}, {1000, 2}},
  };
  for (const Case& c : cases) {
    MakeZip(archive_, c.items);
    EXPECT_THROW(ExtractZip(archive_, destination_.Path(), c.limits), Error) << c.why;
    EXPECT_TRUE(destination_.Contents().empty()) << c.why;
  }
}

TEST_F(ZipExtractorTest, AnEntryInflatingPastItsDeclaredSizeIsRemoved) {
  MakeZip(archive_, {{"first.txt", "fine"}, {"bomb.bin", std::string(1 << 20, '\0')}});
  // Claim 10 bytes for the bomb in both its local and its central header.
  std::string bytes = engine::ReadFile(archive_);
  // The first entry's local header is at offset 0, so a search from 1 finds that of the second
  // entry.
  std::size_t local = bytes.find("PK\x03\x04", 1);
  std::size_t central = bytes.find("PK\x01\x02");
  // The first central header belongs to first.txt; starting past its four-byte signature finds the
  // one for bomb.bin.
  central = bytes.find("PK\x01\x02", central + 4);
  ASSERT_NE(local, std::string::npos);
  ASSERT_NE(central, std::string::npos);
  // The uncompressed size is at offset 22 of a local header and at 24 of a central one.
  PatchUint32(bytes, local + 22, 10);
  PatchUint32(bytes, central + 24, 10);
  engine::WriteFileAtomic(archive_, bytes);

  try {
    // The declared sizes add up to 4 + 10 = 14 bytes, well under the cap of 1000, so the refusal
    // has to come from the data while it is inflated.
    ExtractZip(archive_, destination_.Path(), {1000, 10});
    FAIL() << "the bomb was extracted";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("bomb.bin"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(destination_.Contents().empty()) << "the file written before the bomb is removed too";
}

// A failure after some entries could already take their place: the files of
// the destination stay as they were, and nothing is left beside it.
TEST_F(ZipExtractorTest, ALateFailureLeavesTheDestinationAsItWas) {
  struct Case {
    const char* why;
    std::vector<Item> items;
  };
  // In each case en.json comes first and would replace the old file, and the entry that cannot be
  // placed comes last, so the replacement must not survive the failure.
  const Case cases[] = {
      {"a file named like a folder of the archive", {{"en.json", "new"}, {"x/", ""}, {"x", "late"}}},
      {"a file named like a folder of the destination", {{"en.json", "new"}, {"fresh/a.txt", "a"}, {"kept", "late"}}},
      {"a folder named like a file of the destination", {{"en.json", "new"}, {"other.txt/inner", "late"}}},
  };
  const std::string cache = work_ / "cache";
  for (const Case& c : cases) {
    // The destination is set up again for each case, so no case depends on what the one before it
    // left.
    engine::WriteFileAtomic(cache + "/en.json", "old");
    engine::WriteFileAtomic(cache + "/other.txt", "other");
    engine::CreateDirectories(cache + "/kept");
    MakeZip(archive_, c.items);
    EXPECT_THROW(ExtractZip(archive_, cache), Error) << c.why;
    EXPECT_EQ(engine::ReadFile(cache + "/en.json"), "old") << c.why;
    // Listing the parent of the destination also shows anything left beside it, and a new folder
    // such as fresh would appear as well.
    EXPECT_EQ(work_.Contents(),
              (std::vector<std::string>{"archive.zip", "cache", "cache/en.json", "cache/kept", "cache/other.txt"}))
        << c.why;
  }
}

TEST_F(ZipExtractorTest, ATruncatedOrForeignFileIsNotAZipArchive) {
  MakeZip(archive_, {{"a.txt", std::string(5000, 'a')}, {"b.txt", "b"}});
  std::string whole = engine::ReadFile(archive_);
  // The first half still begins with a genuine local header but lacks the end record, from which a
  // zip reader finds the entries.
  const std::pair<const char*, std::string> cases[] = {
      {"truncated", whole.substr(0, whole.size() / 2)},
      {"foreign bytes", "this is plain text, not an archive"},
      {"empty", ""},
  };
  for (const auto& [why, bytes] : cases) {
    engine::WriteFileAtomic(archive_, bytes);
    try {
      ExtractZip(archive_, destination_.Path());
      ADD_FAILURE() << why << " extracted";
    } catch (const Error& e) {
      // The message has to carry the path too, so that a failure tells which file was bad.
      EXPECT_NE(std::string(e.what()).find("not a zip archive: " + archive_), std::string::npos)
          << why << ": " << e.what();
    }
    EXPECT_TRUE(destination_.Contents().empty()) << why;
  }
}

}  // namespace
