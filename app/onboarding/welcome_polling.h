#pragma once

#include <string>
#include <vector>

#include "app/onboarding/welcome_polling_question.h"
#include "engine/core/component.h"
#include "engine/core/object_template.h"
#include "engine/core/static_event.h"

namespace app {

class PagedScrollView;

// The questions page of the welcome panel: one question card at a time; each tap on an answer
// appends it to the user record's answers and moves to the next question, and the last one saves
// the record (to the server too) and turns to the analysis page.
class WelcomePolling : public engine::Component {
 public:
  // The page of the enclosing pager this component stands on.
  static constexpr int QuestionsPage = 2;

  // Raised by an answer button with its answer key.
  static inline engine::Event<std::string> OnAnswerSelected;

  std::string jsonFile;
  engine::ObjectTemplate PollingQuestionTemplate;
  std::vector<WelcomePollingQuestion> questions;
  int questionIndex = 0;
  PagedScrollView* pagedScrollView = nullptr;

  const WelcomePollingQuestion* CurrentQuestion() const;
  void InstantiateQuestion();
  void HandleAnswerSelect(const std::string& answer);

  static engine::ObjectTemplate Template();

 protected:
  void Start() override;
};

}  // namespace app
