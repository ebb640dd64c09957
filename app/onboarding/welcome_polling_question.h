#pragma once

#include <string>
#include <vector>

#include "engine/util/json_fields.h"

namespace app {

// One question of the welcome questionnaire; its texts and answers are translation keys, and an
// answer's key is also the value stored for it.
struct WelcomePollingQuestion {
  std::string id;
  std::string titleId;
  std::string subtitleId;
  std::vector<std::string> answers;
  JSON_FIELDS(id, titleId, subtitleId, answers)
};

// The questionnaire document, the questions in the order asked (gender first: the first answer
// recorded is read as the gender).
struct WelcomePollingQuestionCollection {
  std::vector<WelcomePollingQuestion> questions;
  JSON_FIELDS(questions)
};

}  // namespace app
