/*
 * Exercises batches of file writes in which each group goes in whole or not at all, whatever
 * happens to the others. Tests take a number from NewGroup, stage data with Write or StageZipInto,
 * and use the same number to index what Commit returns: an empty string for success, otherwise a
 * reason. Until Commit the data sits in temporary files, which are gone once the batch is
 * destroyed.
 */
#include "engine/files/file_batch.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <array>
#include <string>
#include <vector>

#include "engine/core/error.h"
#include "engine/files/files.h"
#include "engine/files/zip_extractor.h"
#include "file_size_limit.h"
#include "temp_folder.h"

namespace {

using engine::FileBatch;

// Returns nothing because the ASSERT macros leave the function with a plain return.
void WriteZip(const std::string& archive, const std::vector<std::pair<std::string, std::string>>& entries) {
  int error = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(zip, nullptr);
  for (const auto& [name, text] : entries) {
    // The last argument, 0, leaves the buffer with the caller. libzip reads it only in zip_close,
    // so the entries must live until then.
    zip_source_t* source = zip_source_buffer(zip, text.data(), text.size(), 0);
    ASSERT_GE(zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE), 0);
  }
  ASSERT_EQ(zip_close(zip), 0);
}

// A batch's next N groups, in order.
template <std::size_t N>
std::array<std::size_t, N> NewGroups(FileBatch& batch) {
  std::array<std::size_t, N> groups{};
  for (auto& group : groups) group = batch.NewGroup();
  return groups;
}

TEST(FileBatch, NothingIsInPlaceBeforeCommitAndEveryGroupAfter) {
  TempFolder dir;
  engine::WriteFileAtomic(dir / "music.json", "old music");
  const std::string archive = dir / "articles.zip";
  WriteZip(archive, {{"en.json", "articles"}, {"extra/notes.txt", "notes"}});
  {
    // The inner scope destroys the batch before the folder is listed, so anything it left behind
    // would show.
    FileBatch batch;
    const auto [music, voices, articles] = NewGroups<3>(batch);
    batch.Write(music, dir / "music.json", "new music");
    batch.Write(voices, dir / "voices/en.json", "voices, first");
    batch.Write(voices, dir / "voices/en.json", "voices");
    EXPECT_EQ(engine::StageZipInto(batch, articles, archive, dir / "articles"),
              (std::vector<std::string>{"en.json", "extra/notes.txt"}));
    EXPECT_EQ(engine::ReadFile(batch.TemporaryOf(dir / "articles/en.json")), "articles");
    EXPECT_EQ(engine::ReadFile(dir / "music.json"), "old music") << "nothing replaced before Commit";
    EXPECT_FALSE(engine::FileExists(dir / "voices/en.json"));
    EXPECT_EQ(batch.Commit(), (std::vector<std::string>{"", "", ""}));
  }
  EXPECT_EQ(engine::ReadFile(dir / "music.json"), "new music");
  EXPECT_EQ(engine::ReadFile(dir / "voices/en.json"), "voices") << "a path given twice keeps the later data";
  EXPECT_EQ(engine::ReadFile(dir / "articles/en.json"), "articles");
  EXPECT_EQ(engine::ReadFile(dir / "articles/extra/notes.txt"), "notes");
  EXPECT_EQ(dir.Contents(),
            (std::vector<std::string>{"articles", "articles.zip", "articles/en.json", "articles/extra",
                                      "articles/extra/notes.txt", "music.json", "voices", "voices/en.json"}))
      << "no temporary and no backup left";
}

TEST(FileBatch, AGroupThatCannotGoInLeavesWhatItWouldReplaceAndTheOthersGoIn) {
  TempFolder dir;
  engine::WriteFileAtomic(dir / "a.json", "old a");
  // The first file of the group can go in and the second cannot, which forces the first to be
  // undone.
  engine::CreateDirectories(dir / "b.json");  // a folder where the group's second file belongs
  FileBatch batch;
  const auto [broken, fine, dropped, tooLarge] = NewGroups<4>(batch);
  batch.Write(broken, dir / "a.json", "new a");
  batch.Write(broken, dir / "b.json", "new b");
  batch.Write(fine, dir / "c.json", "c");
  batch.Write(dropped, dir / "d.json", "d");
  batch.Drop(dropped);
  {
    // Covers only the write of 100000 bytes, well over the 4096 allowed, and is lifted before
    // Commit writes the other groups.
    FileSizeLimit limit(4096);
    EXPECT_THROW(batch.Write(tooLarge, dir / "e.json", std::string(100000, 'e')), engine::Error);
  }
  const auto outcome = batch.Commit();
  // Failed and dropped groups keep their place, so the numbers still match the outcome.
  ASSERT_EQ(outcome.size(), 4u);
  EXPECT_NE(outcome[broken].find("it is a folder"), std::string::npos) << outcome[broken];
  EXPECT_EQ(outcome[fine], "");
  EXPECT_NE(outcome[dropped], "");
  EXPECT_NE(outcome[tooLarge].find("e.json"), std::string::npos) << outcome[tooLarge];
  EXPECT_EQ(engine::ReadFile(dir / "a.json"), "old a") << "the group's first file was put back";
  EXPECT_EQ(engine::ReadFile(dir / "c.json"), "c");
  EXPECT_FALSE(engine::FileExists(dir / "d.json"));
}

TEST(FileBatch, ABatchLeftWithoutCommitLeavesNothingBehind) {
  TempFolder dir;
  const std::string archive = dir / "a.zip";
  WriteZip(archive, {{"en.json", "x"}});
  {
    FileBatch batch;
    batch.Write(batch.NewGroup(), dir / "music.json", "m");
    // Unpacks into the folder that holds the archive itself, so the listing would show a stray
    // entry beside it.
    engine::StageZipInto(batch, batch.NewGroup(), archive, dir.Path());
  }
  EXPECT_EQ(dir.Contents(), std::vector<std::string>{"a.zip"});
}

TEST(FileBatch, AnArchiveRefusedDropsItsGroup) {
  TempFolder dir;
  const std::string archive = dir / "evil.zip";
  // The good entry comes first, so a refusal at the second must also discard what was already
  // staged. From "into", the second name would land in the test's own folder.
  WriteZip(archive, {{"ok.json", "fine"}, {"../out.json", "escape"}});
  FileBatch batch;
  const auto group = batch.NewGroup();
  EXPECT_THROW(engine::StageZipInto(batch, group, archive, dir / "into"), engine::Error);
  // The batch stays usable after the exception, and Commit reports the group as failed.
  EXPECT_NE(batch.Commit()[group], "");
  EXPECT_FALSE(engine::FileExists(dir / "out.json"));
  EXPECT_FALSE(engine::FileExists(dir / "into/ok.json"));
}

}  // namespace
