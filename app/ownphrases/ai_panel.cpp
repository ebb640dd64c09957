/*
 * Sends a typed question to the advice service and shows the advice with a card for each suggested
 * phrase. Three blocks lie on top of one another, and fading moves the panel from question to
 * loading to answer; an error ends in the answer block as well, with a message in place of the
 * advice. The request is a coroutine that may outlast the panel, so the panel's life token is
 * checked after the wait before any member is touched. The query is kept in previousQuery, from
 * where it reaches the cards.
 */
#include "app/ownphrases/ai_panel.h"

#include <exception>

#include "app/content/translations.h"
#include "app/net/action_log_events.h"
#include "app/net/api_requests.h"
#include "app/ownphrases/my_phrases_widgets.h"
#include "app/ownphrases/suggested_phrase.h"
#include "app/state/app_user_settings_manager.h"
#include "app/ui/paged_scroll_view.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"

namespace app {
namespace {

void SendAction(ActionType type, const std::string& param = "", const std::string& param1 = "") {
  if (auto* log = ActionLogEvents::instance) log->SendAction(type, param, param1);
}

// Each block fills the whole content area, so the blocks overlap and it is their faders that
// decide which one is seen.
Fader* AddBlock(engine::GameObject* parent, const std::string& name) {
  auto* block = parent->AddChild(name);
  block->rect = engine::RectTransform::Stretch();
  block->AddComponent<engine::CanvasGroup>();
  auto* fader = block->AddComponent<Fader>();
  fader->handleEscapeClick = false;
  return fader;
}

}  // namespace

void AiPanel::Awake() {
  FaderPanel::Awake();
  if (SendQueryButton) SendQueryButton->AddListener([this] { HandleSendQueryClick(); });
  if (BackToQuestionButton) BackToQuestionButton->AddListener([this] { HandleMoveToMyPhrasesPage(); });
}

void AiPanel::OnEnable() {
  // Runs on the first enabling only; a later one leaves the blocks as they are instead of hiding
  // an answer on show.
  if (opened) return;
  opened = true;
  AppUserSettingsManager::CheckGender();
  if (LoadingBlock) LoadingBlock->HideForce();
  if (AnswerBlock) AnswerBlock->HideForce();
}

void AiPanel::HandleSendQueryClick() {
  // A missing input field counts as an empty query, and an empty query leaves the question block
  // in place.
  const std::string query = QueryInput ? QueryInput->text() : std::string();
  if (query.empty()) {
    engine::Log::Info(query);
    return;
  }
  if (QuestionBlock) QuestionBlock->FadeOut();
  if (LoadingBlock) LoadingBlock->FadeIn();
  previousQuery = query;
  // The panel and token are parameters, not captures: a coroutine copies its parameters into its
  // own frame, while captures would live in the lambda object, which is gone at the end of this
  // statement.
  [](AiPanel* panel, std::weak_ptr<const void> life) -> engine::Task<> {
    co_await panel->GetAdviceData(panel->previousQuery);
    // The field is cleared after an error too, because GetAdviceData deals with standard
    // exceptions itself and returns normally.
    if (!life.expired() && panel->QueryInput) panel->QueryInput->SetText("");
  }(this, LifeToken());
}

// The query is taken by value, so the coroutine keeps its own copy across the wait even if
// previousQuery changes meanwhile.
engine::Task<> AiPanel::GetAdviceData(std::string query) {
  const auto life = LifeToken();
  std::string failure;
  try {
    const AiResponse response = co_await ApiRequests::GetAiAdvice(query, 5, AppUserSettingsManager::GetGender());
    // Past this point the code touches members, which would be gone along with a destroyed panel.
    if (life.expired()) co_return;
    if (AnswerBlock) AnswerBlock->FadeIn();
    if (LoadingBlock) LoadingBlock->FadeOut();
    if (AdviceText) AdviceText->text = response.advice;
    InstantiatePhrases(response.affirmations);
    SendAction(ActionType::Send_request_to_AI_assistant);
    co_return;
  } catch (const std::exception& error) {
    // The text is copied out because the exception ends with its handler.
    failure = error.what();
  }
  // The request has written the error line already.
  SendAction(ActionType::Operation_failed, "AI ASSISTANT", failure);
  // The failure is logged even for a panel that no longer exists; only the visible part needs it
  // alive.
  if (!life.expired()) HandleRequestError();
}

void AiPanel::HandleRequestError() {
  if (AdviceText) {
    AdviceText->text = Translations::GetFieldValue("ai_something_went_wrong", "Something went wrong. Please try again")
                           .value_or("Something went wrong. Please try again");
  }
  if (LoadingBlock) LoadingBlock->FadeOut();
  if (AnswerBlock) AnswerBlock->FadeIn();
}

void AiPanel::InstantiatePhrases(const std::vector<std::string>& phrases) {
  // Checked before the clearing below, so without a parent or a template the existing cards stay.
  // Otherwise a new answer replaces the old cards, and an empty list just removes them.
  if (!PhrasesParent || !SuggestedPhraseTemplate) return;
  for (const auto& child : PhrasesParent->Children()) engine::GameObject::Destroy(child.get());
  for (const auto& text : phrases) {
    if (auto* card = SuggestedPhraseTemplate.Instantiate<SuggestedPhrase>(PhrasesParent))
      card->Init(text, previousQuery);
  }
}

void AiPanel::HandleMoveToMyPhrasesPage() {
  HidePanel();
  // This pager belongs to the scene, not to the panel, so it is looked up by name; if it is not
  // found, the panel simply closes.
  if (auto* pager = engine::SceneManager::Find("//Pager")) {
    if (auto* view = pager->GetComponent<PagedScrollView>()) view->GoToPage(MyPhrasesPageIndex);
  }
}

// The rows are stacked again on every late update, so cards added or removed by InstantiatePhrases
// need no layout call of their own.
void AiPanel::LateUpdate() { MyPhrasesWidgets::StackRows(PhrasesParent, 10); }

engine::ObjectTemplate AiPanel::Template() {
  return engine::ObjectTemplate([] {
    auto root = PanelFrame::Build<AiPanel>("AiPanel", PanelFrame::Kind::Sheet,
                                           PanelFrame::Tr("ai_title", "Your affirmation assistant"));
    auto* panel = root->GetComponent<AiPanel>();
    panel->SuggestedPhraseTemplate = SuggestedPhrase::Template();
    auto* content = PanelFrame::Content(*root);

    panel->QuestionBlock = AddBlock(content, "QuestionBlock");
    auto* question = panel->QuestionBlock->gameObject();
    auto* intro = PanelFrame::AddText(
        question, "Text",
        PanelFrame::Tr("ai_description", "Describe what is on your mind, and the assistant will suggest phrases."),
        {{0, 1}, {1, 1}, {0.5f, 1}, {0, -90}, {0, -8}}, theme::BodySize, theme::TextSecondary);
    intro->raycastTarget = false;
    // The field runs from 100 to 250 below the top, 10 under the introduction, which ends at 90.
    panel->QueryInput = MyPhrasesWidgets::AddInput(
        question, "QueryInput",
        PanelFrame::Tr("ai_question_placeholder", "For example: I get nervous before important meetings"),
        {{0, 1}, {1, 1}, {0.5f, 1}, {0, -250}, {0, -100}}, true);
    // Starts at 266, leaving 16 under the input field; moving the field means moving this too.
    panel->SendQueryButton =
        PanelFrame::AddButton(question, "SendQueryButton", PanelFrame::Tr("ask_me", "Ask me"),
                              {{0, 1}, {1, 1}, {0.5f, 1}, {0, -266 - theme::ButtonHeight}, {0, -266}});

    panel->LoadingBlock = AddBlock(content, "LoadingBlock");
    auto* loading = PanelFrame::AddText(panel->LoadingBlock->gameObject(), "Text",
                                        PanelFrame::Tr("ai_please_wait", "Finding the right words for you..."),
                                        engine::RectTransform::Stretch(), theme::BodySize, theme::TextSecondary);
    loading->raycastTarget = false;

    panel->AnswerBlock = AddBlock(content, "AnswerBlock");
    auto* answer = panel->AnswerBlock->gameObject();
    panel->AdviceText = PanelFrame::AddText(answer, "AdviceText", "", {{0, 1}, {1, 1}, {0.5f, 1}, {0, -160}, {0, -8}},
                                            theme::BodySize - 2, theme::TextPrimary);
    panel->AdviceText->alignment = engine::TextAlignment::Left;
    panel->AdviceText->raycastTarget = false;
    // The list fills what the fixed parts leave: it starts 12 below the advice, which ends at 160,
    // and stops 12 above the button, whose top is at 8 + ButtonHeight.
    auto* scroll = PanelFrame::AddVerticalScroll(
        answer, "Phrases", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, theme::ButtonHeight + 20}, {0, -172}}, "PhrasesParent");
    panel->PhrasesParent = scroll->content;
    panel->BackToQuestionButton =
        PanelFrame::AddButton(answer, "BackToQuestionButton", PanelFrame::Tr("go_to_my_phrases", "Go to my phrases"),
                              {{0, 0}, {1, 0}, {0.5f, 0}, {0, 8}, {0, 8 + theme::ButtonHeight}});
    return root;
  });
}

}  // namespace app
