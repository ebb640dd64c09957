#pragma once

#include <optional>
#include <string>

#include "app/pages/background_holder.h"
#include "app/pages/sprite.h"
#include "app/state/settings_properties.h"
#include "app/ui/fader.h"
#include "engine/core/component.h"
#include "engine/core/single_instance.h"
#include "engine/world/glow_settings.h"
#include "engine/world/particle_system.h"

namespace app {

// Applies the listening settings of the current user record to the scene: the
// volumes and the pause of the phone's player and of the engine's channels,
// the glow, the energy tunnel and the background picture. The setters change
// the record in memory; the settings page saves once when it closes.
class SettingsPropertiesService : public engine::Component,
                                  public engine::SingleInstance<SettingsPropertiesService>,
                                  public BackgroundHolder {
 public:
  // Milliseconds the player adds to the pause for the phrase itself.
  static constexpr int PhraseDistanceMargin = 2000;

  // The background picture holder behind the screens, fading.
  Fader* BackgroundPanel = nullptr;
  // The built-in picture; none shows the drawn sky under the holder.
  std::optional<Sprite> DefaultBackgroundImage;
  engine::ParticleSystem* EnergyTunnelParticles = nullptr;
  // The tunnel's turning decoration, shown with it.
  engine::GameObject* EnergyPath = nullptr;

  // The settings of the current user record, read afresh on every call, so a
  // sign-in or sign-out that replaces the record is seen at once.
  static SettingsProperties& properties();
  static void SaveProperties();
  // Stores the gender and saves at once.
  static void SetGender(const std::string& gender);

  void SetMusicVolume(float value);
  void SetPhrasesVolume(float value);
  void SetVoicesInterval(float value);
  void SetOnOfEnergyTunnel(bool active);
  void SetIsAndroidAudioFocusActive(bool active);
  void SetIsStopListeningActive(bool active);
  void SetBloomThreshold(float value);
  void SetBloomIntensity(float value);
  void SetBloomBlurSize(float value);
  void SetBloomBlurIterations(float value);

  void InitBloom();
  void InitBackgroundImage();
  void LoadBackgroundImage(const Sprite& sprite, const std::string& url, const std::string& extension);
  engine::GlowSettings* glow() const { return glowSettings; }

  const std::optional<Sprite>& DefaultPicture() const override { return DefaultBackgroundImage; }
  void ShowPicture(const Sprite& picture) override { LoadBackgroundImage(picture, "", ""); }
  void ShowDefaultPicture() override;

 protected:
  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  // It lays out again what moved; with nothing moved it changes nothing.
  bool AtRest() const override { return true; }
  void OnDestroy() override;

 private:
  void ApplyMusicVolume(float value);
  void ApplyPhrasesVolume(float value);
  void ApplyVoicesInterval(float value);
  void ApplyEnergyTunnel(bool active);
  void ApplyAudioFocus(bool active);
  void ApplyBloom();
  void ShowDefaultBackground();
  // Keeps the picture covering the whole screen, cropped rather than stretched.
  void CoverScreen();

  engine::GlowSettings* glowSettings = nullptr;
  std::optional<Sprite> shown;
};

}  // namespace app
