#pragma once

#include <functional>
#include <vector>

#include "app/content/content_records.h"
#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"

namespace app {

class VoiceBlock;

// The choice of a voice: one card per voice offered.
class VoiceSelector : public FaderPanel {
 public:
  // The id and face of the user's own recorded voice.
  static constexpr const char* MyOwnVoiceId = "myOwn";

  engine::GameObject* Parent = nullptr;
  engine::ObjectTemplate VoiceTemplate;
  std::function<void(const Voice&)> OnVoiceSelected;

  // Replaces the cards by one per voice of the category, in its order.
  void BuildCategoryVoicesList(const Category& category);
  // Adds one card per voice, after the cards already there.
  void BuildVoicesList(const std::vector<Voice>& voices);
  void AddMyOwnVoiceButton();
  VoiceBlock* InstantiateVoice(const Voice& voice);
  void ClearVoicePanel();
  // The cards now listed, in order.
  std::vector<VoiceBlock*> Cards() const;

  static engine::ObjectTemplate Template();

 private:
  void HandleVoiceClick(const Voice& voice);
  void LayOutCards();
  void FitCardToVoices(float listHeight);
};

}  // namespace app
