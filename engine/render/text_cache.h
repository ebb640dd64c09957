#pragma once

#include <cairo.h>
#include <pango/pango.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/ui/text.h"

namespace engine {

// Texts laid out by Pango and rasterised once into coverage masks; a frame
// paints the masks in the texts' colours. The font is Noto Sans, with
// fontconfig's fallback for scripts it lacks (Devanagari among them).
class TextCache {
 public:
  struct Mask {
    cairo_surface_t* surface = nullptr;  // A8 coverage
    // Where the mask's top left lies from the layout's origin, in pixels.
    int maskX = 0;
    int maskY = 0;
    // The layout's logical box from its origin: what alignment and centring go by.
    int logicalX = 0;
    int logicalY = 0;
    int width = 0;
    int height = 0;
    long lastUsed = 0;
  };

  TextCache();
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // The text at a font size in pixels; wrapWidth > 0 wraps lines at that width
  // and aligns them within it.
  const Mask& Get(const std::string& text, double pixelSize, int wrapWidth, TextAlignment alignment);
  // Lays out the next text announced with Text::Expect at the canvas scale
  // given, kept until it is first used; false when every one is ready.
  bool PrepareNext(double scale);
  void EndFrame();

 private:
  static std::string Key(const std::string& text, long size8, int wrapWidth, TextAlignment alignment);
  Mask Rasterise(const std::string& text, double pixelSize, int wrapWidth, TextAlignment alignment);

  PangoContext* context_ = nullptr;
  PangoFontDescription* font_ = nullptr;
  std::unordered_map<std::string, Mask> masks_;
  long frame_ = 0;
  std::size_t prepared_ = 0;
  double preparedScale_ = 0;
};

}  // namespace engine
