/*
 * Runs the advice request and the progress bar side by side and joins them at the end. Scoring is
 * in charge: for each attempt it starts the slow WaitingAnimation, awaits the request, stops the
 * animation and then either retries or hands over to the quick FinishingAnimation. That last step
 * is the same after success and after the final failure, so onFinish tells listeners that the bar
 * is full, not that phrases were stored. The animations are linked by currentProgress, which lets
 * the finish continue from where the waiting stopped.
 */
#include "app/onboarding/polling_result_loader.h"

#include <exception>
#include <optional>

#include "app/net/api_requests.h"
#include "app/ownphrases/my_phrases_data.h"
#include "app/state/app_user_settings_manager.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/core/awaitables.h"
#include "engine/core/log.h"

namespace app {

void PollingResultLoader::StartScoring() { StartRoutine(Scoring()); }

std::string PollingResultLoader::CreateScoringRequest() {
  std::string request;
  const auto* settings = AppUserSettingsManager::Instance;
  if (!settings) return request;
  for (const auto& answer : settings->data.polling_result) {
    // Gender is skipped because Scoring passes it to GetAiAdvice as a separate argument.
    if (answer.id == "question_gender") continue;
    request += PanelFrame::Tr(answer.value, "") + ", ";
  }
  return request;
}

engine::Routine PollingResultLoader::Scoring() {
  while (true) {
    // Counted before the request: failures one and two loop again, the third reaches MaxAttempts
    // and finishes.
    ++scoringAttempts;
    const auto gender = AppUserSettingsManager::GetGender();
    const std::string query = CreateScoringRequest();
    // At most one waiting routine may run; two would both raise currentProgress and double the
    // bar's speed.
    StopWaiting();
    waiting = StartRoutine(WaitingAnimation());
    std::optional<AiResponse> response;
    std::string failure;
    try {
      // The request layer reads the answer as the record: a body that is none (empty, or not an
      // object) throws here like a failed request, so it ends on the same path.
      response = co_await ApiRequests::GetAiAdvice(query, AffirmationsCount, gender);
    } catch (const std::exception& error) {
      failure = error.what();
    }
    if (response) {
      const std::string category = PanelFrame::Tr("for_you", "For you");
      for (const auto& affirmation : response->affirmations) {
        MyPhrasesData::AddUserPhraseToCategory(category, affirmation, PollingIcon, true);
      }
      // The waiting must end before the finish starts, or both would move the slider.
      StopWaiting();
      StartRoutine(FinishingAnimation());
      co_return;
    }
    engine::Log::Error("<color=red>SCORING ERROR" + failure + "</color>");
    StopWaiting();
    if (scoringAttempts < MaxAttempts) continue;
    StartRoutine(FinishingAnimation());
    co_return;
  }
}

void PollingResultLoader::StopWaiting() {
  if (waiting) StopRoutine(waiting);
  waiting = {};
}

// A full run takes about 20 seconds, 100 steps of 0.2. A retry resumes from currentProgress, so
// the bar does not jump back.
engine::Routine PollingResultLoader::WaitingAnimation() {
  while (currentProgress < 100) {
    co_await engine::WaitSeconds(WaitingStepSeconds);
    ++currentProgress;
    UpdateSliderProgress(currentProgress);
  }
  waiting = {};
}

// Counts on a local copy: from 40 it makes 60 steps of 0.02 seconds, about 1.2 in all. From 100 it
// raises onFinish without waiting.
engine::Routine PollingResultLoader::FinishingAnimation() {
  int progress = currentProgress;
  while (progress < 100) {
    co_await engine::WaitSeconds(FinishingStepSeconds);
    ++progress;
    UpdateSliderProgress(progress);
  }
  onFinish.Invoke();
}

void PollingResultLoader::UpdateSliderProgress(int progress) {
  if (slider) slider->SetValueWithoutNotify(static_cast<float>(progress));
  if (!text) return;
  // The captions change at 36 and at 71; 36 to 70 is the middle stage.
  const char* key = progress > 70   ? "welcome_polling_creation_of_program"
                    : progress < 36 ? "welcome_polling_analysis_of_answers"
                                    : "welcome_polling_selection_affirmations";
  text->text = PanelFrame::Tr(key, "Analysis of answers...");
}

engine::ObjectTemplate PollingResultLoader::Template() {
  return engine::ObjectTemplate([] {
    auto root = engine::GameObject::Create("PollingResultLoader");
    root->rect = engine::RectTransform{{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, -50}, {0, 50}};
    auto* loader = root->AddComponent<PollingResultLoader>();
    loader->slider = PanelFrame::AddSlider(root.get(), "Slider", {{0, 1}, {1, 1}, {0.5f, 1}, {0, -30}, {0, 0}}, 0);
    loader->slider->minValue = 0;
    loader->slider->maxValue = 100;
    loader->slider->interactable = false;
    loader->text = PanelFrame::AddText(root.get(), "Text", "", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 50}},
                                       theme::BodySize - 2, theme::TextSecondary);
    loader->text->raycastTarget = false;
    loader->UpdateSliderProgress(0);
    return root;
  });
}

}  // namespace app
