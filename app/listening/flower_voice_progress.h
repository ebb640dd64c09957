#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/image.h"

namespace app {

// What a talk tells the ring when it is prepared.
struct FlowerModulePayload {
  // The number of passages.
  int Count = 0;
  // The channel that plays them.
  engine::AudioSource* Source = nullptr;
};

// The progress ring of a talk: filled one step further as each passage starts.
class FlowerVoiceProgress : public engine::Component {
 public:
  // The ring, drawn filled clockwise from the top to Progress.
  engine::Image* HollowImage = nullptr;
  // The fill per passage: the sample's longest talk has ten, so its last passage fills the ring.
  float dS = 1.0f / 9;
  FlowerModulePayload payload;

  // The fill fraction, 0 to 1; a larger value is drawn full.
  float Progress() const;
  void SetProgress(float progress);

  // Passage index (from 0) has started; its length does not change the drawing.
  void PlayOneShot(int index, float duration);
  // The talk is prepared; nothing drawn changes.
  void Init(const FlowerModulePayload& flowerModulePayload);

  // A ring filling rect (a dim track under the fill), with a turning flower inside when asked.
  static FlowerVoiceProgress* Create(engine::GameObject* parent, engine::RectTransform rect, bool withFlower = true);
};

}  // namespace app
