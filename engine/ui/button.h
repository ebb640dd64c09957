#pragma once

#include <functional>
#include <vector>

#include "engine/ui/selectable.h"

namespace engine {

// A button: a press and release inside it clicks, when interactable (itself
// and every enclosing opacity group).
class Button : public Selectable, public IPointerClickHandler {
 public:
  // Listeners belong to the button and go with it.
  void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  void RemoveAllListeners() { listeners_.clear(); }
  std::size_t ListenerCount() const { return listeners_.size(); }

  // Clicks as a completed press would; false when it cannot be clicked now.
  bool Click();
  bool CanClick() const;

  void OnPointerClick(PointerEventData& data) override;

 private:
  std::vector<std::function<void()>> listeners_;
};

}  // namespace engine
