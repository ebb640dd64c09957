/*
 * Runs the form for one phrase, from typed text and category to an optional recording. A take
 * starts in StartRecording and ends either by a button, through EndOfRecording, or by filling its
 * length, which Update notices; both ways meet in KeepTake, which sets the clip. UpdateMyVoiceClip
 * fills the same clip from the stored file unless a take was made first. HandleSave submits the
 * item and writes the clip only when clipIsTake is set. OnPanelClose clears the clip and the
 * phrase, so the next opening does not inherit them.
 */
#include "app/ownphrases/my_phrases_edit_panel.h"

#include <algorithm>
#include <exception>

#include "app/audio/sounds_controller.h"
#include "app/content/data_service.h"
#include "app/net/action_log_events.h"
#include "app/ownphrases/mike_permission.h"
#include "app/ownphrases/my_phrases_data.h"
#include "app/ownphrases/my_phrases_panels.h"
#include "app/ownphrases/my_phrases_widgets.h"
#include "app/ownphrases/sav_wav.h"
#include "app/ui/overlay_host.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/core/awaitables.h"
#include "engine/core/log.h"
#include "engine/files/files.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/util/guid.h"
#include "platform/microphone.h"
#include "platform/native_player.h"

namespace app {

void MyPhrasesEditPanel::Awake() {
  FaderPanel::Awake();
  if (SaveButton) SaveButton->AddListener([this] { HandleSave(); });
  if (BackButton) {
    BackButton->AddListener([this] {
      OnPhraseEditCancel.Invoke();
      if (phraseInput) phraseInput->SetText("");
      HidePanel();
    });
  }
  if (TutorialButton) {
    TutorialButton->AddListener([] {
      if (auto* panels = OverlayHost::Instance) panels->ShowPhrasesTutorialPanel();
    });
  }
  if (NoEditBlockButton) {
    NoEditBlockButton->AddListener([] {
      auto* panels = MyPhrasesPanels::Instance;
      if (auto* notice = panels ? panels->CreateMyPhrasesNoEditPanel() : nullptr) notice->Show();
    });
  }
  if (RecordButton && RecordButton->button) RecordButton->button->AddListener([this] { HandleRecordingStart(); });
  if (PlayButton && PlayButton->button) PlayButton->button->AddListener([this] { HandleListeningStart(); });
  // The text starts out editable; SetPhrase may lock it later for an existing phrase.
  SetTextLocked(false);
}

void MyPhrasesEditPanel::Start() {
  // Permission can be granted while the panel is open, and UpdateRecords then swaps the request
  // for the recording controls.
  permissionGranted = MikePermission::OnPermissionGranted.Subscribe([this] { UpdateRecords(); });
  UpdateRecords();
  // Play is disabled before the load starts, as the load is what enables it when a stored
  // recording is found. The phrase has to be set by the time the load begins, or there is nothing
  // to look up.
  if (PlayButton) PlayButton->Disable();
  currentMike = GetCurrentMike();
  if (RecordButton) RecordButton->Enable();
  StartRoutine(UpdateMyVoiceClip());
}

void MyPhrasesEditPanel::Update() {
  // The flag still set while the microphone has stopped means that no button ended the take. At 15
  // seconds and 20480 samples a second, a full take holds 307200 samples.
  if (capturing && !IsRecording()) {
    // The take filled its length: kept whole, as the buffer holds no unfilled rest.
    capturing = false;
    platform::Microphone::End(currentMike.value_or(""));
    if (RecordButton) RecordButton->DeactivateButton();
    KeepTake(engine::AudioClip::FromSamples(platform::Microphone::Take()));
  }
  // The voice source gives no signal here when a clip runs out, so the button is checked against
  // it each frame while active.
  if (PlayButton && PlayButton->active) {
    const auto* sounds = SoundsController::Instance;
    if (!sounds || !sounds->voiceSource || !sounds->voiceSource->isPlaying()) PlayButton->DeactivateButton();
  }
}

bool MyPhrasesEditPanel::IsMicrophonePermitted() { return platform::Microphone::IsPermitted(); }

std::optional<std::string> MyPhrasesEditPanel::GetCurrentMike() {
  if (!IsMicrophonePermitted()) return std::nullopt;
  std::vector<std::string> devices;
  // A failure to list the inputs is logged and leaves the list empty, so the caller gets no
  // microphone instead of an exception.
  try {
    devices = platform::Microphone::devices();
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("[MyPhrasesEditPanel] no microphone: ") + e.what());
  }
  // With exactly one input on iOS the test fails and the first is used, so the index 1 is not read
  // out of range.
  if (platform::CurrentPlatform() == platform::RuntimePlatform::IPhonePlayer && devices.size() > 1) return devices[1];
  if (devices.empty()) return std::nullopt;
  return devices.front();
}

