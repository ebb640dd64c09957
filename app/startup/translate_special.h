#pragma once

#include "engine/core/component.h"

namespace app {

// An element made in two pre-formatted variants: the Russian one shows when
// the stored language is Russian, the other one otherwise.
class TranslateSpecial : public engine::Component {
 public:
  engine::GameObject* formatedRu = nullptr;
  engine::GameObject* formatedEn = nullptr;

 protected:
  void Start() override;
};

}  // namespace app
