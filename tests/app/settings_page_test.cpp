// The settings page in the real main scene: it opens with the stored values
// and applies them, each control applies its value at once through the
// listening settings, and the record is written when the page closes.
#include <string>
#include <vector>

#include "app/account/gender_panel.h"
#include "app/account/settings.h"
#include "app/audio/path_follower_state.h"
#include "app/audio/sounds_controller.h"
#include "app/listening/settings_properties_service.h"
#include "app/net/user_identity.h"
#include "app/prefs/prefs_service.h"
#include "app/scenes/main_scene.h"
#include "app/scenes/panels_wrapper.h"
#include "app/state/app_user_settings_manager.h"
#include "app/state/phrase_play_count_manager.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas_group.h"
#include "engine/util/json_record.h"
#include "engine/world/glow_settings.h"
#include "engine/world/particle_system.h"
#include "scene_test_fixture.h"

namespace {

using app::PrefsService;
using app::Settings;
using app::SettingsPropertiesService;

// Drives the real page through its sliders and buttons and reads the effect on the far side: sound
// volumes, phrase interval, glow, tunnel and stored text. Values travel from the record in memory
// to the controls when the page opens, then from a moved control through the service to the scene
// and back into the record. Record() and Stored() therefore show two different stages, memory and
// storage, which agree only after a write. A test that wants its own starting values has to put
// them into the record before Open(). The pointer Open() returns ends its use with Close().
class SettingsPageTest : public apptest::SceneTestFixture {
 protected:
  void SetUp() override {
    SceneTestFixture::SetUp();
    Load([](engine::Scene& scene) {
      scene.AddRoot(engine::GameObject::Create("AppUserSettingsManager"))->AddComponent<app::AppUserSettingsManager>();
      app::BuildMainScene(scene);
    });
    Frames(1);
    // Tests and helpers dereference these singletons without looking. A fatal failure in SetUp
    // makes GoogleTest skip the test body, so a scene that did not build them fails here instead
    // of crashing later.
    ASSERT_NE(SettingsPropertiesService::Instance, nullptr);
    ASSERT_NE(app::PhrasePlayCountManager::Instance, nullptr);
    ASSERT_NE(app::SoundsController::Instance, nullptr);
  }

  static app::SettingsProperties& Record() { return app::AppUserSettingsManager::Instance->data.settings; }
  static SettingsPropertiesService& Service() { return *SettingsPropertiesService::Instance; }
  // A missing record gives a plain string instead of an exception, so two calls can be compared
  // whether or not anything was stored.
  static std::string Stored() { return PrefsService::AppUserSettings.Get().value_or(""); }
  // Parses the stored text and bypasses the record in memory, so it proves what was really
  // written. The text has to be a complete JSON record at that moment.
  static app::SettingsProperties StoredSettings() {
    return engine::FromJsonText<app::AppUserSettings>(Stored()).settings;
  }

  // Drops panels already marked as destroyed, so a page that has been closed does not count as
  // open even if the search still reaches it.
  template <class T>
  static std::vector<T*> Live() {
    std::vector<T*> all;
    std::vector<T*> live;
    app::PanelsWrapper::Instance->gameObject()->GetComponentsInChildren(all);
    for (auto* panel : all) {
      if (!panel->gameObject()->IsDestroyed()) live.push_back(panel);
    }
    return live;
  }
  // Takes the last live page found, after a second for the panel to appear. The result is null
  // when no page came up, which is why each test asserts it before use.
  static Settings* Open() {
    app::PanelsWrapper::Instance->ShowSettingsPanel();
    Seconds(1);
    auto pages = Live<Settings>();
    return pages.empty() ? nullptr : pages.back();
  }
  static void Close(Settings* page) {
    page->HidePanel();
    Seconds(1);
  }
  static float Alpha(const engine::Slider* slider) { return slider->GetComponent<engine::CanvasGroup>()->alpha; }
};

// The record is filled after the scene was built and is never stored here, so the controls can
// only show these numbers if the page reads the record while opening.
TEST_F(SettingsPageTest, OpensWithTheStoredValuesAndAppliesEachOfThem) {
  auto& record = Record();
  record.background = 0.3f;
  record.voice = 0.6f;
  record.delay = 7;
  record.threshold = 0.5f;
  record.intensity = 1.25f;
  record.size = 2;
  record.iterations = 3;
  record.isAndroidAudioFocusActive = false;
  record.isStopListeningActive = false;
  // The repeat count is kept by this manager and not in the settings record; the slider and the
  // text beside it both take their value from here.
  app::PhrasePlayCountManager::Instance->commonPhrasePlayCount = 3;
  auto* sounds = app::SoundsController::Instance;
  // Volumes of 1 and an interval of 4 differ from the record on purpose of the check: only
  // applying it while opening can turn them into 0.3, 0.6 and 7.
  sounds->source->volume = 1;
  sounds->voiceSource->volume = 1;
  app::PathFollowerState::phrasesBetweenInterval = 4;

  auto* page = Open();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->properties, &Record()) << "the page edits the current record";
  EXPECT_FLOAT_EQ(page->bSlider->value(), 0.3f);
  EXPECT_FLOAT_EQ(page->vSlider->value(), 0.6f);
  EXPECT_FLOAT_EQ(page->aSlider->value(), 7);
  EXPECT_FLOAT_EQ(page->repeatPhraseSlider->value(), 3);
  EXPECT_EQ(page->repeatPhraseTimesText->text, "3");
  EXPECT_FLOAT_EQ(page->thresholdSlider->value(), 0.5f);
  EXPECT_FLOAT_EQ(page->intensitySlider->value(), 1.25f);
  EXPECT_FLOAT_EQ(page->sizeSlider->value(), 2);
  EXPECT_FLOAT_EQ(page->iterationsSlider->value(), 3);
  // Switches are sliders too, with 0 for off and 1 for on. The last of the three rests on the
  // record's default, as the test never sets isGraphicsSwitchedOff.
  EXPECT_FLOAT_EQ(page->soundFocusToggler->value(), 0);
  EXPECT_FLOAT_EQ(page->stopListeningToggler->value(), 0);
  EXPECT_FLOAT_EQ(page->disableAllEffectsToggler->value(), 0);

