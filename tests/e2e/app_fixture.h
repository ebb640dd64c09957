#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/app_process.h"
#include "support/server_process.h"

// Base of the end-to-end tests: a temporary folder with a private copy of the
// served content (so a test may change versions or break files) and the
// application's data folder, the stand-in server serving that copy, and the
// application started against it. Its helpers are public so that tables of
// cases can hold functions that use them.
class AppFixture : public ::testing::Test {
 public:
  struct Request {
    std::string listener;
    std::string method;
    std::string path;
    int status = 0;
  };

  // The remote file of every content kind, relative to the layout version folder.
  static const std::vector<std::string>& AllContentFiles();

  AppFixture();
  ~AppFixture() override;
  // On failure, prints the log of every application run of the test.
  void TearDown() override;

  void StartServer(const std::vector<std::string>& extraArgs = {});
  std::unique_ptr<testsupport::AppProcess> Launch();
  std::unique_ptr<testsupport::AppProcess> Launch(const std::string& serverUrl, const std::string& cdnUrl,
                                                  const std::vector<std::string>& extraArgs = {});
  // A first start with the server running: picks English and reaches the main scene.
  void CompleteFirstStart();

  // The served copy of data/700/`relative`, and the application's cached file.
  std::filesystem::path ServedFile(const std::string& relative) const;
  std::filesystem::path CachedFile(const std::string& relative) const;
  std::filesystem::path DataDir() const { return root_ / "data"; }
  std::filesystem::path Root() const { return root_; }
  void SetServedConfig(const std::string& key, int value);
  int ServedConfig(const std::string& key) const;

  // Requests logged since `mark` (a count of lines taken from RequestMark()).
  std::size_t RequestMark() const;
  std::vector<Request> RequestsSince(std::size_t mark) const;
  // The content files among them (config.json and the check excluded), relative
  // to the layout version folder, sorted.
  static std::vector<std::string> ContentFiles(const std::vector<Request>& requests);

  static std::string ReadFile(const std::filesystem::path& file);
  // Through a temporary name and a rename, so the server never serves half a file.
  static void WriteFile(const std::filesystem::path& file, const std::string& body);
  // A loopback port that nothing listens on (for now).
  static int FreePort();

  testsupport::ServerProcess server;

 private:
  std::filesystem::path root_;
  int launches_ = 0;
};

// For ASSERT_TRUE on a driver answer: prints the answer when it is not ok.
::testing::AssertionResult Succeeded(const nlohmann::json& answer);
