#pragma once

#include <vector>

#include "app/state/settings_properties.h"
#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace app {

class SettingsPropertiesService;

// The settings page: volumes, the pause and the repeat count, the glow and the
// switches of the listening. Each control applies its value at once; the
// record is saved once, when the page closes.
class Settings : public FaderPanel {
 public:
  // Opacity of the glow sliders while all effects are off.
  static constexpr float DisabledAlpha = 0.2f;
  static constexpr float MinPause = 1;
  static constexpr float MaxPause = 15;
  static constexpr float MinRepeat = 1;
  static constexpr float MaxRepeat = 10;

  engine::Slider* bSlider = nullptr;
  engine::Slider* vSlider = nullptr;
  engine::Slider* aSlider = nullptr;
  engine::Slider* repeatPhraseSlider = nullptr;
  engine::Text* repeatPhraseTimesText = nullptr;
  engine::Slider* thresholdSlider = nullptr;
  engine::Slider* intensitySlider = nullptr;
  engine::Slider* sizeSlider = nullptr;
  engine::Slider* iterationsSlider = nullptr;
  // Two-position sliders: 1 is on, 0 is off.
  engine::Slider* disableAllEffectsToggler = nullptr;
  engine::Slider* energyTunnelToggler = nullptr;
  engine::Slider* soundFocusToggler = nullptr;
  engine::Slider* stopListeningToggler = nullptr;
  engine::Button* changeMelodyButton = nullptr;
  engine::Button* changeImageButton = nullptr;
  engine::Button* changeGanderButton = nullptr;
  engine::Text* DeviceId = nullptr;
  // The seconds of the pause beside its slider.
  engine::Text* pauseText = nullptr;
  engine::ObjectTemplate MusicPanelTemplate;
  engine::ObjectTemplate BackgroundImagePanelTemplate;
  // The settings being edited: those of the current user record.
  SettingsProperties* properties = nullptr;

  static engine::ObjectTemplate Template();

 protected:
  void Start() override;
  void OnPanelClose() override;

 private:
  void LoadValues();
  void ApplyValues();
  void WireControls();
  void ShowDeviceId();
  void SetRepeatCount(float value);
  void SetGraphicsSwitchedOff(bool off);
  void OpenFromTemplate(const engine::ObjectTemplate& panelTemplate) const;
  std::vector<engine::Slider*> GlowSliders() const;
  static SettingsPropertiesService* Service();

  bool loaded = false;
};

}  // namespace app
