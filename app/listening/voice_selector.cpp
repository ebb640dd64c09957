/*
 * Fills a scrolling dialog with voice cards and reports the one clicked. The building methods all
 * end in InstantiateVoice, which copies the template, fills the card, attaches the click and lays
 * the whole list out again. There is no separate list of cards: Cards reads them from the children
 * of Parent each time. A click goes to OnVoiceSelected first and then to the action log.
 */
#include "app/listening/voice_selector.h"

#include <algorithm>

#include "app/listening/voice_block.h"
#include "app/net/action_log_events.h"
#include "app/ui/panel_frame.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_rect.h"

namespace app {
namespace {

constexpr float CardSpacing = 10;
// The dialog's header above the list and its margin below.
constexpr float CardChrome = 72 + 24;
constexpr float MinCardHeight = 240;
constexpr float MaxCardHeight = 620;

}  // namespace

void VoiceSelector::BuildCategoryVoicesList(const Category& category) {
  ClearVoicePanel();
  BuildVoicesList(category.voices);
}

void VoiceSelector::BuildVoicesList(const std::vector<Voice>& voices) {
  for (const auto& voice : voices) InstantiateVoice(voice);
}

// Using the same constant for imageType makes FaceIndexOf pick face 16. The card goes after those
// already listed, and nothing looks for an earlier one, so call this once per list.
void VoiceSelector::AddMyOwnVoiceButton() {
  Voice own;
  own.id = MyOwnVoiceId;
  own.imageType = MyOwnVoiceId;
  own.name = PanelFrame::Tr("my_own_voice", "My voice");
  InstantiateVoice(own);
}

// Returns null, with nothing laid out, when the parent, the template or the card component is
// missing.
VoiceBlock* VoiceSelector::InstantiateVoice(const Voice& voice) {
  if (!Parent || !VoiceTemplate) return nullptr;
  auto* card = VoiceTemplate.Instantiate<VoiceBlock>(Parent);
  if (!card) return nullptr;
  card->InitVoiceObject(voice);
  // The listener holds its own copy of the voice, because the caller's record may be gone by the
  // time of the click.
  if (auto* button = card->Button) {
    // One choice per card: the first click takes the listener away.
    button->AddListener([this, button, voice] {
      button->RemoveAllListeners();
      HandleVoiceClick(voice);
    });
  }
  LayOutCards();
  return card;
}

void VoiceSelector::HandleVoiceClick(const Voice& voice) {
  if (OnVoiceSelected) OnVoiceSelected(voice);
  if (auto* log = ActionLogEvents::instance) log->SendAction(ActionType::Select_voice, voice.name);
}

// The loop depends on Destroy leaving the child in the list for now, which is why Cards skips
// destroyed children. Sizes are not updated here; the next added card does that.
void VoiceSelector::ClearVoicePanel() {
  if (!Parent) return;
  for (const auto& child : Parent->Children()) engine::GameObject::Destroy(child.get());
}

std::vector<VoiceBlock*> VoiceSelector::Cards() const {
  std::vector<VoiceBlock*> cards;
  if (!Parent) return cards;
  for (const auto& child : Parent->Children()) {
    if (child->IsDestroyed()) continue;
    if (auto* card = child->GetComponent<VoiceBlock>()) cards.push_back(card);
  }
  return cards;
}

void VoiceSelector::LayOutCards() {
  float top = 0;
  for (auto* card : Cards()) {
    auto& rect = card->gameObject()->rect;
    if (!rect) continue;
    *rect = engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, -top - VoiceBlock::Height}, {0, -top}};
    // Three cards start at 0, 74 and 148 and leave top at 222. The content takes all 222, while
    // the dialog is fitted to 212, without the last gap.
    top += VoiceBlock::Height + CardSpacing;
  }
  if (Parent && Parent->rect) Parent->rect->SetSize({0, top});
  FitCardToVoices(top - CardSpacing);
}

// The dialog grows with the list, so no card is cut in half at its bottom edge; a long list scrolls.
void VoiceSelector::FitCardToVoices(float listHeight) {
  auto* card = gameObject()->FindChild("Card");
  if (!card || !card->rect) return;
  // One card needs 96 + 64 = 160 and is raised to 240; seven need 604 and fit exactly; eight would
  // need 678, so the dialog stops at 620 and the list scrolls.
  const float height = std::clamp(CardChrome + listHeight, MinCardHeight, MaxCardHeight);
  card->rect->SetSize({card->rect->SizeDelta().x, height});
}

engine::ObjectTemplate VoiceSelector::Template() {
  return engine::ObjectTemplate([] {
    auto root = PanelFrame::Build<VoiceSelector>("VoiceSelector", PanelFrame::Kind::Dialog,
                                                 PanelFrame::Tr("choose_voice", "Choose a voice"));
    auto* selector = root->GetComponent<VoiceSelector>();
    // Both the template and Parent have to be set here, since InstantiateVoice adds nothing
    // without them.
    selector->VoiceTemplate = VoiceBlock::Template();
    selector->Parent =
        PanelFrame::AddVerticalScroll(PanelFrame::Content(*root), "Voices", engine::RectTransform::Stretch(), "Parent")
            ->content;
    return root;
  });
}

}  // namespace app
