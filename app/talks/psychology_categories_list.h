#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object_template.h"
#include "engine/core/routine.h"

namespace app {

// The talk list: two seconds after it is first enabled, one card per talk of
// the registry, in stored order, laid out two to a row; all of them or a preview.
class PsychologyCategoriesList : public engine::Component {
 public:
  static constexpr double BuildDelaySeconds = 2;
  static constexpr float Gap = 16;

  engine::ObjectTemplate categoryItem;
  bool showAll = true;
  int previewCount = 4;
  engine::GameObject* LoadingBar = nullptr;
  bool isInitialized = false;
  // Called once the cards are made, so the page can lay itself out again.
  std::function<void()> OnBuilt = [] {};

  // The height the cards take, for the page's layout.
  float ContentHeight() const;

 protected:
  void Start() override;

 private:
  engine::Routine BuildLater();
  void Build();
  int built = 0;
};

}  // namespace app
