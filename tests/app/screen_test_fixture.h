#pragma once

#include <functional>
#include <string>

#include "app/content/data_service.h"
#include "app_test_fixture.h"
#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/ui/canvas.h"

namespace apptest {

// Screens on the real frame loop in virtual time: a scene with one canvas of
// the phone's size, the registry at hand and a fresh store.
class ScreenTest : public AppTestFixture {
 protected:
  void SetUp() override {
    AppTestFixture::SetUp();
    engine::Time::SetMode(engine::Time::Mode::Virtual);
    engine::Screen::Set(460, 959, 160);
    app::DataService::Instance = &registry;
  }
  void TearDown() override {
    AppTestFixture::TearDown();
    app::DataService::Instance = nullptr;
  }

  // Builds the scene around a canvas, starts it and runs the frame in which
  // its components are first enabled (their Start).
  engine::GameObject& Load(const std::function<void(engine::GameObject& canvas)>& build) {
    engine::SceneManager::Register("ScreenTest", [build](engine::Scene& scene) {
      auto canvas = engine::GameObject::Create("Canvas");
      canvas->rect = engine::RectTransform::Stretch();
      canvas->AddComponent<engine::Canvas>();
      build(*canvas);
      scene.AddRoot(std::move(canvas));
    });
    engine::SceneManager::LoadSceneAsync("ScreenTest");
    Frames(2);
    return *engine::SceneManager::Find("Canvas");
  }

  static void Frames(int count) {
    for (int i = 0; i < count; ++i) engine::Engine::Instance().Frame();
  }
  static void RunFor(double seconds) { Frames(static_cast<int>(seconds / engine::Time::VirtualFrame) + 1); }

  app::DataService registry;
};

}  // namespace apptest
