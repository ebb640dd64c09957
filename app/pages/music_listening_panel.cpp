/*
 * Plays one track through two shared objects: MusicManager loads and stops it, and
 * SoundsController holds the playing time and availability. InitPanel rewinds and starts the load;
 * OnMusicLoaded, subscribed in Awake, then makes the play button usable. While music plays, Update
 * copies position and duration into the texts, the ring and the slider, and a moved slider travels
 * the other way through a delayed seek. Because both objects outlive the panel, OnDestroy stops
 * the music and withdraws what the panel set.
 */
#include "app/pages/music_listening_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/audio/music_manager.h"
#include "app/audio/sounds_controller.h"
#include "app/pages/pulse_rings.h"
#include "app/pages/remote_image.h"
#include "app/prefs/prefs_service.h"
#include "app/ui/load_bar.h"
#include "app/ui/overlay_host.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/core/awaitables.h"
#include "engine/ui/canvas_group.h"

namespace app {
namespace {

constexpr float RingSize = 252;
constexpr float RingWidth = 6;
// Square inside the ring's hole: its diagonal just fits.
constexpr float ListeningPictureSize = 166;
constexpr float PlaySize = 76;

// A strip across the parent's width, measured down from its top edge: Band(286, 36) covers 286 to
// 322. The inset narrows it on both sides.
engine::RectTransform Band(float top, float height, float inset = 0) {
  return {{0, 1}, {1, 1}, {0.5f, 1}, {inset, -top - height}, {-inset, -top}};
}

engine::RectTransform TopCentred(float top, engine::Vec2 size) {
  return {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {-size.x / 2, -top - size.y}, {size.x / 2, -top}};
}

SoundsController* Sounds() { return SoundsController::Instance; }

// Works through a CanvasGroup and does nothing on an object without one.
void SetDimmed(engine::GameObject* object, bool dimmed, float alpha) {
  if (!object) return;
  if (auto* group = object->GetComponent<engine::CanvasGroup>()) group->alpha = dimmed ? alpha : 1.0f;
}

engine::GameObject* AddGlyph(engine::GameObject* parent, const std::string& name, const std::string& glyph) {
  auto* icon = PanelFrame::AddText(parent, name, glyph, engine::RectTransform::Stretch(), 32, theme::TextOnAccent);
  icon->raycastTarget = false;
  icon->wrap = false;
  return icon->gameObject();
}

}  // namespace

std::string MusicListeningPanel::FormatTime(float seconds) {
  const long total = std::max(0L, static_cast<long>(std::floor(seconds)));
  char text[8];
  std::snprintf(text, sizeof text, "%02ld:%02ld", (total / 60) % 60, total % 60);
  return text;
}

void MusicListeningPanel::Awake() {
  FaderPanel::Awake();
  if (auto* music = MusicManager::Instance) Subscribe(music->OnMusicLoaded, [this] { OnMusicLoaded(); });
  if (PlayButton) {
    PlayButton->OnClick = [this](bool playing) { HandlePlayClick(playing); };
    // Nothing to pause until the track plays.
    PlayButton->SetIsDisabled(true);
    SetDimmed(PlayButton->gameObject(), true, DefaultDisabledAlpha);
  }
  if (DefaultMelodyButton) DefaultMelodyButton->AddListener([this] { HandleDefaultClick(); });
  // Update sets the slider without notifying, so the moving playback position does not come back
  // here as a request to seek.
  if (Seeker) Subscribe(Seeker->onValueChanged, [this](float value) { HandleSeekerChanged(value); });
}

void MusicListeningPanel::InitPanel(const Music& music) {
  currentMusic = music;
  if (Title) Title->text = music.name;
  if (Category) Category->text = PanelFrame::Tr(music.category, music.category);
  if (PreviewImage) PreviewImage->SetImage(music.image);
  // Rewound before the load, so the new track does not begin at the time the previous one had
  // reached.
  if (auto* sounds = Sounds()) sounds->SetBackgroundMusicCurrentTime(0);
  if (auto* manager = MusicManager::Instance) manager->LoadMusic(music.url, false, false);
  // Needs currentMusic, which is compared with the default track's url.
  UpdateDefaultButton();
  if (auto* sounds = Sounds()) sounds->SetBackgroundMusicMetadata(music.name, MetadataSubtitle);
}

// Also answers loads started by HandlePlayClick, so its steps must bear repeating. It is what
// restarts the rings after a pause, since HandlePlayClick stops them but does not start them.
void MusicListeningPanel::OnMusicLoaded() {
  if (LoadingBar) LoadingBar->SetActive(false);
  if (Impulse) Impulse->Play();
  if (PlayButton) {
    PlayButton->SetIsDisabled(false);
    SetDimmed(PlayButton->gameObject(), false, DefaultDisabledAlpha);
    // The active state is the one Template draws with the pause glyph.
    PlayButton->SetActive(true);
  }
  if (auto* sounds = Sounds()) sounds->SetBackgroundAvailability(true);
}

// A pause stops the manager's music altogether, and playing again loads the track anew by its url.
// Unlike InitPanel, this does not set the time back to 0.
void MusicListeningPanel::HandlePlayClick(bool playing) {
  auto* sounds = Sounds();
  auto* manager = MusicManager::Instance;
  if (playing) {
    if (sounds) sounds->SetBackgroundAvailability(true);
    if (manager) manager->LoadMusic(currentMusic.url, false, false);
    return;
  }
  if (sounds) sounds->SetBackgroundAvailability(false);
  if (manager) manager->StopMusic();
  if (Impulse) Impulse->Stop();
}

void MusicListeningPanel::Update() {
  auto* sounds = Sounds();
  // Nothing is refreshed while the music is silent, so the texts, the ring and the slider keep
  // their last values during a pause.
  if (!sounds || !sounds->IsBackgroundPlaying()) return;
  const float position = sounds->GetBackgroundMusicCurrentTime();
  const float duration = sounds->GetBackgroundMusicDuration();
  if (CurrentTimeText) CurrentTimeText->text = FormatTime(position);
  if (TotalTimeText) TotalTimeText->text = FormatTime(duration);
  // A duration of 0 would divide by zero, so the ring stays empty then. Otherwise 45 of 180
  // seconds fills 0.25 of it, and the clamp keeps the fraction within the ring.
  if (ProgressImage) ProgressImage->fillAmount = duration > 0 ? std::clamp(position / duration, 0.0f, 1.0f) : 0;
  if (!Seeker) return;
  // The range is set before the position: Template leaves it at 0 to 0, and a position written
  // first would lie outside it.
  Seeker->maxValue = duration;
  // The finger's choice stands until the seek it waits for has happened.
  if (!IsSeekPending()) Seeker->SetValueWithoutNotify(position);
}

void MusicListeningPanel::HandleSeekerChanged(float value) {
  if (Seeker) Seeker->SetValueWithoutNotify(value);
  // A new value cancels the wait of the one before, so a drag ends in one seek to its last value
  // instead of a seek at each step.
  if (seekRoutine) StopRoutine(seekRoutine);
  seekRoutine = StartRoutine(SeekAfterRest(value));
}

engine::Routine MusicListeningPanel::SeekAfterRest(float value) {
  co_await engine::WaitSeconds(SeekDelay);
  // Cleared once the wait is over, so the next slider change does not try to stop a routine that
  // has already finished.
  seekRoutine = {};
  // Seeks SeekLead before the chosen time; a choice closer to the start than that becomes 0 rather
  // than negative.
  if (auto* sounds = Sounds()) sounds->SetBackgroundMusicCurrentTime(std::max(0.0f, value - SeekLead));
}

void MusicListeningPanel::HandleDefaultClick() {
  PrefsService::SetSelectedMusicUrl(currentMusic.url);
  // The button's state is read back from the manager rather than assumed from the click.
  UpdateDefaultButton();
}

void MusicListeningPanel::UpdateDefaultButton() {
  if (!DefaultMelodyButton) return;
  const auto* manager = MusicManager::Instance;
  // Without a manager the track counts as not the default, which leaves the button usable.
  const bool isDefault = manager && manager->GetDefaultMusicUrl() == currentMusic.url;
  DefaultMelodyButton->interactable = !isDefault;
  SetDimmed(DefaultMelodyButton->gameObject(), isDefault, DefaultDisabledAlpha);
}

void MusicListeningPanel::OnPanelClose() {
  // The exit is counted first, so the host picks the follow-up panel with this exit already
  // included.
  PrefsService::UpdateCategoryExitCount();
  if (auto* panels = OverlayHost::Instance) panels->ShowAppropriatePanelAfterExit();
}

// Does the stopping here rather than in OnPanelClose, so the music ends however the panel is
// removed.
void MusicListeningPanel::OnDestroy() {
  if (auto* sounds = Sounds()) {
    sounds->SetBackgroundAvailability(false);
    sounds->DestroyBackgroundMusicMetadata();
  }
  if (auto* manager = MusicManager::Instance) manager->StopMusic();
}

engine::ObjectTemplate MusicListeningPanel::Template() {
  return engine::ObjectTemplate([] {
    auto root = PanelFrame::Build<MusicListeningPanel>("MusicListeningPanel", PanelFrame::Kind::Sheet,
                                                       PanelFrame::Tr("music", "Music"));
    // In the page area, above the bottom menu that stays in view.
    root->rect = engine::RectTransform{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, theme::BottomMenuHeight}, {0, 0}};
    auto* panel = root->GetComponent<MusicListeningPanel>();
    auto* content = PanelFrame::Content(*root);
    // The side menu's button keeps the top right corner above the page area: close from the left.
    if (auto* close = PanelFrame::CloseButton(*root); close && close->gameObject()->rect) {
      auto& rect = *close->gameObject()->rect;
      // Read before the next line overwrites the rect it comes from. The button keeps its size and
      // moves to 14 from the left and top edges.
      const engine::Vec2 size = rect.SizeDelta();
      rect = {{0, 1}, {0, 1}, {0, 1}, {14, -14 - size.y}, {14 + size.x, -14}};
    }

    // Children added later draw on top, so the order below matters: pulse, track, progress, hole,
    // picture, spinner.
    auto* stage = content->AddChild("Stage");
    stage->rect = TopCentred(8, {RingSize, RingSize});
    panel->Impulse = PulseRings::Create(stage, RingSize, theme::Glow);
    // The ring's empty part, so the ring reads as one at any progress.
    PanelFrame::AddImage(stage, "RingTrack", engine::RectTransform::Centered({RingSize, RingSize}), theme::Track,
                         RingSize / 2)
        ->raycastTarget = false;
    // A full disc filled by angle; the smaller disc added after it covers the middle and leaves a
    // ring.
    auto* ring = PanelFrame::AddImage(stage, "ProgressImage", engine::RectTransform::Centered({RingSize, RingSize}),
                                      theme::Accent, RingSize / 2);
    ring->filled = true;
    ring->fillMethod = engine::FillMethod::Radial360;
    ring->fillAmount = 0;
    ring->raycastTarget = false;
    panel->ProgressImage = ring;
    // 252 - 2 * 6 = 240 across, just enough for the picture, whose diagonal is about 234.8.
    const float hole = RingSize - 2 * RingWidth;
    PanelFrame::AddImage(stage, "RingHole", engine::RectTransform::Centered({hole, hole}), theme::SkyTop, hole / 2)
        ->raycastTarget = false;
    PanelFrame::AddImage(stage, "PictureBack",
                         engine::RectTransform::Centered({ListeningPictureSize, ListeningPictureSize}),
                         theme::SurfaceRaised, 12)
        ->raycastTarget = false;
    auto* picture = PanelFrame::AddImage(stage, "PreviewImage",
                                         engine::RectTransform::Centered({ListeningPictureSize, ListeningPictureSize}),
                                         engine::Color{1, 1, 1, 1});
    picture->raycastTarget = false;
    picture->gameObject()->SetActive(false);
    // On the stage, which stays active while the picture waits hidden for its file.
    panel->PreviewImage = stage->AddComponent<RemoteImage>();
    panel->PreviewImage->image = picture;
    // Added last so that it lies over the picture; OnMusicLoaded hides it.
    panel->LoadingBar = LoadBar::AddSpinner(stage, "LoadingBar", 56, theme::SurfaceRaised);

    // A running offset from the content's top, advanced after each row: title 286, category 324,
    // slider 364, times 396, play button 436, default button 546. Changing one step moves all the
    // rows after it.
    float top = 8 + RingSize + 26;
    panel->Title = PanelFrame::AddText(content, "Title", "", Band(top, 36), theme::TitleSize - 4, theme::TextPrimary);
    top += 38;
    panel->Category =
        PanelFrame::AddText(content, "Category", "", Band(top, 24), theme::CaptionSize + 1, theme::TextSecondary);
    top += 40;
    panel->Seeker = PanelFrame::AddSlider(content, "Seeker", Band(top, 30, 4), 11);
    panel->Seeker->minValue = 0;
    // An empty range until Update learns the duration.
    panel->Seeker->maxValue = 0;
    top += 32;
    panel->CurrentTimeText = PanelFrame::AddText(content, "CurrentTimeText", "00:00", Band(top, 22, 4),
                                                 theme::CaptionSize, theme::TextSecondary);
    panel->CurrentTimeText->alignment = engine::TextAlignment::Left;
    // Shares the band of the current time; opposite alignment keeps the two texts apart.
    panel->TotalTimeText = PanelFrame::AddText(content, "TotalTimeText", "00:00", Band(top, 22, 4), theme::CaptionSize,
                                               theme::TextSecondary);
    panel->TotalTimeText->alignment = engine::TextAlignment::Right;
    top += 40;

    auto* play =
        PanelFrame::AddImage(content, "PlayButton", TopCentred(top, {PlaySize, PlaySize}), theme::Accent, PlaySize / 2);
    // SetDimmed needs this group to fade the button, and the default button gets one below for the
    // same reason.
    play->gameObject()->AddComponent<engine::CanvasGroup>();
    auto* toggle = play->gameObject()->AddComponent<ToggleButton>();
    toggle->button = play->gameObject()->AddComponent<engine::Button>();
    toggle->defaultImage = AddGlyph(play->gameObject(), "PlayState", "\u25b6");
    toggle->activeImage = AddGlyph(play->gameObject(), "PauseState", "\u275a\u275a");
    // Matches a track that is not yet playing, so one glyph shows at a time.
    toggle->activeImage->SetActive(false);
    panel->PlayButton = toggle;
    top += PlaySize + 34;

    panel->DefaultMelodyButton = PanelFrame::AddButton(content, "DefaultMelodyButton",
                                                       PanelFrame::Tr("music_as_default", "Use during affirmations"),
                                                       TopCentred(top, {320, theme::ButtonHeight}), false);
    panel->DefaultMelodyButton->gameObject()->AddComponent<engine::CanvasGroup>();
    return root;
  });
}

}  // namespace app
