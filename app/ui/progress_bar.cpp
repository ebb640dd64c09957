/*
 * Builds a percentage bar and updates it. Create makes the track, the fill inside it and the
 * number beside it, and keeps the last two in the component; SetCurrentPercent writes to those two
 * and skips whichever is null.
 */
#include "app/ui/progress_bar.h"

#include <algorithm>

#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"

namespace app {

void ProgressBar::SetCurrentPercent(int percent) {
  if (percentText) percentText->text = std::to_string(percent) + "%";
  // Only the fill is clamped: 150 shows "150%" beside a full bar, and -5 shows "-5%" beside an
  // empty one.
  if (filled) filled->fillAmount = std::clamp(static_cast<float>(percent) / 100.0f, 0.0f, 1.0f);
}

void ProgressBar::Deactivate() { gameObject()->SetActive(false); }

ProgressBar* ProgressBar::Create(engine::GameObject* parent, engine::RectTransform rect, const std::string& name) {
  auto* object = parent->AddChild(name);
  object->rect = rect;
  auto* bar = object->AddComponent<ProgressBar>();

  constexpr float TextShare = 0.24f;
  const float height = std::max(rect.SizeDelta().y, 8.0f);
  // The number takes the right 24% of the width. The radius is a fifth of the height, half of the
  // track's 0.4 share, so the ends are round: at height 20 the track is 8 high with radius 4.
  auto* track = PanelFrame::AddImage(object, "Track", {{0, 0.3f}, {1 - TextShare, 0.7f}, {0.5f, 0.5f}, {0, 0}, {0, 0}},
                                     theme::Track, height * 0.2f);
  track->raycastTarget = false;
  bar->filled = PanelFrame::AddImage(track->gameObject(), "Filled", engine::RectTransform::Stretch(), theme::Accent,
                                     height * 0.2f);
  bar->filled->raycastTarget = false;
  bar->filled->filled = true;
  bar->filled->fillMethod = engine::FillMethod::Horizontal;
  bar->filled->fillAmount = 0;
  bar->percentText =
      PanelFrame::AddText(object, "PercentText", "0%", {{1 - TextShare, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}},
                          theme::CaptionSize, theme::TextSecondary);
  bar->percentText->alignment = engine::TextAlignment::Right;
  bar->percentText->raycastTarget = false;
  return bar;
}

}  // namespace app