bool MyPhrasesEditPanel::IsRecording() const {
  return IsMicrophonePermitted() && platform::Microphone::IsRecording(currentMike.value_or(""));
}

void MyPhrasesEditPanel::UpdateRecords() {
  const bool permitted = IsMicrophonePermitted();
  if (RecordToolbar) RecordToolbar->SetActive(permitted);
  if (PermissionRequestPanel) PermissionRequestPanel->SetActive(!permitted);
}

// One button both starts and stops a take, depending on whether the microphone is running.
void MyPhrasesEditPanel::HandleRecordingStart() {
  if (!IsMicrophonePermitted()) return;
  if (IsRecording()) {
    // Enabled before the take is judged: KeepTake disables the button again if the take turns out
    // silent, and that later call must win.
    if (PlayButton) PlayButton->Enable();
    EndOfRecording();
    return;
  }
  StartRoutine(StartRecording());
}

engine::Routine MyPhrasesEditPanel::StartRecording() {
  if (IsMicrophonePermitted()) {
    if (RecordButton) {
      RecordButton->Disable();
      RecordButton->Enable();
    }
    // Looked up again for each take, as permission may have come after Start, when no microphone
    // could be named, or the inputs may have changed.
    currentMike = GetCurrentMike();
    if (RecordButton) RecordButton->ActivateButton();
    if (NothingHeardNotice) NothingHeardNotice->SetActive(false);
    try {
      platform::Microphone::Start(currentMike.value_or(""), RecordingSeconds, RecordingFrequency);
      // Set only once the microphone has started, so a failed start is not mistaken by Update for
      // a take that filled its length.
      capturing = true;
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("[MyPhrasesEditPanel] StartRecording: ") + e.what());
      if (RecordButton) RecordButton->DeactivateButton();
    }
  }
  co_await engine::NextFrame();
}

void MyPhrasesEditPanel::EndOfRecording() {
  if (!IsMicrophonePermitted()) return;
  if (RecordButton) RecordButton->DeactivateButton();
  const std::string mike = currentMike.value_or("");
  // The flag is remembered before it is cleared. Without a running take the microphone is still
  // ended, but its buffer is not taken and the present clip stays.
  const bool wasCapturing = capturing;
  capturing = false;
  platform::Microphone::End(mike);
  if (!wasCapturing) return;
  // A take stopped by hand goes through TrimSilence first, unlike a full one, which Update passes
  // on uncut.
  KeepTake(SavWav::TrimSilence(*engine::AudioClip::FromSamples(platform::Microphone::Take()), 0));
}

void MyPhrasesEditPanel::KeepTake(std::shared_ptr<engine::AudioClip> take) {
  const auto& data = take->samples().data;
  // The comparison is exact, so a single nonzero sample makes the take count as sound. An empty
  // take also ends up here, because all_of is true for an empty range.
  if (std::all_of(data.begin(), data.end(), [](float s) { return s == 0; })) {
    // Nothing to play or keep; an earlier recording of the phrase stays as it is.
    clip.reset();
    clipIsTake = false;
    if (PlayButton) PlayButton->Disable();
    if (NothingHeardNotice) NothingHeardNotice->SetActive(true);
    return;
  }
  clip = std::move(take);
  clipIsTake = true;
  if (PlayButton) PlayButton->Enable();
}

void MyPhrasesEditPanel::HandleListeningStart() {
  // Pressing play during a take ends it first, so the fresh take is what gets played below.
  if (IsRecording()) EndOfRecording();
  auto* sounds = SoundsController::Instance;
  if (!sounds || !sounds->voiceSource) return;
  // A second press stops the sound. The voice source is shared through SoundsController, so this
  // also stops a clip that something else started.
  if (sounds->voiceSource->isPlaying()) {
    StopPlayback();
    return;
  }
  if (!clip) return;
  if (PlayButton) PlayButton->ActivateButton();
  sounds->SetBackgroundAvailability(true);
  sounds->voiceSource->clip = clip;
  sounds->voiceSource->Play();
}

