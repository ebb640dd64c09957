#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// 32-bit pixels, rows top to bottom with no padding: premultiplied alpha in
// the top byte, then red, green and blue (native-endian ARGB, as Cairo and
// SDL textures take it).
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  Bitmap() = default;
  Bitmap(int width, int height) : width(width), height(height), pixels(std::size_t(width) * height, 0) {}

  std::uint32_t At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
  static int Alpha(std::uint32_t p) { return int(p >> 24); }
  static int Red(std::uint32_t p) { return int((p >> 16) & 0xFF); }
  static int Green(std::uint32_t p) { return int((p >> 8) & 0xFF); }
  static int Blue(std::uint32_t p) { return int(p & 0xFF); }

  // As shown on an opaque black screen: what a window displays.
  Bitmap Flattened() const;
  // A picture file (PNG, JPEG, …) through SDL2_image; throws engine::Error.
  static Bitmap Decode(const std::string& path);
  // The same from a picture file's bytes already in memory; name is for the error.
  static Bitmap DecodeBytes(std::string_view bytes, const std::string& name);
  // Writes a PNG to a temporary name beside the path and renames it into
  // place; throws engine::Error.
  void WritePng(const std::string& path) const;
};

}  // namespace engine
