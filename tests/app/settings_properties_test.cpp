// The listening settings applied to the main scene and the phone's player,
// the background picture restored from the pictures folder, the file rules
// of downloaded pictures, and the gender choice with the figure that follows it.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/account/gender_image.h"
#include "app/account/gender_panel.h"
#include "app/audio/path_follower_state.h"
#include "app/audio/sounds_controller.h"
#include "app/listening/settings_properties_service.h"
#include "app/pages/background_image_loading_service.h"
#include "app/prefs/prefs_service.h"
#include "app/scenes/main_scene.h"
#include "app/scenes/panels_wrapper.h"
#include "app/state/app_user_settings_manager.h"
#include "engine/audio/audio_system.h"
#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/files/files.h"
#include "engine/render/bitmap.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/util/json_record.h"
#include "platform/native_player.h"
#include "platform/simulated_native_player.h"
#include "scene_test_fixture.h"

namespace {

using app::BackgroundImageLoadingService;
using app::SettingsPropertiesService;
using platform::RuntimePlatform;

// Runs the service against a simulated phone player and the real main scene, then reads back what
// arrived in the player, the engine's sound sources, the glow and the tunnel. A test stores its
// record first and calls StartMain second, because the service takes over the values when the main
// scene comes up. From then on setters change the scene and the record in memory, and
// SaveProperties moves that record into storage. The platform, the shared player and the
// follower's interval are global and outlast a scene, so they are put back around each test.
class SettingsPropertiesTest : public apptest::SceneTestFixture {
 protected:
  void SetUp() override {
    SceneTestFixture::SetUp();
    engine::AudioSystem::SetHeadless(true);
    Player().Reset();
    // The interval is static and would keep the number of an earlier test. From 0, a later 4 or 2
    // can only come from the service.
    app::PathFollowerState::phrasesBetweenInterval = 0;
  }
  void TearDown() override {
    platform::SetCurrentPlatform(RuntimePlatform::Other);
    SceneTestFixture::TearDown();
    // Comes after the base teardown, so anything the player is told while the scene goes down is
    // wiped too and the next test meets a fresh player.
    Player().Reset();
  }

  // The user record as the start scene leaves it, then the main scene on the given platform.
  SettingsPropertiesService& StartMain(RuntimePlatform platform = RuntimePlatform::Android) {
    // Has to come before the scenes: the service applies the settings when it is first enabled,
    // and the platform decides whether the volumes go to the phone player or to the engine's own
    // sources.
    platform::SetCurrentPlatform(platform);
    Load(
        [](engine::Scene& scene) {
          scene.AddRoot(engine::GameObject::Create("AppUserSettingsManager"))
              ->AddComponent<app::AppUserSettingsManager>();
        },
        "Start");
    // This load adds no settings manager, so the one made in the start scene has to live on
    // through the scene change for the service to find the record.
    Load(app::BuildMainScene, "Main");
    Frames(1);  // the frame in which the service is first enabled
    EXPECT_NE(SettingsPropertiesService::Instance, nullptr);
    return *SettingsPropertiesService::Instance;
  }

  // Pastes the text in unchecked, so it must be valid JSON itself: {"delay":7} is stored as
  // {"settings":{"delay":7}}. The whole stored record is replaced, including fields beside the
  // settings.
  static void StoreSettings(const std::string& settingsJson) {
    app::PrefsService::AppUserSettings.Set(R"({"settings":)" + settingsJson + "}");
  }
  // Reads storage anew on each call. With nothing stored, value() throws and the test fails
  // instead of comparing against defaults.
  static engine::Json StoredSettings() {
    return engine::Json::parse(app::PrefsService::AppUserSettings.Get().value())["settings"];
  }

  std::string PicturePath(const std::string& name) const { return folder + "/pictures/" + name; }
  // A real picture file of the given size.
  void WritePicture(const std::string& name, int width, int height) const {
    engine::CreateDirectories(folder + "/pictures");
    // One flat colour is enough, as the tests look only at the picture's size and at whether it
    // can be read.
    engine::Bitmap picture(width, height);
    for (auto& p : picture.pixels) p = 0xFF3050A0u;
    picture.WritePng(PicturePath(name));
  }