void MyPhrasesEditPanel::StopPlayback() {
  auto* sounds = SoundsController::Instance;
  if (!sounds) return;
  sounds->SetBackgroundAvailability(false);
  if (PlayButton) PlayButton->DeactivateButton();
  if (sounds->voiceSource) sounds->voiceSource->Stop();
}

// Loads the stored recording of the phrase, if it has one. The token and the path are fixed before
// the wait, so the result can be dropped if a newer load or OnDestroy cancels this one meanwhile.
engine::Routine MyPhrasesEditPanel::UpdateMyVoiceClip() {
  if (_currentLoadCts) _currentLoadCts->Cancel();
  _currentLoadCts.emplace();
  const auto token = _currentLoadCts->Token();
  if (!phrase) co_return;
  const std::string path = MyPhrasesData::GetMyVoicePath(*phrase);
  if (!engine::FileExists(path)) {
    if (PlayButton) PlayButton->Disable();
    co_return;
  }
  std::shared_ptr<engine::AudioClip> loaded;
  bool failed = false;
  try {
    loaded =
        co_await engine::AudioClip::Load(DataService::ConvertLocalPart(path), SoundsController::GetAudioFormat(path));
  } catch (const engine::Error& e) {
    engine::Log::Error(std::string("[MyPhrasesEditPanel] UpdateMyVoiceClip: failed to load audio. Error: ") + e.what());
    failed = true;
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("[MyPhrasesEditPanel] UpdateMyVoiceClip: unexpected error: ") + e.what());
    failed = true;
  }
  // Checked before any member is touched, since OnDestroy cancels the token and the panel may be
  // gone by now.
  if (token.IsCancellationRequested()) co_return;
  if (failed || !loaded) {
    if (PlayButton) PlayButton->Disable();
    co_return;
  }
  // A take made meanwhile wins over the stored recording.
  if (clipIsTake) co_return;
  clip = loaded;
  if (PlayButton) {
    // A file that loads but has no length leaves nothing to hear, so play stays disabled.
    if (clip->length() > 0) {
      PlayButton->Enable();
    } else {
      PlayButton->Disable();
    }
  }
}

void MyPhrasesEditPanel::InitiateCategoriesList() {
  // Holds only the real categories, so it is one shorter than the option list: option 0 is the
  // dash and option n stands for categoryIds[n - 1].
  categoryIds.clear();
  // A dash for no category reads the same in every language.
  std::vector<std::string> names{"\u2014"};
  for (const auto& category : MyPhrasesData::GetPhrasesCategories(false)) {
    categoryIds.push_back(category.id);
    names.push_back(category.name);
  }
  if (!CategorySelector) return;
  CategorySelector->ClearOptions();
  CategorySelector->AddOptions(names);
  CategorySelector->SetValueWithoutNotify(0);
}

void MyPhrasesEditPanel::SetCategory(const std::string& categoryId) {
  if (!CategorySelector) return;
  const auto found = std::find(categoryIds.begin(), categoryIds.end(), categoryId);
  // An id found at index 2 selects option 3, while an empty or unknown id selects the dash.
  CategorySelector->SetValueWithoutNotify(
      found == categoryIds.end() ? 0 : static_cast<int>(found - categoryIds.begin()) + 1);
}

void MyPhrasesEditPanel::SetPhrase(const MyPhraseItem& item) {
  // Opened for a phrase that exists: the title says it is edited, not added.
  PanelFrame::SetTitle(PanelFrame::Title(*gameObject()), PanelFrame::Tr("edit", "Edit"));
  // Has to come before SetCategory, which searches the ids filled in here.
  InitiateCategoriesList();
  phrase = item;
  if (phraseInput) phraseInput->SetText(item.phrase);
  SetCategory(item.categoryId);
  SetTextLocked(MyPhrasesData::HasServerVoicing(item));
  const auto& categories = MyPhrasesData::GetPhrasesContainer().categories;
  const bool polling = std::any_of(categories.begin(), categories.end(), [&](const MyPhraseCategoryItem& c) {
    return c.id == item.categoryId && c.pollingCategory;
  });
  // The selector is only hidden, so HandleSave still reads its value.
  if (CategorySelector && polling) CategorySelector->gameObject()->SetActive(false);
}

