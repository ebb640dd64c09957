/*
 * Keeps drawn shape masks between frames, with a running total of their bytes. A caller tries Find
 * first and, on a miss, draws the mask and hands it to Keep, which takes ownership; EndFrame then
 * evicts by age and by total size.
 */
#include "engine/render/shape_masks.h"

#include <functional>

namespace engine {
namespace {

constexpr long KeepFrames = 30;
constexpr std::size_t BudgetBytes = 8u << 20;

}  // namespace

ShapeMasks::~ShapeMasks() {
  for (auto& entry : masks_) cairo_surface_destroy(entry.second.surface);
}

std::size_t ShapeMasks::Hash::operator()(const Key& key) const {
  std::size_t h = 0;
  // Multiplying before each xor makes the order count, so swapped width and height normally hash
  // differently.
  const auto mix = [&h](auto value) { h = h * 1000003u ^ std::hash<decltype(value)>{}(value); };
  mix(key.offsetX);
  mix(key.offsetY);
  mix(key.scaleX);
  mix(key.scaleY);
  mix(key.width);
  mix(key.height);
  mix(key.radius);
  mix(key.outline);
  mix(key.filled);
  mix(static_cast<int>(key.fillMethod));
  mix(key.fillAmount);
  return h;
}

cairo_surface_t* ShapeMasks::Find(const Key& key) {
  const auto found = masks_.find(key);
  if (found == masks_.end()) return nullptr;
  found->second.lastUsed = frame_;
  return found->second.surface;
}

void ShapeMasks::Keep(const Key& key, cairo_surface_t* mask) {
  const std::size_t bytes =
      static_cast<std::size_t>(cairo_image_surface_get_stride(mask)) * cairo_image_surface_get_height(mask);
  auto [at, added] = masks_.try_emplace(key);
  // A mask already under this key is released and its bytes taken off before the new one counts.
  if (!added) {
    bytes_ -= at->second.bytes;
    cairo_surface_destroy(at->second.surface);
  }
  at->second = {mask, bytes, frame_};
  bytes_ += bytes;
}

void ShapeMasks::EndFrame() {
  // Decided once, so an overfull cache loses every mask not used this frame, even after the total
  // falls below the budget. Masks of this frame have unused 0 and stay, which needs the counter to
  // advance only afterwards.
  const bool over = bytes_ > BudgetBytes;
  std::erase_if(masks_, [this, over](auto& entry) {
    const long unused = frame_ - entry.second.lastUsed;
    if (unused <= KeepFrames && !(over && unused > 0)) return false;
    bytes_ -= entry.second.bytes;
    cairo_surface_destroy(entry.second.surface);
    return true;
  });
  ++frame_;
}

}  // namespace engine