  // Finds the object while it is inactive too, which the checks for a hidden picture depend on. It
  // is looked up each time because every new scene brings another one.
  static engine::GameObject* Landscape() { return engine::SceneManager::Find("Canvas/Landscape"); }
  // Checks before each frame, so it stops in the very frame the condition comes true. Running into
  // the limit is no failure by itself; the caller has to check the result afterwards.
  static void FramesUntil(const std::function<bool()>& done, int limit = 120) {
    for (int i = 0; i < limit && !done(); ++i) Frames(1);
  }
  static platform::SimulatedNativePlayer& Player() { return platform::SimulatedNativePlayer::Shared(); }
};

TEST_F(SettingsPropertiesTest, FreshInstallReachesThePlayerWithTheDefaultsAndSavesNothing) {
  for (const RuntimePlatform platform : {RuntimePlatform::Android, RuntimePlatform::IPhonePlayer}) {
    SCOPED_TRACE(platform == RuntimePlatform::Android ? "android" : "ios");
    // The player is shared, so without this the iPhone pass could succeed on volumes left behind
    // by the Android pass.
    Player().Reset();
    app::PathFollowerState::phrasesBetweenInterval = 0;
    StartMain(platform);
    EXPECT_FLOAT_EQ(Player().MusicVolume(), 0.5f);
    EXPECT_FLOAT_EQ(Player().VoiceVolume(), 1.0f);
    // The default delay is 4: the player gets (4 + 2) * 1000 = 6000 milliseconds and reports them
    // as 6.0 seconds, while the follower below gets the plain 4.
    EXPECT_DOUBLE_EQ(Player().Walk().Distance(), 6.0) << "6000 milliseconds";
    EXPECT_EQ(app::PathFollowerState::phrasesBetweenInterval, 4);
    EXPECT_FALSE(app::PrefsService::AppUserSettings.IsAvailable()) << "applying the settings saves nothing";
    engine::Engine::Instance().Reset();
  }

  // Elsewhere the engine's own channels take the volumes.
  Player().Reset();
  auto& service = StartMain(RuntimePlatform::Other);
  auto* sounds = app::SoundsController::Instance;
  ASSERT_NE(sounds, nullptr);
  EXPECT_FLOAT_EQ(sounds->source->volume, 0.5f);
  EXPECT_FLOAT_EQ(sounds->voiceSource->volume, 1.0f);
  service.SetMusicVolume(0.2f);
  service.SetPhrasesVolume(0.7f);
  EXPECT_FLOAT_EQ(sounds->source->volume, 0.2f);
  EXPECT_FLOAT_EQ(sounds->voiceSource->volume, 0.7f);
  // The player was reset before this start, so a distance of 0 shows that no pause was sent to it.
  EXPECT_DOUBLE_EQ(Player().Walk().Distance(), 0) << "no phone player here";
}

TEST_F(SettingsPropertiesTest, PauseGivesTheFollowerWholeSecondsAndThePlayerTwoMoreInMilliseconds) {
  StoreSettings(R"({"delay":2.5,"isAndroidAudioFocusActive":false})");
  auto& service = StartMain();
  // One stored delay gives two numbers: 2.5 is cut to 2 whole seconds for the follower, while the
  // player keeps the fraction and gets 2.5 + 2 = 4.5.
  EXPECT_EQ(app::PathFollowerState::phrasesBetweenInterval, 2);
  EXPECT_DOUBLE_EQ(Player().Walk().Distance(), 4.5);
  EXPECT_FALSE(Player().FocusRequestActive()) << "the stored audio focus choice reaches the player";

  struct Case {
    float delay;
    int followerSeconds;
    double playerSeconds;
  };
  // 0.75 tells cutting from rounding, since rounding would give the follower 1. 4.1f is not
  // exactly 4.1, so the player can only match 6.1 in a double comparison if the float error is
  // gone by the time the pause has become 6100 milliseconds.
  for (const Case& c : {Case{0.75f, 0, 2.75}, Case{4.1f, 4, 6.1}, Case{10, 10, 12}}) {
    service.SetVoicesInterval(c.delay);
    EXPECT_EQ(app::PathFollowerState::phrasesBetweenInterval, c.followerSeconds) << c.delay;
    EXPECT_DOUBLE_EQ(Player().Walk().Distance(), c.playerSeconds) << c.delay;
  }
  service.SetIsAndroidAudioFocusActive(true);
  EXPECT_TRUE(Player().FocusRequestActive());
  service.SetMusicVolume(0.3f);
  EXPECT_FLOAT_EQ(Player().MusicVolume(), 0.3f);
  EXPECT_FLOAT_EQ(SettingsPropertiesService::properties().background, 0.3f);
  EXPECT_EQ(StoredSettings()["delay"], 2.5) << "setters change the record in memory only";

  // Writes the record as the setters left it: 10 from the last case of the loop and 0.3 from the
  // volume call, in place of the stored 2.5.
  SettingsPropertiesService::SaveProperties();
  EXPECT_FLOAT_EQ(StoredSettings()["delay"].get<float>(), 10);
  EXPECT_FLOAT_EQ(StoredSettings()["background"].get<float>(), 0.3f);

  // A sign-in replaces the record: readers see the server's values at once.
  app::AppUserSettingsManager::Instance->Login(R"({"id":"p1","settings":{"delay":7}})");
  // Shows that properties() looks up the current record on each call. Had the service held on to
  // the values from its start, the delay would still read 10.
  EXPECT_FLOAT_EQ(SettingsPropertiesService::properties().delay, 7);
}

TEST_F(SettingsPropertiesTest, AudioFocusReachesOnlyTheAndroidPlayer) {
  auto& service = StartMain(RuntimePlatform::IPhonePlayer);
  service.SetIsAndroidAudioFocusActive(false);
  EXPECT_FALSE(SettingsPropertiesService::properties().isAndroidAudioFocusActive);
  // True is what the reset player holds without being told anything, so the choice went into the
  // record and stopped there.
  EXPECT_TRUE(Player().FocusRequestActive());
}

TEST_F(SettingsPropertiesTest, GlowAndTunnelFollowTheSettingsAndShowOnlyWithAListening) {
  StoreSettings(R"({"isGraphicsSwitchedOff":true,"threshold":0.5,"iterations":3.9,"isEnergyTunnelOn":false})");
  auto& service = StartMain();
  auto* glow = service.glow();
  ASSERT_NE(glow, nullptr) << "the glow of the scene is found";
  // Two separate switches are checked here: the component follows the graphics setting, while its
  // object, checked further down, stays inactive until a listening. The glow shows only when both
  // are on.
  EXPECT_FALSE(glow->Enabled()) << "graphics switched off";
  EXPECT_FLOAT_EQ(glow->threshold, 0.5f);
  EXPECT_EQ(glow->blurIterations, 3) << "the fraction is dropped";
  EXPECT_FALSE(glow->gameObject()->ActiveSelf()) << "the glow waits for a listening";
  service.SetBloomIntensity(0.4f);
  service.SetBloomBlurSize(1.5f);
  service.SetBloomBlurIterations(1.2f);
  EXPECT_FLOAT_EQ(glow->intensity, 0.4f);
  EXPECT_FLOAT_EQ(glow->blurSize, 1.5f);
  EXPECT_EQ(glow->blurIterations, 1);
  // The record keeps the 1.2 it was given while the glow works with 1, so the fraction is cut only
  // on the way to the glow.
  EXPECT_FLOAT_EQ(SettingsPropertiesService::properties().iterations, 1.2f);

  auto* tunnel = service.EnergyTunnelParticles;
  ASSERT_NE(tunnel, nullptr);
  EXPECT_FALSE(tunnel->gameObject()->ActiveSelf());
  // No listening runs in this test, so the tunnel is activated by hand. The 30 frames then give it
  // time to emit particles if the stored choice were ignored.
  tunnel->gameObject()->SetActive(true);
  Frames(30);
  EXPECT_FALSE(tunnel->IsPlaying()) << "switched off: a shown tunnel stays dark";
  EXPECT_TRUE(tunnel->Particles().empty());
  ASSERT_NE(service.EnergyPath, nullptr);
  // ActiveInHierarchy also counts inactive parents, so it tells whether the path can really be
  // seen, whichever object above it was switched.
  EXPECT_FALSE(service.EnergyPath->ActiveInHierarchy()) << "the path's spiral goes with the tunnel's light";
  // The tunnel is already active at this point, so the setter has to start the particles itself
  // and cannot leave it to the next activation.
  service.SetOnOfEnergyTunnel(true);
  Frames(30);
  EXPECT_TRUE(tunnel->IsPlaying());
  EXPECT_FALSE(tunnel->Particles().empty());
  EXPECT_TRUE(service.EnergyPath->ActiveInHierarchy());
  service.SetOnOfEnergyTunnel(false);
  // No frame has run since the call, so switching off must stop the particles and hide the path
  // within the setter.
  EXPECT_FALSE(tunnel->IsPlaying());
  EXPECT_FALSE(service.EnergyPath->ActiveInHierarchy());
  EXPECT_FALSE(SettingsPropertiesService::properties().isEnergyTunnelOn);
}

TEST_F(SettingsPropertiesTest, StoredPictureShowsWhenItsFileIsThereAndOtherwiseTheSky) {
  struct Case {
    const char* what;
    std::string url;
    const char* file;  // written into the pictures folder, or none
    bool shown;
  };
  const Case cases[] = {
      {"present", "https://cdn.example/pictures/forest.jpg", "forest.jpg", true},
      {"deleted", "https://cdn.example/pictures/lake.jpg", nullptr, false},
      {"not a picture", "https://cdn.example/pictures/broken.jpg", "broken.jpg", false},
      {"climbing out", "https://cdn.example/pictures/..", nullptr, false},
      {"no selection", "", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // This file exists under a picture's name but cannot be decoded, which separates a failed read
    // from a missing file.
    if (c.file && std::string(c.file) == "broken.jpg") {
      engine::WriteFileAtomic(PicturePath(c.file), "not a picture");
    } else if (c.file) {
      WritePicture(c.file, 4, 2);
    }
    StoreSettings(engine::Json{{"selectedPictureUrl", c.url}}.dump());
    StartMain();
    // A case that shows nothing runs through all 120 frames, so a picture that turns up late would
    // still be caught by the check below.
    FramesUntil([] { return Landscape()->ActiveSelf(); });
    EXPECT_EQ(Landscape()->ActiveSelf(), c.shown);
    EXPECT_EQ(SettingsPropertiesService::properties().selectedPictureUrl, c.url) << "the selection is kept";
    if (c.shown) {
      auto* image = Landscape()->GetComponent<engine::Image>();
      EXPECT_EQ(image->source, PicturePath(c.file));
      // Works because the wait ended in the first frame the object was active, with the fade still
      // under way. A fixed wait of a second would find it finished.
      EXPECT_LT(Landscape()->GetComponent<engine::CanvasGroup>()->alpha, 1) << "fades in";
      Seconds(1);
      EXPECT_FLOAT_EQ(Landscape()->GetComponent<engine::CanvasGroup>()->alpha, 1);
      // A 2:1 picture covers the upright screen: as high as the canvas, cropped at the sides.
      const engine::Rect canvas = engine::Layout::CanvasRectOf(*Landscape()->Parent());
      const engine::Rect shownRect = engine::Layout::CanvasRectOf(*Landscape());
      EXPECT_NEAR(shownRect.height, canvas.height, 0.01);
      // The file is 4 by 2, so its width is twice its height. On a canvas 100 wide and 200 high it
      // becomes 400 by 200, leaving 300 of the width outside.
      EXPECT_NEAR(shownRect.width, 2 * canvas.height, 0.01);
    }
    // Takes the scenes down between cases; otherwise the picture shown for "present" could still
    // be active when "deleted" is checked.
    engine::Engine::Instance().Reset();
    Restart();
  }
}

TEST_F(SettingsPropertiesTest, FileNamesComeFromTheLastPartOfTheAddressAndNeverLeaveTheFolder) {
  EXPECT_EQ(BackgroundImageLoadingService::GetPicturesPathDestination("pictures"), folder + "/pictures");
  EXPECT_EQ(
      BackgroundImageLoadingService::GetPathDestinationByUrl("https://cdn.example/img/sea-preview.jpg", "pictures"),
      folder + "/pictures/sea-preview.jpg");
  const std::pair<const char*, const char*> plain[] = {
      {"https://cdn.example/pictures/forest.zip", "forest.zip"},
      {"forest.jpg", "forest.jpg"},
      {"https://cdn.example/a/..jpg", "..jpg"},
      {"https://cdn.example/a/night sky%20.jpg", "night sky%20.jpg"},
  };
  // The last part is taken as it stands: %20 is not decoded, spaces stay, and "..jpg" passes
  // because two leading dots alone do not make it the parent folder.
  for (const auto& [url, name] : plain) EXPECT_EQ(BackgroundImageLoadingService::GetFileNameByUrl(url), name) << url;
  // Refused are names that mean a folder itself or its parent, an empty last part as after a
  // closing slash, a backslash, which separates folders on some systems, and a line break.
  for (const char* hostile : {"https://cdn.example/..", "https://cdn.example/pictures/", "https://cdn.example/.", "..",
                              "", "https://cdn.example/..\\..\\prefs.db", "https://cdn.example/a\nb"}) {
    EXPECT_THROW(BackgroundImageLoadingService::GetFileNameByUrl(hostile), engine::Error) << hostile;
    // The path builder has to pass the refusal on. If it caught the error and returned some path,
    // a caller could read or write outside the pictures folder.
    EXPECT_THROW(BackgroundImageLoadingService::GetPathDestinationByUrl(hostile, "pictures"), engine::Error) << hostile;
  }
}

TEST_F(SettingsPropertiesTest, LocalLoaderWaitsThenHandsOnThePictureEvenWithUnusualNames) {
  Load([](engine::Scene& scene) { scene.AddRoot(engine::GameObject::Create("Host")); });
  // A routine needs a component to run on, and a bare one is enough here because the loader's
  // functions are static.
  auto* host = engine::SceneManager::Find("Host")->AddComponent<engine::Component>();
  const std::string url = "https://cdn.example/pictures/night #1 100%";
  // The loader appends the extension to the last part of the address, which has none of its own.
  // The # and the % must reach the file name as plain characters, not as a fragment or an escape.
  WritePicture("night #1 100%-preview.jpg", 6, 3);

  // Stays empty until the callback runs, so "not called yet" can be told from a picture that came
  // without content.
  std::optional<app::Sprite> picture;
  std::string gotUrl, gotExtension;
  host->StartRoutine(BackgroundImageLoadingService::LoadLocalBgImage(
      url, "-preview.jpg",
      [&](const app::Sprite& sprite, const std::string& u, const std::string& e) {
        picture = sprite;
        gotUrl = u;
        gotExtension = e;
      },
      0.5));
  Seconds(0.4);
  EXPECT_FALSE(picture) << "not before the wait";
  // Waits for the callback instead of a fixed time, since reading the file may take some frames
  // beyond the half second.
  FramesUntil([&] { return picture.has_value(); });
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->source, PicturePath("night #1 100%-preview.jpg"));
  EXPECT_EQ(picture->width, 6);
  EXPECT_EQ(picture->height, 3);
  EXPECT_EQ(gotUrl, url);
  EXPECT_EQ(gotExtension, "-preview.jpg");

  // A missing file and a refused name call nothing.
  int calls = 0;
  host->StartRoutine(BackgroundImageLoadingService::LoadLocalImage(
      "missing.jpg", [&](const app::Sprite&) { ++calls; }, "pictures"));
  // GetFileNameByUrl throws for this address, yet the routine has to end quietly. The frames that
  // follow give a wrong callback the time to show itself in the count.
  host->StartRoutine(BackgroundImageLoadingService::LoadLocalImage(
      "https://x/..", [&](const app::Sprite&) { ++calls; }, "pictures"));
  Frames(30);
  EXPECT_EQ(calls, 0);
}

TEST_F(SettingsPropertiesTest, GenderChoiceIsStoredSavedAnnouncedAndClosesThePanel) {
  struct Case {
    const char* button;
    const char* gender;
  };
  for (const Case& c : {Case{"MaleButton", "male"}, Case{"FemaleButton", "female"}}) {
    SCOPED_TRACE(c.gender);
    StartMain();
    auto* panels = app::PanelsWrapper::Instance;
    ASSERT_NE(panels, nullptr);
    panels->ShowGenderPanel();
    Seconds(1);
    auto* panel = panels->gameObject()->FindChild("GenderPanel");
    ASSERT_NE(panel, nullptr);
    std::vector<engine::Button*> choices;
    panel->Find("Card/Content")->GetComponentsInChildren(choices, true);
    EXPECT_EQ(choices.size(), 2u) << "only male and female; neutral comes from the questionnaire";
    std::vector<std::string> announced;
    // The event is static and outlives any panel. The handler writes into this pass's own list, so
    // it is meant for this pass only.
    auto subscription = app::GenderPanel::OnGenderChanged.Subscribe([&](std::string g) { announced.push_back(g); });

    auto* button = panel->Find(std::string("Card/Content/") + c.button)->GetComponent<engine::Button>();
    ASSERT_TRUE(button->Click());
    // Checked right after the click with no frame between, so the choice must be written inside
    // the click handler and not when the panel closes.
    EXPECT_EQ(StoredSettings()["gender"], c.gender) << "saved at once";
    EXPECT_EQ(app::AppUserSettingsManager::GetGender(), c.gender);
    EXPECT_EQ(announced, std::vector<std::string>{c.gender});
    // The panel is still there, as no frame has passed since the first click. The return value is
    // left unchecked: the tap may be refused or accepted, as long as nothing is announced again.
    button->Click();
    EXPECT_EQ(announced.size(), 1u) << "a second tap while closing changes nothing";
    Seconds(1);
    EXPECT_EQ(panels->gameObject()->FindChild("GenderPanel"), nullptr) << "closed";
    engine::Engine::Instance().Reset();
    Restart();
  }
}

TEST_F(SettingsPropertiesTest, GenderImageShowsTheFigureOfTheGender) {
  struct Case {
    std::optional<std::string> gender;
    bool isFavorite;
    const char* shown;
  };
  const Case cases[] = {
      {"male", false, "manMed"},       {"male", true, "manHeart"},        {"female", false, "womanMed"},
      {"neutral", true, "womanHeart"}, {std::nullopt, false, "womanMed"},
  };
  // Only "male" gives the man; "female", "neutral" and no gender at all give the woman. The
  // favourite flag then picks the Heart variant over the Med one, so neutral with true shows
  // womanHeart.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gender.value_or("none") + (c.isFavorite ? " favourite" : ""));
    if (c.gender) StoreSettings(engine::Json{{"gender", *c.gender}}.dump());
    Load([&c](engine::Scene& scene) {
      // Added before the figure, which needs the manager's record to choose its variant. No frame
      // runs after the load, so the choice has to be made by the time loading ends.
      scene.AddRoot(engine::GameObject::Create("AppUserSettingsManager"))->AddComponent<app::AppUserSettingsManager>();
      auto* canvas = scene.AddRoot(engine::GameObject::Create("Canvas"));
      canvas->rect = engine::RectTransform::Stretch();
      canvas->AddComponent<engine::Canvas>();
      app::GenderImage::Build(canvas, "Figure", engine::RectTransform::Centered({120, 120}), 120, c.isFavorite);
    });
    auto* figure = engine::SceneManager::Find("Canvas/Figure");
    std::vector<std::string> active;
    for (const auto& variant : figure->Children()) {
      if (variant->ActiveSelf()) active.push_back(variant->Name());
    }
    // Comparing the whole list also catches a second variant left active, or none at all.
    EXPECT_EQ(active, std::vector<std::string>{c.shown});
    engine::Engine::Instance().Reset();
    // The case without a gender stores nothing itself. With the record of the "neutral" case still
    // there it would show a woman as well, and the missing value would go untested.
    app::PrefsService::AppUserSettings.Erase();
    Restart();
  }
}

}  // namespace
