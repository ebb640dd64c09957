/*
 * Keeps one process-wide queue of bitmaps by path, oldest first, which Offer fills and trims and
 * Take empties by moving pictures out.
 */
#include "engine/render/decoded_pictures.h"

#include <algorithm>
#include <deque>
#include <utility>

namespace engine {
namespace {

struct Held {
  std::string path;
  Bitmap bitmap;
};

std::deque<Held>& Pictures() {
  static std::deque<Held> pictures;
  return pictures;
}

std::size_t Bytes(const Bitmap& bitmap) { return bitmap.pixels.size() * sizeof(std::uint32_t); }

}  // namespace

void DecodedPictures::Offer(const std::string& path, Bitmap bitmap) {
  auto& pictures = Pictures();
  // The old picture goes before the size check, so an oversized newcomer still leaves nothing
  // outdated under its path.
  std::erase_if(pictures, [&](const Held& held) { return held.path == path; });
  if (Bytes(bitmap) > MaxBytes) return;
  pictures.push_back({path, std::move(bitmap)});
  std::size_t total = 0;
  for (const auto& held : pictures) total += Bytes(held.bitmap);
  // The newest fits alone, so it survives: 6, 6 and 8 MB make 20, and dropping the first leaves
  // 14.
  while (total > MaxBytes) {
    total -= Bytes(pictures.front().bitmap);
    pictures.pop_front();
  }
}

std::optional<Bitmap> DecodedPictures::Take(const std::string& path) {
  auto& pictures = Pictures();
  const auto it = std::find_if(pictures.begin(), pictures.end(), [&](const Held& held) { return held.path == path; });
  if (it == pictures.end()) return std::nullopt;
  Bitmap bitmap = std::move(it->bitmap);
  pictures.erase(it);
  return bitmap;
}

void DecodedPictures::Clear() { Pictures().clear(); }

}  // namespace engine
