/*
 * Collects the elements of all loaded scenes before translating the first one, so the event's
 * listeners run only after every TranslateTo call has returned.
 */
#include "app/startup/initial_translation.h"

#include <vector>

#include "app/ui/translate.h"
#include "engine/core/scene.h"

namespace app {

void InitialTranslation::TranslateScene() {
  std::vector<Translate*> elements;
  for (engine::Scene* scene : engine::SceneManager::LoadedScenes()) {
    for (const auto& root : scene->Roots()) root->GetComponentsInChildren(elements, true);
  }
  for (auto* element : elements) element->TranslateTo();
  OnInitialTranslationDone.Invoke();
}

}  // namespace app
