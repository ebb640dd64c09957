/*
 * Polls the server for a number and shows it as a counter that creeps toward each new figure.
 * Update starts Ask when a turn is due; Ask awaits RequestCount and either shows a first figure at
 * once or starts Drift for a later one. targetCount links them: empty means nothing is known, so
 * the next answer counts as a first one. A failure empties it and hides the counter.
 */
#include "app/talks/online_listeners.h"

#include <exception>

#include "app/content/base_urls.h"
#include "app/content/data_service.h"
#include "app/net/requester.h"
#include "engine/core/awaitables.h"
#include "engine/core/clock.h"
#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/render/text_measure.h"
#include "engine/util/json_record.h"

namespace app {

std::string OnlineListeners::ListenersUrl() { return Requester::apiBaseUrl() + "/api/actionLog/listeners"; }

engine::Task<int> OnlineListeners::RequestCount() {
  RequestHeaders headers;
  headers.emplace_back("Token", BaseUrls::apiToken);
  const std::string answer = co_await Requester::GetData(ListenersUrl(), std::move(headers));
  const auto figure = engine::FromJsonText<ListenersCount>(answer);
  // Thrown into Ask, whose handler hides the counter as for a failed request.
  if (figure.count < 0) throw engine::Error("a negative count of listeners");
  co_return figure.count;
}

void OnlineListeners::Start() {
  Show(false);
  offline = DataService::Instance && DataService::Instance->isOfflineMode();
  if (offline) Sleep();
}

void OnlineListeners::Update() {
  if (engine::Time::time() < nextActionTime) return;
  // Each turn asks the server, so a counter opened long after the start does not catch up on the
  // turns it missed, one request a frame: its next turn is a period from now.
  nextActionTime = engine::Time::time() + period;
  // The turn passes even while a request is out: an answer taking 12 seconds with a period of 5
  // skips the turns that fall within it.
  if (!asking) StartRoutine(Ask());
}

void OnlineListeners::OnDestroy() {
  if (drift) StopRoutine(drift);
}

engine::Routine OnlineListeners::Ask() {
  asking = true;
  try {
    const int figure = co_await RequestCount();
    asking = false;
    const bool first = !targetCount;
    targetCount = figure;
    if (drift) StopRoutine(drift);
    drift = {};
    if (first) {
      currentCount = figure;
      ShowCount();
      Show(true);
    } else {
      drift = StartRoutine(Drift(figure));
    }
  } catch (const std::exception& e) {
    asking = false;
    engine::Log::Warning(std::string("The count of listeners cannot be had: ") + e.what());
    targetCount.reset();
    if (drift) StopRoutine(drift);
    drift = {};
    Show(false);
  }
}

engine::Routine OnlineListeners::Drift(int target) {
  while (currentCount != target) {
    // From 120 to 123 takes three steps, one a frame; a lower target is stepped down to the same
    // way.
    currentCount += currentCount < target ? 1 : -1;
    ShowCount();
    co_await engine::NextFrame();
  }
  drift = {};
}

void OnlineListeners::ShowCount() {
  if (!counter) return;
  counter->text = std::to_string(currentCount);
  // Measured only when the width can change: the figure drifts a step a frame.
  if (!label || !label->gameObject()->rect || !counter->gameObject()->rect || counter->text.size() == labelledDigits) {
    return;
  }
  // Going from 99 to 100 measures again, 98 to 99 does not.
  labelledDigits = counter->text.size();
  label->gameObject()->rect->offsetMin.x =
      counter->gameObject()->rect->offsetMin.x + engine::MeasureText(counter->text, counter->fontSize, 0).x + LabelGap;
}

void OnlineListeners::Show(bool visible) {
  engine::GameObject* shown = block ? block : (counter ? counter->gameObject() : nullptr);
  if (shown) shown->SetActive(visible);
}

}  // namespace app
