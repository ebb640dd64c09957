/*
 * Draws progress as a ring: a dim full track and a radially filled ring of the same size, whose
 * fill amount is where the progress is kept. Create builds both and, when asked, a flower inside;
 * PlayOneShot turns a passage index into a fill through SetProgress.
 */
#include "app/listening/flower_voice_progress.h"

#include <algorithm>

#include "app/listening/flower_tree_button.h"
#include "app/ui/theme.h"

namespace app {
namespace {

engine::Image* AddRing(engine::GameObject* parent, const char* name, float diameter, float width, engine::Color color) {
  auto* object = parent->AddChild(name);
  object->rect = engine::RectTransform::Stretch();
  auto* image = object->AddComponent<engine::Image>();
  image->color = color;
  // Half the diameter as corner radius rounds a square rect into a circle.
  image->cornerRadius = diameter / 2;
  image->outlineWidth = width;
  image->raycastTarget = false;
  return image;
}

}  // namespace

float FlowerVoiceProgress::Progress() const { return HollowImage ? HollowImage->fillAmount : 0; }

void FlowerVoiceProgress::SetProgress(float progress) {
  if (HollowImage) HollowImage->fillAmount = std::clamp(progress, 0.0f, 1.0f);
}

// With dS at 1/9, index 0 leaves the ring empty, index 3 fills a third and index 9 all of it;
// SetProgress clamps higher ones.
void FlowerVoiceProgress::PlayOneShot(int index, float /*duration*/) { SetProgress(dS * static_cast<float>(index)); }

void FlowerVoiceProgress::Init(const FlowerModulePayload& flowerModulePayload) { payload = flowerModulePayload; }

FlowerVoiceProgress* FlowerVoiceProgress::Create(engine::GameObject* parent, engine::RectTransform rect,
                                                 bool withFlower) {
  auto* root = parent->AddChild("FlowerVoiceProgress");
  root->rect = rect;
  const float diameter = std::min(rect.SizeDelta().x, rect.SizeDelta().y);
  // Small rings keep a visible line: at a diameter of 60 the share would be 2.7, so 3 is used.
  const float width = std::max(3.0f, diameter * 0.045f);
  engine::Color track = theme::TextPrimary;
  track.a = 0.14f;
  AddRing(root, "Track", diameter, width, track);
  auto* fill = AddRing(root, "HollowImage", diameter, width, theme::Accent);
  fill->filled = true;
  fill->fillMethod = engine::FillMethod::Radial360;
  fill->fillAmount = 0;
  if (withFlower) {
    // Inside the ring with a little air, so the breathing petals stay clear of it.
    const float inner = (diameter - 2 * width) / FlowerTreeButton::BreathScale * 0.9f;
    FlowerTreeButton::Create(root, engine::RectTransform::Centered({inner, inner}));
  }
  auto* progress = root->AddComponent<FlowerVoiceProgress>();
  progress->HollowImage = fill;
  return progress;
}

}  // namespace app