void MyPhrasesEditPanel::HandleSave() {
  // The flag is tested as well, because a take may have just filled its length with Update not yet
  // having collected it. Ending it here makes it the clip before the clip is examined below.
  if (IsRecording() || capturing) EndOfRecording();
  MyPhraseItem item;
  item.id = engine::NewGuid();
  const int selected = CategorySelector ? CategorySelector->value() : 0;
  // Option 0 leaves the category id empty, and option 2 takes categoryIds[1].
  if (selected > 0 && selected <= static_cast<int>(categoryIds.size())) item.categoryId = categoryIds[selected - 1];
  item.active = true;
  if (phrase) {
    // An edited phrase keeps its id; only a new one uses the id generated above.
    item.id = phrase->id;
  } else if (auto* log = ActionLogEvents::instance) {
    log->SendAction(ActionType::Add_own_phrase);
  }
  item.phrase = MyPhrasesData::TrimTyped(phraseInput ? phraseInput->text() : std::string());
  // With no text left after trimming, nothing is submitted and the panel stays open.
  if (item.phrase.empty()) return;
  OnPhraseSubmit.Invoke(item);
  // A stored recording loaded again is not rewritten: each decoding and writing would lose a step of every sample.
  if (clip && clipIsTake) {
    try {
      // Runs after the submit, so its listeners are called before the recording is on disk. A
      // failed write is logged and does not undo the submit.
      SavWav::Save(MyPhrasesData::GetMyVoicePath(item), *clip);
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("[MyPhrasesEditPanel] the recording was not saved: ") + e.what());
    }
  }
  if (phraseInput) phraseInput->SetText("");
  HidePanel();
}

bool MyPhrasesEditPanel::IsTextLocked() const { return phraseInput && phraseInput->readOnly; }

// Besides making the field read-only, locking dims it to half and turns on the cover button, whose
// press brings up the no-edit notice. The readOnly flag is the one record of the lock, and
// IsTextLocked reads it.
void MyPhrasesEditPanel::SetTextLocked(bool locked) {
  if (NoEditBlockButton) NoEditBlockButton->gameObject()->SetActive(locked);
  if (!phraseInput) return;
  phraseInput->readOnly = locked;
  if (auto* group = phraseInput->gameObject()->GetComponent<engine::CanvasGroup>()) group->alpha = locked ? 0.5f : 1;
}

void MyPhrasesEditPanel::OnPanelClose() {
  // The microphone is ended without taking its buffer, so a take still running at closing is
  // thrown away.
  if (capturing) {
    capturing = false;
    platform::Microphone::End(currentMike.value_or(""));
  }
  clip.reset();
  clipIsTake = false;
  phrase.reset();
  if (PlayButton) PlayButton->Disable();
  SetTextLocked(false);
}

void MyPhrasesEditPanel::OnDestroy() {
  permissionGranted.Release();
  if (capturing) platform::Microphone::End(currentMike.value_or(""));
  if (auto* sounds = SoundsController::Instance) sounds->SetBackgroundAvailability(false);
  // A load may still be waiting, and cancelling makes it return before it uses this panel.
  if (_currentLoadCts) _currentLoadCts->Cancel();
  _currentLoadCts.reset();
}

