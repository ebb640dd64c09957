#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "app/prefs/prefs_service.h"
#include "engine/core/engine.h"
#include "engine/core/task.h"
#include "engine/files/files.h"
#include "engine/store/key_value_store.h"

namespace apptest {

// A fresh persistent data folder with the preference store opened in it, as on a first start.
// Everything the application keeps between tests (store, frame loop) is reset; the voice mapping follows the store.
class AppTestFixture : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvessa-apptest-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    engine::SetPersistentDataPath(folder);
    engine::KeyValueStore::Open(StorePath());
  }

  void TearDown() override {
    engine::KeyValueStore::Close();
    auto& loop = engine::Engine::Instance();
    loop.networkWaitMs = 0;
    loop.Reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // What a new run of the application finds: the store reopened from disk, nothing in memory.
  void Restart() {
    engine::KeyValueStore::Close();
    engine::KeyValueStore::Open(StorePath());
  }

  std::string StorePath() const { return folder + "/prefs.db"; }
  static engine::KeyValueStore& Store() { return engine::KeyValueStore::Instance(); }

  // Runs frames until the task ends, as the application's main loop would, and gives its result
  // (rethrowing its error). The guard is real time, so a hang fails instead of blocking the run.
  template <class T>
  static T Await(engine::Task<T> task, std::chrono::seconds guard = std::chrono::seconds(20)) {
    auto& loop = engine::Engine::Instance();
    loop.networkWaitMs = 2;
    const auto deadline = std::chrono::steady_clock::now() + guard;
    while (!task.IsDone()) {
      if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the task did not end in time");
      loop.Frame();
    }
    return task.Result();
  }

  std::string folder;
};

}  // namespace apptest
