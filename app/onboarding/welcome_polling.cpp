/*
 * Walks through a questionnaire read from JSON, showing one card for the question at
 * questionIndex. Start reads the text, finds the pager and subscribes; after that, arriving at the
 * questions page or receiving an answer leads to InstantiateQuestion, which swaps the cards.
 * Answers come in through the static OnAnswerSelected event, so the buttons need no pointer to
 * this component.
 */
#include "app/onboarding/welcome_polling.h"

#include <exception>

#include "app/net/action_log_events.h"
#include "app/onboarding/polling_question.h"
#include "app/onboarding/welcome_polling_asset.h"
#include "app/state/app_user_settings_manager.h"
#include "app/ui/paged_scroll_view.h"
#include "engine/core/log.h"
#include "engine/util/json_record.h"

namespace app {
namespace {

// The search starts at the parent, not at the object itself, and the nearest pager wins.
PagedScrollView* EnclosingPager(const engine::GameObject* object) {
  for (auto* at = object ? object->Parent() : nullptr; at; at = at->Parent()) {
    if (auto* pager = at->GetComponent<PagedScrollView>()) return pager;
  }
  return nullptr;
}

}  // namespace

void WelcomePolling::Start() {
  if (auto* log = ActionLogEvents::instance) log->SendAction(ActionType::Start_polling);
  try {
    questions = engine::FromJsonText<WelcomePollingQuestionCollection>(jsonFile).questions;
  } catch (const std::exception& error) {
    engine::Log::Error(std::string("<color=red>The questionnaire does not read: ") + error.what() + "</color>");
    // With an empty list CurrentQuestion returns null, so no card is made and answers are ignored.
    questions.clear();
  }
  if (!pagedScrollView) pagedScrollView = EnclosingPager(gameObject());
  for (const auto& child : gameObject()->Children()) engine::GameObject::Destroy(child.get());

  Subscribe(OnAnswerSelected, [this](const std::string& answer) { HandleAnswerSelect(answer); });
  if (!pagedScrollView) return;
  Subscribe(pagedScrollView->OnPageChange, [this](int page) {
    if (page == QuestionsPage) InstantiateQuestion();
  });
  // The page may have been reached before this first frame of ours.
  if (pagedScrollView->CurrentPage() == QuestionsPage) InstantiateQuestion();
}

const WelcomePollingQuestion* WelcomePolling::CurrentQuestion() const {
  if (questionIndex < 0 || questionIndex >= static_cast<int>(questions.size())) return nullptr;
  return &questions[questionIndex];
}

void WelcomePolling::InstantiateQuestion() {
  for (const auto& child : gameObject()->Children()) {
    // A destroyed card may still be listed among the children, so it is passed over.
    if (child->IsDestroyed()) continue;
    if (auto* card = child->GetComponent<PollingQuestion>(); card && child->ActiveSelf()) {
      card->HidePanel();
      break;
    }
  }
  // Read after the old card is told to hide: when no question is left, the page ends up empty.
  const auto* question = CurrentQuestion();
  if (!question || !PollingQuestionTemplate) return;
  auto* card = PollingQuestionTemplate.Instantiate<PollingQuestion>(gameObject());
  if (!card) return;
  card->Show();
  card->SetQuestion(*question);
}

void WelcomePolling::HandleAnswerSelect(const std::string& answer) {
  const auto* question = CurrentQuestion();
  auto* settings = AppUserSettingsManager::Instance;
  if (!question || !settings) return;
  // Stored before the index moves on, since the answer belongs to the current question.
  settings->data.polling_result.push_back({question->id, answer});
  // With three questions, the answer at index 2 gives 3 >= 3: the record is saved and the page
  // turns, while the index stays at 2.
  if (questionIndex + 1 >= static_cast<int>(questions.size())) {
    settings->SaveUserData(true);
    if (pagedScrollView) pagedScrollView->GoToPage(pagedScrollView->CurrentPage() + 1);
    return;
  }
  ++questionIndex;
  InstantiateQuestion();
}

engine::ObjectTemplate WelcomePolling::Template() {
  return engine::ObjectTemplate([] {
    auto root = engine::GameObject::Create("WelcomePolling");
    root->rect = engine::RectTransform::Stretch();
    auto* polling = root->AddComponent<WelcomePolling>();
    polling->jsonFile = WelcomePollingAsset;
    polling->PollingQuestionTemplate = PollingQuestion::Template();
    return root;
  });
}

}  // namespace app
