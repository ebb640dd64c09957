#pragma once

#include <cmath>
#include <string>
#include <utility>

#include "app/listening/leave_game.h"
#include "app_test_fixture.h"
#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"

namespace apptest {

// Screens on the real frame loop in virtual time (1/60 s a frame), with the
// preference store of AppTestFixture. The scene is loaded as the application
// loads one; the statics the back key shares are reset between tests.
class SceneTestFixture : public AppTestFixture {
 protected:
  void SetUp() override {
    AppTestFixture::SetUp();
    engine::Time::SetMode(engine::Time::Mode::Virtual);
    engine::Screen::Set(460, 959, 160);
    engine::Screen::SetSafeArea({0, 0, 460, 959});
    ResetBackKeyState();
    // A returning user: the main scene offers the welcome questionnaire only on the very first run.
    app::PrefsService::WelcomePollingState.Set("true");
  }
  void TearDown() override {
    AppTestFixture::TearDown();
    engine::Screen::Set(460, 959, 160);
    engine::Screen::SetSafeArea({0, 0, 460, 959});
    ResetBackKeyState();
  }

  static engine::Scene& Load(engine::SceneManager::Builder build, const std::string& name = "Test") {
    engine::SceneManager::Register(name, std::move(build));
    engine::SceneManager::LoadSceneAsync(name);
    engine::Engine::Instance().Frame();
    return *engine::SceneManager::ActiveScene();
  }
  static void Frames(int count) {
    for (int i = 0; i < count; ++i) engine::Engine::Instance().Frame();
  }
  static void Seconds(double seconds) { Frames(static_cast<int>(std::lround(seconds * 60))); }
  // One frame in which the back key is released, as the host reports it.
  static void PressBack() {
    engine::Input::PressBack();
    engine::Engine::Instance().Frame();
  }
  static bool Quit() { return engine::Engine::Instance().QuitRequested(); }

 private:
  static void ResetBackKeyState() {
    app::LeaveGame::preventLeaveGame = false;
    app::LeaveGame::isSceneGame = false;
  }
};

}  // namespace apptest
