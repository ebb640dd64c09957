/*
 * Shows a talk before listening and hands it over to the listening panel. SetInfo has to come
 * first: it copies the category, and the voice choice and the start both work from that copy. A
 * voice picked in the selector is stored in the preferences under the talk's id and shown at once;
 * StartListening builds a new panel, gives it the category and hides this one.
 */
#include "app/talks/psychologist_info_panel.h"

#include <algorithm>

#include "app/listening/listening_panels.h"
#include "app/listening/voice_block.h"
#include "app/listening/voice_selector.h"
#include "app/net/action_log_events.h"
#include "app/prefs/prefs_service.h"
#include "app/talks/psychologist_listening_panel.h"
#include "app/talks/psychology_image.h"
#include "app/ui/page_panels_wrapper.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/core/log.h"

namespace app {

void PsychologistInfoPanel::SetInfo(const Category& category) {
  currentCategory = category;
  PanelFrame::SetTitle(title, category.name);
  if (image) image->SetImage(category.image_id);
  if (description) description->text = category.description;
  if (session) session->text = category.session;
  ShowVoice(PrefsService::GetCategoryVoice(category.id, category.default_voice));
}

// An id that is not among the talk's voices, as for a talk with no voices at all, hides the block
// instead of leaving a former voice in it.
void PsychologistInfoPanel::ShowVoice(const std::string& voiceId) {
  if (!voiceBlock) return;
  const auto& voices = currentCategory.voices;
  const auto voice = std::find_if(voices.begin(), voices.end(), [&voiceId](const Voice& v) { return v.id == voiceId; });
  voiceBlock->gameObject()->SetActive(voice != voices.end());
  if (voice != voices.end()) voiceBlock->InitVoiceObject(*voice);
}

void PsychologistInfoPanel::Start() {
  if (voiceBlock && voiceBlock->Button) voiceBlock->Button->AddListener([this] { OpenVoiceChoice(); });
  if (startButton) startButton->AddListener([this] { StartListening(); });
}

VoiceSelector* PsychologistInfoPanel::OpenVoiceChoice() {
  auto* panels = ListeningPanels::Instance;
  if (!panels) return nullptr;
  auto* selector = panels->ShowVoicesSelector(currentCategory.voices, false);
  if (!selector) return nullptr;
  // Copied into the handler, so the choice is stored for the talk the selector was opened for even
  // if SetInfo changes the category meanwhile.
  const std::string talkId = currentCategory.id;
  selector->OnVoiceSelected = [this, selector, talkId](const Voice& voice) {
    PrefsService::SetCategoryVoice(talkId, voice.id);
    ShowVoice(voice.id);
    selector->HidePanel();
  };
  return selector;
}

PsychologistListeningPanel* PsychologistInfoPanel::StartListening() {
  auto* area = PagePanelsWrapper::Instance;
  if (!area || !listeningPanelTemplate) return nullptr;
  PsychologistListeningPanel* panel = nullptr;
  // A failed build is logged and leaves this panel open, so the listener still has the talk on
  // screen.
  try {
    panel = listeningPanelTemplate.Instantiate<PsychologistListeningPanel>(area->gameObject());
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("<color=red>The talk's listening panel cannot be built: ") + e.what() + "</color>");
    return nullptr;
  }
  if (!panel) return nullptr;
  // Set before Show, because the listening panel's OnPanelShown decides from its category whether
  // to download or play.
  panel->SetCategory(currentCategory);
  panel->Show();
  if (auto* log = ActionLogEvents::instance)
    log->SendAction(ActionType::Start_mental_listening, currentCategory.id, "", "");
  HidePanel();
  return panel;
}

engine::ObjectTemplate PsychologistInfoPanel::Template() {
  return engine::ObjectTemplate([] {
    auto root = PanelFrame::Build<PsychologistInfoPanel>("PsychologistInfoPanel", PanelFrame::Kind::Sheet, "");
    auto* panel = root->GetComponent<PsychologistInfoPanel>();
    panel->title = PanelFrame::Title(*root);
    // The nested template is stored on the panel here, since StartListening gives up without one.
    panel->listeningPanelTemplate = PsychologistListeningPanel::Template();
    auto* content = PanelFrame::Content(*root);
    // A full-width strip measured down from the top of the content: row(220, 26) gives offsets
    // -246 and -220, so the strip covers 220 to 246.
    const auto row = [](float top, float height) {
      return engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, -top - height}, {0, -top}};
    };

    constexpr float PictureSize = 200;
    panel->image = PsychologyImage::Create(
        content, {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {-PictureSize / 2, -8 - PictureSize}, {PictureSize / 2, -8}},
        theme::CornerRadius);

    panel->session = PanelFrame::AddText(content, "Session", "", row(220, 26), theme::CaptionSize + 1, theme::Accent);
    panel->session->raycastTarget = false;
    panel->description =
        PanelFrame::AddText(content, "Description", "", row(252, 150), theme::BodySize - 2, theme::TextPrimary);
    panel->description->alignment = engine::TextAlignment::Left;
    panel->description->raycastTarget = false;

    PanelFrame::AddText(content, "VoiceHeading", PanelFrame::Tr("choose_voice", "Choose a voice"), row(414, 24),
                        theme::CaptionSize, theme::TextSecondary)
        ->alignment = engine::TextAlignment::Left;
    // The heading above ends at 414 + 24 = 438, which leaves 4 units before this row at 442.
    auto* voiceRow = content->AddChild("VoiceRow");
    voiceRow->rect = row(442, VoiceBlock::Height);
    panel->voiceBlock = VoiceBlock::Create(voiceRow, engine::RectTransform::Stretch());

    panel->startButton =
        PanelFrame::AddButton(content, "StartButton", PanelFrame::Tr("start_listening", "Start listening"),
                              {{0, 0}, {1, 0}, {0.5f, 0}, {0, 8}, {0, 8 + theme::ButtonHeight + 8}});
    return root;
  });
}

}  // namespace app
