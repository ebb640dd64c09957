/*
 * Exercises whole-file reading, atomic writing, removal, path joining and the default data folder
 * against real files. The file tests each get a fresh TempFolder, act through the engine
 * functions, then compare both the bytes read back and the folder's full listing, so a stray
 * temporary file fails the test as surely as wrong contents. FileSizeLimit makes a write fail
 * partway, and ScopedEnv lets the data folder test change environment variables and put them back.
 */
#include "engine/files/files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "engine/core/error.h"
#include "file_size_limit.h"
#include "temp_folder.h"

namespace {

using engine::Error;

TEST(WriteFileAtomic, ReplacesTheWholeFileAndCreatesFolders) {
  TempFolder dir;
  std::string path = dir / "a/b/settings.json";
  engine::WriteFileAtomic(path, std::string(10000, 'x'));
  engine::WriteFileAtomic(path, "short");
  EXPECT_EQ(engine::ReadFile(path), "short");
  // The listing names folders as well as files, so this exact match proves that both missing
  // parents were made and that neither write left an extra file.
  EXPECT_EQ(dir.Contents(), (std::vector<std::string>{"a", "a/b", "a/b/settings.json"}));
}

TEST(WriteFileAtomic, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  TempFolder dir;
  std::string path = dir / "data.bin";
  engine::WriteFileAtomic(path, "old contents");
  try {
    // The cap covers the whole process and must end with the try block: unwinding destroys it
    // before the catch body runs, so the later checks and other tests write without it.
    FileSizeLimit limit(4096);
    // 100000 bytes against a cap of 4096 makes the write fail after it has begun, not on opening
    // the file.
    engine::WriteFileAtomic(path, std::string(100000, 'n'));
    FAIL() << "a write past the file size limit succeeded";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("File too large"), std::string::npos) << e.what();
  }
  EXPECT_EQ(engine::ReadFile(path), "old contents");
  EXPECT_EQ(dir.Contents(), std::vector<std::string>{"data.bin"});
}

TEST(WriteFileAtomic, FailsWhenTheFolderCannotExist) {
  TempFolder dir;
  engine::WriteFileAtomic(dir / "plain", "a file, not a folder");
  EXPECT_THROW(engine::WriteFileAtomic(dir / "plain/inner.txt", "x"), Error);
  EXPECT_EQ(engine::ReadFile(dir / "plain"), "a file, not a folder");
}

TEST(Files, ReadingAMissingFile) {
  TempFolder dir;
  std::string path = dir / "missing.txt";
  EXPECT_FALSE(engine::FileExists(path));
  EXPECT_FALSE(engine::FileExists(dir.Path())) << "a folder is not a file";
  EXPECT_EQ(engine::TryReadFile(path), std::nullopt);
  EXPECT_FALSE(engine::RemoveFile(path));
  try {
    engine::ReadFile(path);
    FAIL() << "reading a missing file succeeded";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
}

TEST(Files, BinaryRoundTripAndRemove) {
  TempFolder dir;
  std::string path = dir / "blob";
  // The explicit length of 5 is needed because the first byte is NUL; without it the string would
  // be empty. The CR LF pair would show up any newline translation.
  std::string bytes("\0\x01\xff\r\n", 5);
  engine::WriteFileAtomic(path, bytes);
  EXPECT_TRUE(engine::FileExists(path));
  EXPECT_EQ(engine::TryReadFile(path), bytes);
  EXPECT_TRUE(engine::RemoveFile(path));
  EXPECT_FALSE(engine::FileExists(path));
}

TEST(Files, JoinPathPutsExactlyOneSeparator) {
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"a", "b", "a/b"}, {"a/", "b", "a/b"}, {"a", "/b", "a/b"}, {"a//", "//b", "a/b"},
      {"", "b", "b"},    {"a", "", "a"},     {"/", "b", "/b"},
  };
  for (const auto& [a, b, joined] : cases) EXPECT_EQ(engine::JoinPath(a, b), joined) << a << " + " << b;
}

// Restores one environment variable when the test ends.
class ScopedEnv {
 public:
  explicit ScopedEnv(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) saved_ = value;
  }
  // A variable that was unset before is removed again, not left as an empty string.
  ~ScopedEnv() { saved_ ? setenv(name_, saved_->c_str(), 1) : unsetenv(name_); }
  // Null unsets the variable, which is a different case from setting it to an empty string.
  void Set(const char* value) { value ? setenv(name_, value, 1) : unsetenv(name_); }

 private:
  // Only the pointer is kept, so the name must outlive this object; the string literals used below
  // do.
  const char* name_;
  std::optional<std::string> saved_;
};

TEST(Files, DefaultPersistentDataPathFollowsXdgDataHome) {
  ScopedEnv home("HOME");
  ScopedEnv xdg("XDG_DATA_HOME");
  home.Set("/home/listener");
  const std::pair<const char*, std::string> cases[] = {
      {"/data/share", "/data/share/Orvessa"},
      {"relative/share", "/home/listener/.local/share/Orvessa"},
      {"", "/home/listener/.local/share/Orvessa"},
      {nullptr, "/home/listener/.local/share/Orvessa"},
  };
  for (const auto& [value, expected] : cases) {
    // A relative, empty or unset value falls back to the folder under HOME, which is why HOME is
    // fixed first.
    xdg.Set(value);
    EXPECT_EQ(engine::DefaultPersistentDataPath("Orvessa"), expected) << (value ? value : "(unset)");
  }
}

}  // namespace
