#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/ui/button.h"

namespace app {

// A plain link block; its button does what was set before the block was
// first enabled, and nothing by default.
class OnlineTherapyCategoryBlock : public engine::Component {
 public:
  engine::Button* button = nullptr;

  void SetCategoryClickHandler(std::function<void()> callback) { handler = std::move(callback); }

 protected:
  void Start() override;

 private:
  std::function<void()> handler;
};

}  // namespace app
