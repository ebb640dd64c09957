/*
 * Keeps a value within a range and shows it by moving the anchors of a fill and a handle. Pointer
 * input is turned into a fraction of the click area, then passes through SetNormalizedValue and
 * SetValue, while Set clamps, redraws and notifies in that order.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/image.h"
#include "engine/ui/layout.h"

namespace engine {

float Slider::ClampValue(float value) const {
  // The range may run backwards, but std::clamp needs its bounds in order.
  const float lo = std::min(minValue, maxValue);
  const float hi = std::max(minValue, maxValue);
  float v = std::clamp(value, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

float Slider::normalizedValue() const {
  if (std::abs(maxValue - minValue) < 1e-6f) return 0;
  // Backward ranges work too: from 10 to 0, a value of 2.5 gives -7.5 / -10 = 0.75.
  return std::clamp((value() - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float fraction) {
  SetValue(minValue + (maxValue - minValue) * std::clamp(fraction, 0.0f, 1.0f));
}

void Slider::Set(float value, bool notify) {
  const float v = ClampValue(value);
  // The bounds may have changed since rawValue was stored, so the old value is clamped to the
  // present ones before comparing.
  const bool changed = v != ClampValue(rawValue);
  rawValue = v;
  UpdateVisuals();
  if (changed && notify) onValueChanged.Invoke(v);
}

void Slider::OnEnable() {
  rawValue = ClampValue(rawValue);
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  const float n = normalizedValue();
  const float at = Reversed() ? 1 - n : n;
  if (fillRect && fillRect->rect) {
    auto* image = fillRect->GetComponent<Image>();
    if (image && image->filled) {
      image->fillAmount = n;
    } else {
      Vec2 anchorMin{0, 0};
      Vec2 anchorMax{1, 1};
      float& lo = Horizontal() ? anchorMin.x : anchorMin.y;
      float& hi = Horizontal() ? anchorMax.x : anchorMax.y;
      if (Reversed()) {
        // A reversed fill grows from the far end: at 0.25 it spans 0.75 to 1.
        lo = 1 - n;
      } else {
        hi = n;
      }
      fillRect->rect->anchorMin = anchorMin;
      fillRect->rect->anchorMax = anchorMax;
    }
  }
  if (handleRect && handleRect->rect) {
    Vec2 anchorMin{0, 0};
    Vec2 anchorMax{1, 1};
    if (Horizontal()) {
      // Equal anchors pin the handle to one point on this axis, leaving its length to its offsets.
      anchorMin.x = anchorMax.x = at;
    } else {
      anchorMin.y = anchorMax.y = at;
    }
    handleRect->rect->anchorMin = anchorMin;
    handleRect->rect->anchorMax = anchorMax;
  }
}

GameObject* Slider::ClickArea() const {
  // The handle's anchors are fractions of its parent, so pointer positions must be measured in
  // that same rectangle.
  if (handleRect && handleRect->Parent()) return handleRect->Parent();
  if (fillRect && fillRect->Parent()) return fillRect->Parent();
  return gameObject();
}

void Slider::UpdateDrag(const PointerEventData& data) {
  const GameObject* area = ClickArea();
  const Rect r = Layout::CanvasRectOf(*area);
  const float size = Horizontal() ? r.width : r.height;
  if (size <= 0) return;
  const Vec2 p = Layout::ScreenToCanvas(*area, data.position);
  const float along = Horizontal() ? p.x - r.x : p.y - r.y;
  // In an area 200 long, a pointer at 60 with a grabOffset of 10 gives 0.25.
  const float t = std::clamp((along - grabOffset) / size, 0.0f, 1.0f);
  SetNormalizedValue(Reversed() ? 1 - t : t);
}

void Slider::OnPointerDown(PointerEventData& data) {
  if (!MayDrag()) return;
  Selectable::OnPointerDown(data);
  grabOffset = 0;
  if (handleRect) {
    const Rect h = Layout::CanvasRectOf(*handleRect);
    const Vec2 p = Layout::ScreenToCanvas(*handleRect, data.position);
    if (h.Contains(p)) {
      // Remembers how far from its centre the handle was gripped, so it does not jump under the
      // pointer; the value stays unchanged until a drag.
      grabOffset = Horizontal() ? p.x - (h.x + h.width / 2) : p.y - (h.y + h.height / 2);
      return;
    }
  }
  UpdateDrag(data);
}

void Slider::OnDrag(PointerEventData& data) {
  if (MayDrag()) UpdateDrag(data);
}

void Slider::OnInitializePotentialDrag(PointerEventData& data) { data.useDragThreshold = false; }

}  // namespace engine
