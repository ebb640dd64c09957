/*
 * Turns the safe area into anchors by dividing its pixel edges by the screen size: safe up to 1900
 * of 2000 pixels gives a top anchor of 0.95.
 */
#include "app/ui/save_area.h"

#include "engine/core/screen.h"

namespace app {

void SaveArea::Awake() {
  const float w = static_cast<float>(engine::Screen::width());
  const float h = static_cast<float>(engine::Screen::height());
  // Without a screen size there is nothing to divide by, so the rectangle stays as it is.
  if (w <= 0 || h <= 0) return;
  const engine::Rect safe = engine::Screen::safeArea();
  auto& rect = gameObject()->rect;
  if (!rect) rect = engine::RectTransform::Stretch();
  rect->anchorMax = {(safe.x + safe.width) / w, (safe.y + safe.height) / h};
  if (!DoNotTouchBottom) rect->anchorMin = {safe.x / w, safe.y / h};
}

}  // namespace app