  EXPECT_FLOAT_EQ(sounds->source->volume, 0.3f);
  EXPECT_FLOAT_EQ(sounds->voiceSource->volume, 0.6f);
  EXPECT_EQ(app::PathFollowerState::phrasesBetweenInterval, 7);
  ASSERT_NE(Service().glow(), nullptr);
  EXPECT_FLOAT_EQ(Service().glow()->threshold, 0.5f);
  EXPECT_EQ(Service().glow()->blurIterations, 3);
  EXPECT_TRUE(Service().glow()->Enabled());

  const std::string device = "DeviceId: " + app::UserIdentity::GetUniqDeviceId() + "\nApp version: ";
  // Searching backwards from position 0 can only match at the start, so this is a prefix test. The
  // version number that follows is left out, and a new version does not break it.
  EXPECT_EQ(page->DeviceId->text.rfind(device, 0), 0u) << page->DeviceId->text;
  EXPECT_EQ(page->DeviceId->text.find("registered"), std::string::npos) << "signed out: no user id line";
}

TEST_F(SettingsPageTest, TheDeviceTextNamesTheSignedInUser) {
  app::AppUserSettingsManager::Instance->data.inner_user_id = "u-42";
  auto* page = Open();
  ASSERT_NE(page, nullptr);
  const std::string& text = page->DeviceId->text;
  const std::string line = "\nYou are registered with id: u-42";
  // Guards the unsigned subtraction below. The line has 33 characters; with a text of 20, 20 - 33
  // would wrap to a huge position and substr would throw.
  ASSERT_GE(text.size(), line.size());
  EXPECT_EQ(text.substr(text.size() - line.size()), line);
}

TEST_F(SettingsPageTest, ControlsApplyAtOnceAndTheRecordIsWrittenWhenThePageCloses) {
  auto* page = Open();
  ASSERT_NE(page, nullptr);
  // Taken after opening, so the later comparison covers the control moves alone and not anything
  // the opening itself may store.
  const std::string before = Stored();
  auto* sounds = app::SoundsController::Instance;

  page->bSlider->SetValue(0.2f);
  page->vSlider->SetValue(0.4f);
  page->aSlider->SetValue(9);
  page->repeatPhraseSlider->SetValue(5);
  // A fraction is set to show that it is lost: the glow gets 4 and the stored record holds 4 as
  // well. SetBloomBlurIterations keeps fractions in the record, so this one has to go before the
  // service is called.
  page->iterationsSlider->SetValue(4.4f);
  page->intensitySlider->SetValue(0.7f);
  page->stopListeningToggler->SetValue(0);
  page->soundFocusToggler->SetValue(0);

  EXPECT_FLOAT_EQ(sounds->source->volume, 0.2f);
  EXPECT_FLOAT_EQ(sounds->voiceSource->volume, 0.4f);
  EXPECT_EQ(app::PathFollowerState::phrasesBetweenInterval, 9);
  EXPECT_EQ(app::PhrasePlayCountManager::Instance->GetCommonPhrasePlayCount(), 5);
  EXPECT_EQ(page->repeatPhraseTimesText->text, "5");
  EXPECT_EQ(Service().glow()->blurIterations, 4) << "a whole number of passes";
  EXPECT_FLOAT_EQ(Service().glow()->intensity, 0.7f);
  EXPECT_FALSE(Record().isStopListeningActive);
  EXPECT_FALSE(Record().isAndroidAudioFocusActive);
  EXPECT_EQ(Stored(), before) << "nothing is written while the page is open";

  Close(page);
  ASSERT_TRUE(Live<Settings>().empty());
  const auto stored = StoredSettings();
  EXPECT_FLOAT_EQ(stored.background, 0.2f);
  EXPECT_FLOAT_EQ(stored.voice, 0.4f);
  EXPECT_FLOAT_EQ(stored.delay, 9);
  EXPECT_FLOAT_EQ(stored.iterations, 4);
  EXPECT_FLOAT_EQ(stored.intensity, 0.7f);
  EXPECT_FALSE(stored.isStopListeningActive);
  EXPECT_FALSE(stored.isAndroidAudioFocusActive);

  // Written once: nothing of the page writes again after it went.
  PrefsService::AppUserSettings.Set("sentinel");
  // A second write with the same values would leave identical text and go unnoticed. The sentinel
  // makes it visible, since any later write would replace it.
  Seconds(1);
  EXPECT_EQ(Stored(), "sentinel");
}

