#include "speech_synth.h"

#include <espeak-ng/speak_lib.h>

#include <mutex>
#include <stdexcept>

namespace server {

namespace {

std::mutex engineMutex;
int engineSampleRate = 0;

int Collect(short* wave, int count, espeak_EVENT* events) {
  if (wave != nullptr && count > 0) {
    auto* samples = static_cast<std::vector<short>*>(events->user_data);
    samples->insert(samples->end(), wave, wave + count);
  }
  return 0;
}

void StartEngine() {
  if (engineSampleRate > 0) {
    return;
  }
  // Without DONT_EXIT the library ends the process when its data is missing.
  const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
  if (rate <= 0) {
    throw std::runtime_error("espeak-ng could not start (is espeak-ng-data installed?)");
  }
  espeak_SetSynthCallback(Collect);
  engineSampleRate = rate;
}

}  // namespace

Pcm SpeechSynth::Speak(const SpeakingVoice& voice, const std::string& text) {
  std::lock_guard lock(engineMutex);
  StartEngine();
  if (espeak_SetVoiceByName(voice.espeakVoice.c_str()) != EE_OK) {
    throw std::runtime_error("espeak-ng has no voice '" + voice.espeakVoice + "'");
  }
  espeak_SetParameter(espeakRATE, voice.wordsPerMinute, 0);
  espeak_SetParameter(espeakPITCH, voice.pitch, 0);
  Pcm pcm;
  pcm.sampleRate = engineSampleRate;
  // The closing pause is what the espeak-ng program adds, so a phrase ends as in the packs.
  const auto result = espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                   espeakCHARS_UTF8 | espeakENDPAUSE, nullptr, &pcm.samples);
  if (result != EE_OK) {
    throw std::runtime_error("espeak-ng failed to speak a phrase (" + std::to_string(result) + ")");
  }
  return pcm;
}

}  // namespace server
