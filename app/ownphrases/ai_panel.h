#pragma once

#include <string>
#include <vector>

#include "app/ui/fader.h"
#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"
#include "engine/core/task.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"

namespace app {

// Asks the advice service about the user's concern: the question, a loading
// step, then the advice with suggested phrases to add to the own phrases.
class AiPanel : public FaderPanel {
 public:
  // The own-phrases page among the main pager's pages.
  static constexpr int MyPhrasesPageIndex = 2;

  Fader* QuestionBlock = nullptr;
  Fader* LoadingBlock = nullptr;
  Fader* AnswerBlock = nullptr;
  engine::InputField* QueryInput = nullptr;
  engine::Button* SendQueryButton = nullptr;
  engine::Button* BackToQuestionButton = nullptr;
  engine::Text* AdviceText = nullptr;
  engine::ObjectTemplate SuggestedPhraseTemplate;
  engine::GameObject* PhrasesParent = nullptr;
  std::string previousQuery;

  void HandleSendQueryClick();
  engine::Task<> GetAdviceData(std::string query);
  void HandleRequestError();
  void InstantiatePhrases(const std::vector<std::string>& phrases);
  void HandleMoveToMyPhrasesPage();

  static engine::ObjectTemplate Template();

 protected:
  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;

 private:
  bool opened = false;
};

}  // namespace app