TEST_F(SettingsPageTest, TheEnergyTunnelSwitchOnlyShowsTheStoredValueUntilMoved) {
  Record().isEnergyTunnelOn = false;
  auto* tunnel = Service().EnergyTunnelParticles;
  ASSERT_NE(tunnel, nullptr);
  // The flag says play while the record says off. If opening the page applied the stored choice,
  // the flag would turn false.
  tunnel->playOnAwake = true;

  auto* page = Open();
  ASSERT_NE(page, nullptr);
  EXPECT_FLOAT_EQ(page->energyTunnelToggler->value(), 0);
  EXPECT_TRUE(tunnel->playOnAwake) << "opening the page does not apply the tunnel choice";

  // Moving to 1 leaves the flag at the true it already had; the move back to 0 is the one that
  // proves the switch reaches the particles.
  page->energyTunnelToggler->SetValue(1);
  EXPECT_TRUE(Record().isEnergyTunnelOn);
  EXPECT_TRUE(tunnel->playOnAwake);
  page->energyTunnelToggler->SetValue(0);
  EXPECT_FALSE(Record().isEnergyTunnelOn);
  EXPECT_FALSE(tunnel->playOnAwake);
}

TEST_F(SettingsPageTest, SwitchingOffAllEffectsGreysTheGlowSlidersAndDisablesTheGlow) {
  auto* page = Open();
  ASSERT_NE(page, nullptr);
  const std::vector<engine::Slider*> glowSliders{page->thresholdSlider, page->intensitySlider, page->sizeSlider,
                                                 page->iterationsSlider};
  page->disableAllEffectsToggler->SetValue(1);
  EXPECT_TRUE(Record().isGraphicsSwitchedOff);
  EXPECT_FALSE(Service().glow()->Enabled());
  for (auto* slider : glowSliders) {
    EXPECT_FLOAT_EQ(Alpha(slider), Settings::DisabledAlpha) << slider->gameObject()->Name();
    EXPECT_FALSE(slider->IsInteractable()) << slider->gameObject()->Name();
  }
  EXPECT_TRUE(page->bSlider->IsInteractable()) << "the other controls stay usable";

  page->disableAllEffectsToggler->SetValue(0);
  EXPECT_FALSE(Record().isGraphicsSwitchedOff);
  EXPECT_TRUE(Service().glow()->Enabled());
  for (auto* slider : glowSliders) {
    EXPECT_FLOAT_EQ(Alpha(slider), 1) << slider->gameObject()->Name();
    EXPECT_TRUE(slider->IsInteractable()) << slider->gameObject()->Name();
  }

  // Stored as off, the page opens with the sliders already greyed.
  page->disableAllEffectsToggler->SetValue(1);
  Close(page);
  // The new page has sliders of its own. The pointers in glowSliders belong to the closed page, so
  // the loop below lists the sliders again from the new one.
  page = Open();
  ASSERT_NE(page, nullptr);
  EXPECT_FLOAT_EQ(page->disableAllEffectsToggler->value(), 1);
  for (auto* slider : {page->thresholdSlider, page->intensitySlider, page->sizeSlider, page->iterationsSlider}) {
    EXPECT_FALSE(slider->IsInteractable()) << slider->gameObject()->Name();
    EXPECT_FLOAT_EQ(Alpha(slider), Settings::DisabledAlpha) << slider->gameObject()->Name();
  }
}

TEST_F(SettingsPageTest, ButtonsOpenTheMusicBackgroundAndGenderPanels) {
  auto* page = Open();
  ASSERT_NE(page, nullptr);
  auto* panels = app::PanelsWrapper::Instance->gameObject();
  // Looks at direct children of the wrapper only, and a name alone is not enough: a panel that is
  // destroyed or switched off counts as not shown.
  const auto shown = [panels](const std::string& name) {
    for (const auto& child : panels->Children()) {
      if (child->Name() == name && !child->IsDestroyed() && child->ActiveSelf()) return true;
    }
    return false;
  };
  // No frame runs between the three clicks, so the page has to accept the later ones after the
  // first panel was asked for, and all three panels must be there together a second later.
  ASSERT_TRUE(page->changeMelodyButton->Click());
  ASSERT_TRUE(page->changeImageButton->Click());
  ASSERT_TRUE(page->changeGanderButton->Click());
  Seconds(1);
  EXPECT_TRUE(shown("MusicPanel"));
  EXPECT_TRUE(shown("BackgroundImagePanel"));
  EXPECT_EQ(Live<app::GenderPanel>().size(), 1u);
}

}  // namespace
