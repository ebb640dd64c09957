/*
 * Plain values with usable defaults, so a newly made record starts from these numbers; the list at
 * the end names the members that go to and from JSON.
 */
#pragma once

#include <string>

#include "engine/util/json_fields.h"

namespace app {

// The listening settings, stored inside the user record.
struct SettingsProperties {
  bool isGraphicsSwitchedOff = false;
  int id = 0;
  float background = 0.5f;
  float voice = 1.0f;
  float delay = 4.0f;
  std::string gender;
  std::string selectedPictureUrl;
  float threshold = 0.757f;
  float intensity = 0.91f;
  float size = 0.99f;
  float iterations = 2.0f;
  bool isEnergyTunnelOn = true;
  bool isAndroidAudioFocusActive = true;
  bool isStopListeningActive = true;
  bool isPlatFavoritesOnly = true;
  // A member added above is left out of the JSON until it is named here too.
  JSON_FIELDS(isGraphicsSwitchedOff, id, background, voice, delay, gender, selectedPictureUrl, threshold, intensity,
              size, iterations, isEnergyTunnelOn, isAndroidAudioFocusActive, isStopListeningActive, isPlatFavoritesOnly)
};

}  // namespace app
