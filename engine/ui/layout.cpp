/*
 * Turns anchors and offsets into rectangles by recursing from an element up to its outermost
 * canvas, then converts between canvas units and screen pixels with that canvas's scale and the
 * screen height. Nothing is cached here, so each query walks the parents again.
 */
#include "engine/ui/layout.h"

#include "engine/core/screen.h"
#include "engine/ui/canvas.h"

namespace engine {

const Canvas* Layout::CanvasOf(const GameObject& object) {
  const Canvas* found = nullptr;
  // The outermost canvas decides the scale.
  for (const GameObject* o = &object; o; o = o->Parent()) {
    if (auto* c = o->GetComponent<Canvas>()) found = c;
  }
  return found;
}

Rect Layout::Resolve(const RectTransform& r, const Rect& parent) {
  // With a parent at x 0 and 200 wide, both anchors at 0.5 and offsets of -10 and 30 give minX 90,
  // maxX 130 and a width of 40.
  const float minX = parent.x + parent.width * r.anchorMin.x + r.offsetMin.x;
  const float minY = parent.y + parent.height * r.anchorMin.y + r.offsetMin.y;
  const float maxX = parent.x + parent.width * r.anchorMax.x + r.offsetMax.x;
  const float maxY = parent.y + parent.height * r.anchorMax.y + r.offsetMax.y;
  return {minX, minY, maxX - minX, maxY - minY};
}

Rect Layout::CanvasRectOf(const GameObject& object) {
  // Ends the recursion at the outermost canvas; a nested canvas is resolved like an ordinary
  // child.
  if (object.GetComponent<Canvas>() && (!object.Parent() || !CanvasOf(*object.Parent()))) {
    return object.GetComponent<Canvas>()->CanvasRect();
  }
  if (!object.Parent()) {
    const Canvas* canvas = CanvasOf(object);
    return canvas ? canvas->CanvasRect() : Rect{};
  }
  const Rect parent = CanvasRectOf(*object.Parent());
  if (!object.rect) return parent;
  Rect r = Resolve(*object.rect, parent);
  // The transform position moves a screen element, as an offset of its pivot.
  r.x += object.transform.position.x;
  r.y += object.transform.position.y;
  return r;
}

Rect Layout::ScreenRectOf(const GameObject& object) {
  const Canvas* canvas = CanvasOf(object);
  if (!canvas) return {};
  const float scale = canvas->ScaleFactor();
  const Rect r = CanvasRectOf(object);
  // The top edge becomes y: with a screen height of 1080 and scale 2, y 100 plus height 50 gives
  // 1080 - 300 = 780.
  return {r.x * scale, static_cast<float>(Screen::height()) - (r.y + r.height) * scale, r.width * scale,
          r.height * scale};
}

Vec2 Layout::ScreenToCanvas(const GameObject& object, Vec2 screen) {
  const Canvas* canvas = CanvasOf(object);
  const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
  return {screen.x / scale, (static_cast<float>(Screen::height()) - screen.y) / scale};
}

}  // namespace engine