engine::ObjectTemplate MyPhrasesEditPanel::Template() {
  return engine::ObjectTemplate([] {
    auto root = PanelFrame::Build<MyPhrasesEditPanel>("MyPhrasesEditPanel", PanelFrame::Kind::Sheet,
                                                      PanelFrame::Tr("add_phrase", "Add a phrase"));
    auto* panel = root->GetComponent<MyPhrasesEditPanel>();
    auto* content = PanelFrame::Content(*root);
    // Places a full-width row measured from the top: row(8, 150) spans 8 to 158 below the edge.
    // The next rows begin at 174 and 242, which leaves gaps of 16.
    const auto row = [](float top, float height) {
      return engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, -top - height}, {0, -top}};
    };
    panel->phraseInput = MyPhrasesWidgets::AddInput(
        content, "phraseInput", PanelFrame::Tr("my_own_phrases_placeholder", "Write your phrase here..."), row(8, 150),
        true);
    // SetTextLocked looks for this group to dim the input; without it the lock would work but not
    // show.
    panel->phraseInput->gameObject()->AddComponent<engine::CanvasGroup>();
    // Fully transparent and placed exactly over the input, so that it can catch presses on locked
    // text.
    auto* cover = PanelFrame::AddImage(content, "NoEditBlockButton", row(8, 150), engine::Color{0, 0, 0, 0});
    panel->NoEditBlockButton = cover->gameObject()->AddComponent<engine::Button>();

    auto* selector =
        PanelFrame::AddImage(content, "CategorySelector", row(174, 52), theme::Surface, theme::CornerRadius);
    panel->CategorySelector = selector->gameObject()->AddComponent<engine::Dropdown>();
    auto* caption =
        PanelFrame::AddText(selector->gameObject(), "Label", "", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {14, 0}, {-14, 0}},
                            theme::BodySize, theme::TextPrimary);
    caption->alignment = engine::TextAlignment::Left;
    caption->raycastTarget = false;
    panel->CategorySelector->captionText = caption;

    auto* recording = content->AddChild("RecordingBlock");
    recording->rect = row(242, 72);
    // The upper 48 of the block's 72 units. The toolbar and the permission request share this
    // place, as UpdateRecords shows one at a time, and the notice takes the lower 24.
    const engine::RectTransform top{{0, 1}, {1, 1}, {0.5f, 1}, {0, -48}, {0, 0}};
    auto* toolbar = recording->AddChild("RecordToolbar");
    toolbar->rect = top;
    panel->RecordToolbar = toolbar;
    // A round button whose icon shows the state: a dot to record, a square to play.
    const auto addStateButton = [toolbar](const std::string& name, float x, float iconRadius) {
      auto* button = MyPhrasesWidgets::AddRoundButton(
          toolbar, name, "", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {x - 24, -24}, {x + 24, 24}});
      auto* icon = PanelFrame::AddImage(button->gameObject(), "Icon",
                                        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-11, -11}, {11, 11}},
                                        engine::Color{1, 1, 1, 1}, iconRadius);
      icon->raycastTarget = false;
      // The name is qualified because within the class plain RecordButton means the field, not the
      // type.
      auto* state = button->gameObject()->AddComponent<app::RecordButton>();
      state->button = button;
      state->currentIcon = icon;
      return state;
    };
    // The icon is 22 units wide, so a radius of 11 makes it a full circle, while 3 for the play
    // button only rounds the corners of a square.
    panel->RecordButton = addStateButton("RecordButton", -40, 11);
    panel->PlayButton = addStateButton("PlayButton", 40, 3);

    auto* request = recording->AddChild("PermissionRequestPanel");
    request->rect = top;
    auto* allow =
        PanelFrame::AddButton(request, "MikePermission", PanelFrame::Tr("allow_microphone", "Allow the microphone"),
                              engine::RectTransform::Stretch(), false);
    allow->gameObject()->AddComponent<MikePermission>()->button = allow;
    panel->PermissionRequestPanel = request;

    auto* notice = PanelFrame::AddText(
        recording, "NothingHeardNotice",
        PanelFrame::Tr("nothing_heard", "Nothing was heard. Please record again closer to the microphone."),
        {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 24}}, theme::CaptionSize, theme::TextSecondary);
    notice->raycastTarget = false;
    notice->gameObject()->SetActive(false);
    panel->NothingHeardNotice = notice->gameObject();

    panel->SaveButton = PanelFrame::AddButton(content, "SaveButton", PanelFrame::Tr("save", "Save"),
                                              {{0, 0}, {1, 0}, {0.5f, 0}, {0, 76}, {0, 76 + theme::ButtonHeight}});
    panel->BackButton =
        PanelFrame::AddButton(content, "BackButton", PanelFrame::Tr("back", "Back"),
                              {{0, 0}, {0.5f, 0}, {0.5f, 0}, {0, 8}, {-6, 8 + theme::ButtonHeight}}, false);
    // Back and this button split the width at the middle, each inset by 6, which leaves a gap of
    // 12 between them.
    panel->TutorialButton =
        PanelFrame::AddButton(content, "TutorialButton", PanelFrame::Tr("how_to_use", "How to use"),
                              {{0.5f, 0}, {1, 0}, {0.5f, 0}, {6, 8}, {0, 8 + theme::ButtonHeight}}, false);
    return root;
  });
}

}  // namespace app
