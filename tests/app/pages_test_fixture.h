#pragma once

#include <functional>
#include <string>

#include "app/content/data_service.h"
#include "app/pages/favorites_phrase.h"
#include "app/prefs/prefs_service.h"
#include "app/state/app_user_settings_manager.h"
#include "app/state/favorite_manager.h"
#include "app/state/progress_manager.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/util/json_record.h"
#include "scene_test_fixture.h"

namespace apptest {

// The main scene's state holders (user record, progress, favourites) and a
// canvas of the phone's size, over a registry the test fills, in English.
class PagesTest : public SceneTestFixture {
 protected:
  void SetUp() override {
    SceneTestFixture::SetUp();
    app::DataService::Instance = &registry;
    app::PrefsService::SetLanguage("en");
  }
  void TearDown() override {
    app::FavoriteManager::refreshFavoritesPage = nullptr;
    SceneTestFixture::TearDown();
    app::DataService::Instance = nullptr;
  }

  // Starts the scene with the canvas content that build adds, and runs its first frames.
  engine::GameObject& Start(const std::function<void(engine::GameObject& canvas)>& build) {
    Load([build](engine::Scene& scene) {
      scene.AddRoot(engine::GameObject::Create("AppUserSettingsManager"))->AddComponent<app::AppUserSettingsManager>();
      scene.AddRoot(engine::GameObject::Create("ProgressManager"))->AddComponent<app::ProgressManager>();
      scene.AddRoot(engine::GameObject::Create("FavoriteManager"))
          ->AddComponent<app::FavoriteManager>()
          ->PhraseTemplate = app::FavoritesPhrase::Template();
      auto canvas = engine::GameObject::Create("Canvas");
      canvas->rect = engine::RectTransform::Stretch();
      canvas->AddComponent<engine::Canvas>();
      build(*canvas);
      scene.AddRoot(std::move(canvas));
    });
    Frames(2);
    return *engine::SceneManager::Find("Canvas");
  }

  void SetCategories(const std::string& json) {
    registry.set_categories(engine::FromJsonText<app::CategoriesObject>(json).categories);
  }
  static app::AppUserSettings& User() { return app::AppUserSettingsManager::Instance->data; }

  app::DataService registry;
};

}  // namespace apptest
