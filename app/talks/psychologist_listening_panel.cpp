/*
 * Plays a talk passage by passage, with its text, progress ring and controls. SetCategory must run
 * before the panel is shown; OnPanelShown then starts playing or first waits for the voice
 * download. Each start goes through StartPlayProcess, which runs the PlaySequence routine, and
 * StopAudio ends that routine from outside. currentPhraseIndex is the shared position: the routine
 * advances it, the step buttons and the wake-up event move it, and a stop leaves it alone so that
 * play resumes there. Keeping the screen awake and the background sound follow the same start and
 * stop.
 */
#include "app/talks/psychologist_listening_panel.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "app/audio/sounds_controller.h"
#include "app/audio/voice_download_manager.h"
#include "app/content/data_service.h"
#include "app/listening/flower_voice_progress.h"
#include "app/listening/following.h"
#include "app/listening/voice_block.h"
#include "app/pages/categories_manager.h"
#include "app/prefs/prefs_service.h"
#include "app/talks/talk_impulse.h"
#include "app/ui/fader.h"
#include "app/ui/overlay_host.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "app/ui/toggle_button.h"
#include "engine/core/awaitables.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "platform/screen_awake.h"

namespace app {
namespace {

bool IsOffline() { return DataService::Instance && DataService::Instance->isOfflineMode(); }

}  // namespace

// The category is copied and the event carries the address of that copy, so the pointer holds
// while this panel lives; OnPanelClose sends null to end its use.
void PsychologistListeningPanel::SetCategory(const Category& category) {
  currentCategory = category;
  PanelFrame::SetTitle(categoryName, category.name);
  if (phraseText) phraseText->text = category.phrases.empty() ? std::string() : category.phrases.front();
  if (voiceProgress) {
    auto* sounds = SoundsController::Instance;
    voiceProgress->Init({static_cast<int>(category.phrases.size()), sounds ? sounds->voiceSource : nullptr});
  }
  if (VoiceImage) {
    const std::string voiceId = PrefsService::GetCategoryVoice(category.id, category.default_voice);
    const auto& voices = category.voices;
    const auto voice = std::find_if(voices.begin(), voices.end(), [&](const Voice& v) { return v.id == voiceId; });
    VoiceImage->gameObject()->SetActive(voice != voices.end());
    if (voice != voices.end()) VoiceImage->InitVoiceObject(*voice);
  }
  phrases = Following::ConvertPhrasesToDictionary(category.phrases);
  if (auto* sounds = SoundsController::Instance) sounds->SetCurrentPhraseIndex(currentPhraseIndex);
  OnCategoryStarted.Invoke(&currentCategory);
}

void PsychologistListeningPanel::Start() {
  if (PlayButton) {
    PlayButton->OnClick = [this](bool playing) {
      if (playing) {
        HandleVoiceDownloaded();
      } else {
        StopAudio();
      }
    };
  }
  if (NextButton) NextButton->AddListener([this] { HandleNext(); });
  if (PrevButton) PrevButton->AddListener([this] { HandlePrev(); });
  if (SettingsButton) {
    SettingsButton->AddListener([] {
      if (auto* panels = OverlayHost::Instance) panels->ShowSettingsPanel();
    });
  }
  Subscribe(SoundsController::OnWakeUp, [this](int phraseIndex) { HandleWakeUp(phraseIndex); });
}

void PsychologistListeningPanel::OnDestroy() {
  StopDownloadListening();
  // Gone without its fade-out (the scene ended): the screen must not stay awake for it.
  if (isPlay) platform::ScreenAwake::RestoreSleep();
}

// Offline, or with nothing to download, play starts right away. Otherwise both listeners are in
// place before the download is asked for, so an end reported during that call is not missed.
void PsychologistListeningPanel::OnPanelShown() {
  if (IsOffline() || !CategoriesManager::ShouldCategoryAudioBeDownloaded(currentCategory)) {
    HandleVoiceDownloaded();
    return;
  }
  // Showing the panel again during a download would otherwise leave two sets of listeners and
  // start play twice.
  StopDownloadListening();
  downloadListeners.push_back(VoiceDownloadManager::OnVoicesDownloaded.Subscribe([this] { HandleVoiceDownloaded(); }));
  downloadListeners.push_back(
      VoiceDownloadManager::OnVoicesDownloadCancel.Subscribe([this] { StopDownloadListening(); }));
  CategoriesManager::DownloadCategoryVoices(currentCategory);
}

void PsychologistListeningPanel::StopDownloadListening() {
  // Released after the current call returns, so a listener may end itself.
  auto listeners = std::move(downloadListeners);
  downloadListeners.clear();
  for (auto& listener : listeners) listener.Release();
}

std::vector<std::string> PsychologistListeningPanel::PassagePaths() const {
  std::vector<std::string> paths;
  for (int i = 0; i < static_cast<int>(currentCategory.phrases.size()); ++i) {
    paths.push_back(DataService::GetCategoriesPhrasePath(currentCategory, i));
  }
  return paths;
}

void PsychologistListeningPanel::TellSoundsTheTalk() {
  auto* sounds = SoundsController::Instance;
  if (!sounds) return;
  sounds->SetVoiceTimeDistance(VoiceTimeDistanceMs);
  sounds->SetCategory(PassagePaths(), currentCategory.name, currentCategory.id, {}, {});
}

// Runs after a download, when none is needed, and on the play button. The listeners go first, so a
// later download report cannot restart a talk already playing.
void PsychologistListeningPanel::HandleVoiceDownloaded() {
  StopDownloadListening();
  StopAudio();
  if (auto* sounds = SoundsController::Instance) sounds->SetCurrentPhraseIndex(currentPhraseIndex);
  TellSoundsTheTalk();
  StartPlayProcess();
}

void PsychologistListeningPanel::StartPlayProcess() {
  platform::ScreenAwake::KeepAwake();
  if (auto* sounds = SoundsController::Instance) {
    sounds->SetTimerOffAmount(0, 0);
    sounds->SetBackgroundAvailability(true);
  }
  TellSoundsTheTalk();
  if (PlayButton) PlayButton->SetActive(true);
  // Two sequences at once would both advance currentPhraseIndex and skip passages.
  if (currentSequence) StopRoutine(currentSequence);
  currentSequence = StartRoutine(PlaySequence());
  // Stays true from here on: StopAudio uses it to leave the sound controller and the screen alone
  // before the first start.
  sequenceStarted = true;
  if (Impulse) Impulse->Play();
}

void PsychologistListeningPanel::ShowPassage(const std::string& text) {
  if (!phraseText) return;
  auto* fader = phraseText->gameObject()->GetComponent<Fader>();
  // The text is swapped while hidden, so the old passage does not flash in the new fade.
  if (fader) fader->HideForce();
  phraseText->text = text;
  if (fader) fader->FadeIn();
}

// Goes through the passages from currentPhraseIndex to the end: show the text, start the clip,
// learn its length, wait out the clip and a pause, step on. Leaving the loop means the talk was
// heard to its end. StopAudio cuts the routine off at an await, so the lines after the loop do not
// run then and it does the needed cleanup itself.
engine::Routine PsychologistListeningPanel::PlaySequence() {
  co_await engine::NextFrame();
  isPlay = true;
  const int count = static_cast<int>(phrases.size());
  while (currentPhraseIndex < count) {
    auto* sounds = SoundsController::Instance;
    if (sounds) sounds->SetCurrentPhraseIndex(currentPhraseIndex - 1);
    ShowPassage(phrases[currentPhraseIndex]);
    // The player may report after this sequence was stopped, so the report lands in a holder of its own.
    struct Report {
      // A length of -1 means no report yet; 0 is a valid report and ends the wait below.
      float length = -1;
      double at = 0;
    };
    auto report = std::make_shared<Report>();
    clipLength = 0;
    const double asked = engine::Time::time();
    if (sounds) {
      // Named before the await: the compiler mishandles temporaries that hold a shared owner there.
      std::function<void(float)> onLength = [report](float seconds) {
        report->length = seconds;
        report->at = engine::Time::time();
      };
      std::string path = DataService::GetCategoriesPhrasePath(currentCategory, currentPhraseIndex);
      engine::Routine play = sounds->PlayPhraseOneShot(std::move(path), std::move(onLength));
      co_await std::move(play);
    }
    // The desktop's player reports the length once the file is decoded, a
    // little after the start; the pause is counted from the sound's start.
    co_await engine::WaitUntil(
        [&] { return report->length >= 0 || engine::Time::time() - asked >= LengthWaitSeconds; });
    // With no report in time the length stays -1 and becomes 0: the passage then lasts just the
    // pause, and the talk moves on instead of hanging.
    clipLength = std::max(0.0f, report->length);
    const double started = report->length >= 0 ? report->at : engine::Time::time();
    if (voiceProgress) voiceProgress->PlayOneShot(currentPhraseIndex, clipLength);
    // Measured from the sound's start, not from now: a 20 second clip that started at 100.0 with
    // the wait ending at 100.2 leaves 19.8 seconds plus the pause. The lower bound covers a moment
    // already past.
    co_await engine::WaitSeconds(std::max(0.0, started + clipLength + PauseSeconds - engine::Time::time()));
    ++currentPhraseIndex;
  }
  // Back to the first passage, so the next press of play starts the talk over.
  currentPhraseIndex = 0;
  isPlay = false;
  if (PlayButton) PlayButton->SetActive(false);
  if (auto* sounds = SoundsController::Instance) {
    sounds->SetCurrentPhraseIndex(0);
    sounds->SetBackgroundAvailability(false);
  }
  platform::ScreenAwake::RestoreSleep();
  currentSequence = {};
}

// Before the first start it just clears the flag. The index is left as it is, for callers to move
// before starting again.
void PsychologistListeningPanel::StopAudio() {
  isPlay = false;
  if (!sequenceStarted) return;
  if (auto* sounds = SoundsController::Instance) sounds->StopPhrase();
  if (currentSequence) StopRoutine(currentSequence);
  currentSequence = {};
  if (auto* sounds = SoundsController::Instance) sounds->SetBackgroundAvailability(false);
  platform::ScreenAwake::RestoreSleep();
}

// On the last passage the index stays and that passage starts over: with 5 passages, 3 becomes 4
// and 4 remains 4. The stop comes first, so the running sequence cannot step the index as well.
void PsychologistListeningPanel::HandleNext() {
  StopAudio();
  if (currentPhraseIndex < static_cast<int>(phrases.size()) - 1) ++currentPhraseIndex;
  StartPlayProcess();
}

void PsychologistListeningPanel::HandlePrev() {
  StopAudio();
  currentPhraseIndex = std::max(0, currentPhraseIndex - 1);
  StartPlayProcess();
}

void PsychologistListeningPanel::HandleStopButton() {
  if (auto* sounds = SoundsController::Instance) sounds->StopCategory();
}

void PsychologistListeningPanel::HandleWakeUp(int phraseIndex) {
  // Checked before StopAudio, which clears the flag: an event for a talk that is not playing must
  // not start it.
  if (!isPlay) return;
  // With 5 passages an index of 9 becomes 4 and -1 becomes 0. The inner max keeps the upper bound
  // at 0 for a talk without phrases, since clamp with crossed bounds is undefined.
  currentPhraseIndex = std::clamp(phraseIndex, 0, std::max(0, static_cast<int>(phrases.size()) - 1));
  StopAudio();
  StartPlayProcess();
}

void PsychologistListeningPanel::OnPanelClose() {
  PrefsService::UpdateCategoryExitCount();
  StopAudio();
  OnCategoryStarted.Invoke(nullptr);
  if (auto* panels = OverlayHost::Instance) panels->ShowAppropriatePanelAfterExit();
}

namespace {

// A round control: a disc with a centred glyph.
engine::Button* AddRound(engine::GameObject* parent, const std::string& name, engine::RectTransform rect, float size,
                         engine::Color color) {
  auto* disc = PanelFrame::AddImage(parent, name, rect, color, size / 2);
  return disc->gameObject()->AddComponent<engine::Button>();
}

engine::GameObject* AddGlyph(engine::Button* button, const std::string& name, const std::string& glyph,
                             engine::Color color, float size) {
  auto* text = PanelFrame::AddText(button->gameObject(), name, glyph, engine::RectTransform::Stretch(), size, color);
  text->raycastTarget = false;
  text->wrap = false;
  return text->gameObject();
}

// A square around a point measured from the bottom middle of the parent: Centred(-110, 60, 60)
// spans -140 to -80 across and 30 to 90 up.
engine::RectTransform Centred(float x, float y, float size) {
  return {{0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {x - size / 2, y - size / 2}, {x + size / 2, y + size / 2}};
}

}  // namespace

engine::ObjectTemplate PsychologistListeningPanel::Template() {
  return engine::ObjectTemplate([] {
    auto root =
        PanelFrame::Build<PsychologistListeningPanel>("PsychologistListeningPanel", PanelFrame::Kind::Sheet, "");
    auto* panel = root->GetComponent<PsychologistListeningPanel>();
    panel->categoryName = PanelFrame::Title(*root);
    auto* content = PanelFrame::Content(*root);
    // The panel lies in the page area, under the menus: the side menu's button takes the top right
    // corner, so the close button moves to the left, and the bottom menu's band stays clear.
    if (auto* close = PanelFrame::CloseButton(*root); close && close->gameObject()->rect) {
      auto& rect = *close->gameObject()->rect;
      const engine::Vec2 size = rect.SizeDelta();
      rect = engine::RectTransform{{0, 1}, {0, 1}, {0, 1}, {14, -14 - size.y}, {14 + size.x, -14}};
    }
    content->rect->offsetMin.y = theme::BottomMenuHeight + 8;

    auto* voiceRow = content->AddChild("VoiceRow");
    // Ends 72 short of the right edge, leaving room for the 56 wide settings button and a gap of
    // 16.
    voiceRow->rect = engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, -4 - VoiceBlock::Height}, {-72, -4}};
    panel->VoiceImage = VoiceBlock::Create(voiceRow, engine::RectTransform::Stretch());
    panel->SettingsButton =
        AddRound(content, "SettingsButton", {{1, 1}, {1, 1}, {1, 1}, {-56, -4 - 56 + 4}, {0, -4 + 4 - 8}}, 56,
                 theme::SurfaceRaised);
    AddGlyph(panel->SettingsButton, "Icon", "\u2699", theme::TextPrimary, 26);

    // The ring with its impulse behind it, under the voice.
    constexpr float RingSize = 220;
    constexpr float RingTop = 96;
    // Spans 96 to 316 below the top; the passage text starts 16 lower, at 332.
    const engine::RectTransform ringRect{
        {0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {-RingSize / 2, -RingTop - RingSize}, {RingSize / 2, -RingTop}};
    auto* glow = PanelFrame::AddImage(content, "Impulse", ringRect, theme::Glow, RingSize / 2);
    glow->raycastTarget = false;
    glow->color.a = 0;
    panel->Impulse = glow->gameObject()->AddComponent<TalkImpulse>();
    panel->Impulse->glow = glow;
    panel->voiceProgress = FlowerVoiceProgress::Create(content, ringRect);

    // The lower inset of 150 clears the controls, whose band ends at 136.
    auto* text = PanelFrame::AddText(content, "PassageText", "",
                                     {{0, 0}, {1, 1}, {0.5f, 0.5f}, {8, 150}, {-8, -RingTop - RingSize - 16}},
                                     theme::BodySize, theme::TextPrimary);
    text->raycastTarget = false;
    text->gameObject()->AddComponent<Fader>()->handleEscapeClick = false;
    panel->phraseText = text;

    auto* controls = content->AddChild("Controls");
    // The band is 120 high, so the buttons centred at 60 sit on its middle.
    controls->rect = engine::RectTransform{{0, 0}, {1, 0}, {0.5f, 0}, {0, 16}, {0, 136}};
    constexpr float PlaySize = 88;
    constexpr float StepSize = 60;
    panel->PrevButton = AddRound(controls, "PrevButton", Centred(-110, 60, StepSize), StepSize, theme::SurfaceRaised);
    AddGlyph(panel->PrevButton, "Icon", "\u25c0\u25c0", theme::TextPrimary, 20);
    panel->NextButton = AddRound(controls, "NextButton", Centred(110, 60, StepSize), StepSize, theme::SurfaceRaised);
    AddGlyph(panel->NextButton, "Icon", "\u25b6\u25b6", theme::TextPrimary, 20);
    auto* play = AddRound(controls, "PlayButton", Centred(0, 60, PlaySize), PlaySize, theme::Accent);
    panel->PlayButton = play->gameObject()->AddComponent<ToggleButton>();
    panel->PlayButton->button = play;
    panel->PlayButton->defaultImage = AddGlyph(play, "PlayState", "\u25b6", theme::TextOnAccent, 36);
    auto* pause = play->gameObject()->AddChild("PauseState");
    pause->rect = engine::RectTransform::Stretch();
    PanelFrame::AddShape(pause, "Left", {9, 32}, {-8, 0}, theme::TextOnAccent, 2);
    PanelFrame::AddShape(pause, "Right", {9, 32}, {8, 0}, theme::TextOnAccent, 2);
    panel->PlayButton->activeImage = pause;
    // The toggle has two faces, the arrow and the bars; the bars start hidden as nothing plays
    // yet.
    pause->SetActive(false);
    return root;
  });
}

}  // namespace app
