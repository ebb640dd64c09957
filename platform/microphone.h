#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio_samples.h"

namespace platform {

// The phone's microphone: one capture at a time, from a named input device,
// behind the runtime permission that Android asks for.
class Microphone {
 public:
  static constexpr const char* Permission = "android.permission.RECORD_AUDIO";

  static bool IsPermitted();
  static void RequestPermission();

  // The input devices' names, in the system's order.
  static std::vector<std::string> devices();
  // Starts a take of at most lengthSeconds (the empty device: the default
  // input); throws engine::Error when no input can be opened.
  static void Start(const std::string& device, int lengthSeconds, int frequency);
  // Whether the device is taking: false once the take is full.
  static bool IsRecording(const std::string& device);
  static void End(const std::string& device);
  // The last take, whole once it has ended.
  static engine::AudioSamples Take();
};

}  // namespace platform
