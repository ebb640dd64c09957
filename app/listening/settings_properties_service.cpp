/*
 * Carries the listening settings from the user record into the running scene and keeps the
 * background picture fitted to it. Start applies the stored values once; later a setter writes its
 * value to the record and then passes it to the live target, without saving. Targets may be
 * absent, and then the value just stays in the record until something applies it. Background
 * pictures go through LoadBackgroundImage or ShowDefaultPicture, which remember the sprite in
 * shown, and CoverScreen sizes the holder from that sprite.
 */
#include "app/listening/settings_properties_service.h"

#include <exception>

#include "app/audio/path_follower_state.h"
#include "app/audio/sounds_controller.h"
#include "app/pages/background_image_loading_service.h"
#include "app/state/app_user_settings_manager.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/files/files.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "platform/native_player.h"

namespace app {
namespace {

// Walks the loaded scenes in order and takes the first glow found, so a second one is left alone.
// The result may be null, which the bloom methods test for.
engine::GlowSettings* FindGlow() {
  for (engine::Scene* scene : engine::SceneManager::LoadedScenes()) {
    for (const auto& root : scene->Roots()) {
      if (auto* glow = root->GetComponentInChildren<engine::GlowSettings>(true)) return glow;
    }
  }
  return nullptr;
}

}  // namespace

// Returns a reference into the record itself, so a setter's write lands there directly. Fetch it
// again for each use instead of storing it, because the record can be replaced.
SettingsProperties& SettingsPropertiesService::properties() {
  if (AppUserSettingsManager::Instance) return AppUserSettingsManager::Instance->data.settings;
  // A scene without the user record (a screen on its own) keeps its values here for the run.
  static SettingsProperties detached;
  return detached;
}

// Without a user record nothing is written, and values held in the detached settings end with the
// process.
void SettingsPropertiesService::SaveProperties() {
  if (AppUserSettingsManager::Instance) AppUserSettingsManager::Instance->SaveUserData(true);
}

void SettingsPropertiesService::SetGender(const std::string& gender) {
  properties().gender = gender;
  SaveProperties();
}

void SettingsPropertiesService::Awake() {
  ClaimInstance(false);
  // Only the object that Instance points to after the claim becomes the holder, so a second
  // service does not take over the background.
  if (Instance == this) BackgroundHolder::Current = this;
}

void SettingsPropertiesService::OnDestroy() {
  // The check keeps a service that is not the current holder from clearing another one's
  // registration, while the current holder never leaves a dangling pointer behind.
  if (BackgroundHolder::Current == this) BackgroundHolder::Current = nullptr;
  ReleaseInstance();
}

// Applies everything once when the scene starts; nothing is saved here.
void SettingsPropertiesService::Start() {
  const SettingsProperties& settings = properties();
  // InitBloom has to come first: it finds the glow that ApplyBloom writes to, and ApplyBloom
  // returns at once when there is none.
  InitBloom();
  ApplyBloom();
  InitBackgroundImage();
  ApplyMusicVolume(settings.background);
  ApplyPhrasesVolume(settings.voice);
  ApplyVoicesInterval(settings.delay);
  ApplyEnergyTunnel(settings.isEnergyTunnelOn);
  ApplyAudioFocus(settings.isAndroidAudioFocusActive);
}

void SettingsPropertiesService::SetMusicVolume(float value) {
  properties().background = value;
  ApplyMusicVolume(value);
}

void SettingsPropertiesService::SetPhrasesVolume(float value) {
  properties().voice = value;
  ApplyPhrasesVolume(value);
}

void SettingsPropertiesService::SetVoicesInterval(float value) {
  properties().delay = value;
  ApplyVoicesInterval(value);
}

void SettingsPropertiesService::SetOnOfEnergyTunnel(bool active) {
  properties().isEnergyTunnelOn = active;
  ApplyEnergyTunnel(active);
}

void SettingsPropertiesService::SetIsAndroidAudioFocusActive(bool active) {
  properties().isAndroidAudioFocusActive = active;
  ApplyAudioFocus(active);
}

// Only recorded: no object in the scene is told about this setting here.
void SettingsPropertiesService::SetIsStopListeningActive(bool active) { properties().isStopListeningActive = active; }

void SettingsPropertiesService::SetBloomThreshold(float value) {
  properties().threshold = value;
  if (glowSettings) glowSettings->threshold = value;
}

void SettingsPropertiesService::SetBloomIntensity(float value) {
  properties().intensity = value;
  if (glowSettings) glowSettings->intensity = value;
}

void SettingsPropertiesService::SetBloomBlurSize(float value) {
  properties().size = value;
  if (glowSettings) glowSettings->blurSize = value;
}

void SettingsPropertiesService::SetBloomBlurIterations(float value) {
  properties().iterations = value;
  // The record keeps the slider's fraction while the glow gets whole passes, so 3.9 is stored as
  // 3.9 and applied as 3. ApplyBloom cuts it the same way.
  if (glowSettings) glowSettings->blurIterations = static_cast<int>(value);
}

// Searches again on every call, so calling it after a scene change picks up the new glow. The
// stored flag means "off", hence the negation.
void SettingsPropertiesService::InitBloom() {
  glowSettings = FindGlow();
  if (glowSettings) glowSettings->SetEnabled(!properties().isGraphicsSwitchedOff);
}

void SettingsPropertiesService::ApplyBloom() {
  if (!glowSettings) return;
  const SettingsProperties& settings = properties();
  glowSettings->threshold = settings.threshold;
  glowSettings->intensity = settings.intensity;
  glowSettings->blurSize = settings.size;
  glowSettings->blurIterations = static_cast<int>(settings.iterations);
}

void SettingsPropertiesService::ApplyMusicVolume(float value) {
  auto* sounds = SoundsController::Instance;
  if (!sounds) return;
  sounds->SetMusicVolume(value);
  // The controller's volume and the engine source's volume are separate, so both are set; with no
  // source only the controller learns the value.
  if (sounds->source) sounds->source->volume = value;
}

void SettingsPropertiesService::ApplyPhrasesVolume(float value) {
  auto* sounds = SoundsController::Instance;
  if (!sounds) return;
  sounds->SetVoiceVolume(value);
  if (sounds->voiceSource) sounds->voiceSource->volume = value;
}

// The follower rests whole seconds; the player is given the pause plus the
// phrase margin in milliseconds, the fraction of the product dropped.
void SettingsPropertiesService::ApplyVoicesInterval(float value) {
  // For a value of 2.5 the follower rests 2 seconds and the player gets 2500 + 2000 = 4500
  // milliseconds.
  PathFollowerState::SetPhrasesBetweenInterval(static_cast<int>(value));
  if (auto* sounds = SoundsController::Instance) {
    sounds->SetVoiceTimeDistance(static_cast<int>(value * 1000.0f) + PhraseDistanceMargin);
  }
}

// The tunnel shows only during a listening: a hidden one just learns whether
// to start when it first appears.
void SettingsPropertiesService::ApplyEnergyTunnel(bool active) {
  // The decoration is switched before the particle check, so it follows the setting even in a
  // scene without particles.
  if (EnergyPath) EnergyPath->SetActive(active);
  if (!EnergyTunnelParticles) return;
  EnergyTunnelParticles->playOnAwake = active;
  if (!EnergyTunnelParticles->gameObject()->ActiveInHierarchy()) return;
  if (active) {
    EnergyTunnelParticles->Play();
  } else {
    EnergyTunnelParticles->Stop();
  }
}

void SettingsPropertiesService::ApplyAudioFocus(bool active) {
  if (platform::CurrentPlatform() != platform::RuntimePlatform::Android) return;
  // With a controller in the scene the change goes through it; otherwise the native player is told
  // directly, so the setting still reaches the phone.
  if (auto* sounds = SoundsController::Instance) {
    sounds->ChangeIsFocusRequestActive(active);
  } else {
    platform::Android().ChangeIsFocusRequestActive(active);
  }
}

// Restores the chosen picture from local storage only. An empty address, a path that cannot be
// worked out or a file that is not there all end in the default background, and the stored address
// stays as it was.
void SettingsPropertiesService::InitBackgroundImage() {
  const std::string url = properties().selectedPictureUrl;
  if (url.empty()) {
    ShowDefaultBackground();
    return;
  }
  std::string path;
  try {
    path = BackgroundImageLoadingService::GetPathDestinationByUrl(url, BackgroundImageLoadingService::PicturesFolder);
  } catch (const std::exception& e) {
    engine::Log::Error(e.what());
    ShowDefaultBackground();
    return;
  }
  if (!engine::FileExists(path)) {
    ShowDefaultBackground();
    return;
  }
  // The callback holds a plain this pointer, so it must not run once the service is gone.
  StartRoutine(BackgroundImageLoadingService::LoadLocalBgImage(
      url, "",
      [this](const Sprite& sprite, const std::string& pictureUrl, const std::string& extension) {
        LoadBackgroundImage(sprite, pictureUrl, extension);
      },
      0));
}

// Both checks come before any change, so without a panel or an image component the previous
// picture and shown stay as they were.
void SettingsPropertiesService::LoadBackgroundImage(const Sprite& sprite, const std::string& /*url*/,
                                                    const std::string& /*extension*/) {
  if (!BackgroundPanel) return;
  auto* image = BackgroundPanel->GetComponent<engine::Image>();
  if (!image) return;
  image->source = sprite.source;
  // Must be set before CoverScreen, which takes the aspect ratio from it.
  shown = sprite;
  CoverScreen();
  // Hidden first, so that a holder already on screen fades the new picture in too.
  BackgroundPanel->HideForce();
  BackgroundPanel->FadeIn();
}

void SettingsPropertiesService::ShowDefaultBackground() {
  if (DefaultBackgroundImage) {
    LoadBackgroundImage(*DefaultBackgroundImage, "", "");
    return;
  }
  // With no picture remembered, CoverScreen stops resizing the holder on later frames.
  shown.reset();
  if (!BackgroundPanel) return;
  if (auto* image = BackgroundPanel->GetComponent<engine::Image>()) image->source.clear();
  BackgroundPanel->HideForce();
}

// Differs from ShowDefaultBackground in using ShowForce where the other hides and fades in. With
// no built-in picture it hands over to that method, which empties and hides the panel.
void SettingsPropertiesService::ShowDefaultPicture() {
  if (!DefaultBackgroundImage) {
    ShowDefaultBackground();
    return;
  }
  if (!BackgroundPanel) return;
  auto* image = BackgroundPanel->GetComponent<engine::Image>();
  if (!image) return;
  image->source = DefaultBackgroundImage->source;
  shown = DefaultBackgroundImage;
  CoverScreen();
  BackgroundPanel->ShowForce();
}

// Repeated each frame because the canvas can change size long after the picture was set.
void SettingsPropertiesService::LateUpdate() { CoverScreen(); }

void SettingsPropertiesService::CoverScreen() {
  if (!shown || !BackgroundPanel) return;
  engine::GameObject* holder = BackgroundPanel->gameObject();
  if (!holder->Parent()) return;
  // Measured on the parent, since the holder's own rectangle is what gets changed below.
  const engine::Rect area = engine::Layout::CanvasRectOf(*holder->Parent());
  // A canvas that has no size yet would shrink the holder to nothing, so the old rectangle is kept
  // until a later frame.
  if (area.width <= 0 || area.height <= 0) return;
  const float aspect = shown->Aspect();
  // Fits the width first and switches to the height if that leaves a gap. For a 400 by 800 area
  // and an aspect of 1.5, the width gives about 400 by 267, which is too low, so the holder
  // becomes 1200 by 800 and 400 is cut off on each side.
  engine::Vec2 size{area.width, area.width / aspect};
  if (size.y < area.height) size = {area.height * aspect, area.height};
  holder->rect = engine::RectTransform::Centered(size);
}

}  // namespace app
