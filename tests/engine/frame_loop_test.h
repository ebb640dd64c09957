#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "recorder.h"

namespace engine::test {

// Tests on the real frame loop: a scene is registered and loaded as the
// application does it, frames run in virtual time, and everything is torn
// down afterwards so no test sees another's objects, routines or clock.
class FrameLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::SetMode(Time::Mode::Virtual);
    Log::TakeRecent();
  }
  void TearDown() override { ResetEngine(); }

  void ResetEngine() {
    auto& engine = Engine::Instance();
    engine.onRender = nullptr;
    engine.networkWaitMs = 0;
    engine.Reset();
    journal.clear();
  }

  // Loads the scene that build makes; it starts at the end of the frame run here.
  static Scene& Load(SceneManager::Builder build, const std::string& name = "Test") {
    SceneManager::Register(name, std::move(build));
    SceneManager::LoadSceneAsync(name);
    Engine::Instance().Frame();
    return *SceneManager::ActiveScene();
  }
  static void Frames(int count) {
    for (int i = 0; i < count; ++i) Engine::Instance().Frame();
  }

  // The lines logged since the last look that contain the text.
  static Journal LoggedLinesWith(const std::string& text) {
    Journal out;
    for (auto& line : Log::TakeRecent()) {
      if (line.find(text) != std::string::npos) out.push_back(line);
    }
    return out;
  }

  Recorder* Rec(GameObject* object, std::string name) {
    return object->AddComponent<Recorder>(std::move(name), &journal);
  }

  Journal journal;
};

}  // namespace engine::test
