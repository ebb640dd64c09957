#pragma once

#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/task.h"
#include "engine/ui/text.h"
#include "engine/util/json_fields.h"

namespace app {

// The server's count of the people who started a listening lately.
struct ListenersCount {
  int count = 0;
  JSON_FIELDS(count)
};

// How many people listen at the same time, as the server counts them. The
// figure is asked for every `period` seconds; the shown number then steps by
// one a frame toward it. Offline, or while no figure can be had, the counter
// is hidden.
class OnlineListeners : public engine::Component {
 public:
  engine::Text* counter = nullptr;
  // What is shown and hidden with the figure (the counter and its label).
  engine::GameObject* block = nullptr;
  // The words after the figure, moved to follow it as it gains or loses a digit.
  engine::Text* label = nullptr;
  static constexpr float LabelGap = 6;
  int currentCount = 0;
  double nextActionTime = 0;
  double period = 5;

  // The figure the drift goes toward, none before the first answer or after a failure.
  std::optional<int> Target() const { return targetCount; }

  // <api>/api/actionLog/listeners
  static std::string ListenersUrl();
  // The count, asked for with the "Token" header; an error when it cannot be had.
  static engine::Task<int> RequestCount();

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  engine::Routine Ask();
  engine::Routine Drift(int target);
  void Show(bool visible);
  void ShowCount();

  std::optional<int> targetCount;
  bool asking = false;
  bool offline = false;
  std::size_t labelledDigits = 0;
  engine::RoutineRef drift;
};

}  // namespace app
