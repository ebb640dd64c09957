/*
 * Forwards the microphone calls to one shared AudioCapture, so a take begun by Start is the one
 * that IsRecording, End and Take see. Start does not ask for the permission itself.
 */
#include "platform/microphone.h"

#include "engine/audio/audio_capture.h"
#include "platform/permissions.h"

namespace platform {
namespace {

engine::AudioCapture& Capture() {
  static engine::AudioCapture capture;
  return capture;
}

}  // namespace

bool Microphone::IsPermitted() { return Permissions::HasUserAuthorizedPermission(Permission); }

void Microphone::RequestPermission() { Permissions::RequestUserPermission(Permission); }

std::vector<std::string> Microphone::devices() { return engine::AudioCapture::Devices(); }

void Microphone::Start(const std::string& device, int lengthSeconds, int frequency) {
  // The capture takes the frequency before the length, the reverse of this method's order.
  Capture().Start(device, frequency, lengthSeconds);
}

bool Microphone::IsRecording(const std::string& device) {
  return Capture().IsRecording() && Capture().device() == device;
}

void Microphone::End(const std::string& device) {
  // Naming another device leaves the current take running.
  if (Capture().device() == device) Capture().Stop();
}

engine::AudioSamples Microphone::Take() { return Capture().Samples(); }

}  // namespace platform
