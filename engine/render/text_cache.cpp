/*
 * Turns texts into A8 masks through one Pango context and keeps them by text, rounded size, wrap
 * width and alignment. Get rasterises on a miss and stamps the mask with the current frame;
 * EndFrame advances the frame and drops masks left unused too long. PrepareNext fills the same map
 * ahead of time, one text per call, so that a later Get finds its mask ready.
 */
#include "engine/render/text_cache.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

constexpr long TextKeepFrames = 120;
// Prepared ahead: kept until first used.
constexpr long Unused = std::numeric_limits<long>::max() / 2;
constexpr const char* FontFamily = "Noto Sans,sans-serif";

}  // namespace

TextCache::TextCache() {
  // A private font map: the shared default one belongs to whichever thread touched it first.
  PangoFontMap* fontMap = pango_cairo_font_map_new();
  context_ = pango_font_map_create_context(fontMap);
  // The context holds its own reference to the font map, so this one can go.
  g_object_unref(fontMap);
  cairo_font_options_t* options = cairo_font_options_create();
  // Unhinted metrics keep a layout the same at every scale, so masks line up with the rectangles.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context_, options);
  cairo_font_options_destroy(options);
  font_ = pango_font_description_from_string(FontFamily);
}

TextCache::~TextCache() {
  for (auto& [key, mask] : masks_) cairo_surface_destroy(mask.surface);
  pango_font_description_free(font_);
  g_object_unref(context_);
}

// The text comes last, after a newline, so nothing in it can be mistaken for the numbers before
// it.
std::string TextCache::Key(const std::string& text, long size8, int wrapWidth, TextAlignment alignment) {
  return std::to_string(size8) + ' ' + std::to_string(wrapWidth) + ' ' + std::to_string(static_cast<int>(alignment)) +
         '\n' + text;
}

// The reference stays valid while other masks are added, but not past the EndFrame that drops this
// one.
const TextCache::Mask& TextCache::Get(const std::string& text, double pixelSize, int wrapWidth,
                                      TextAlignment alignment) {
  // Sizes snap to eighths of a pixel, so a slowly changing scale reuses masks: 13.3 gives 106.4,
  // then 106, and is drawn at 13.25.
  const long size8 = std::lround(pixelSize * 8);
  std::string key = Key(text, size8, wrapWidth, alignment);
  auto it = masks_.find(key);
  if (it == masks_.end()) {
    it = masks_.emplace(std::move(key), Rasterise(text, double(size8) / 8, wrapWidth, alignment)).first;
  }
  it->second.lastUsed = frame_;
  return it->second;
}

TextCache::Mask TextCache::Rasterise(const std::string& text, double pixelSize, int wrapWidth,
                                     TextAlignment alignment) {
  PangoLayout* layout = pango_layout_new(context_);
  // The one description is shared by all texts, so its size is set anew before each layout takes
  // its copy.
  pango_font_description_set_absolute_size(font_, pixelSize * PANGO_SCALE);
  pango_layout_set_font_description(layout, font_);
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  // Without a width Pango breaks lines only at the text's own line breaks. With one, it breaks
  // between words, and inside a word too long for a line.
  if (wrapWidth > 0) {
    pango_layout_set_width(layout, wrapWidth * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  }
  pango_layout_set_alignment(layout, alignment == TextAlignment::Left    ? PANGO_ALIGN_LEFT
                                     : alignment == TextAlignment::Right ? PANGO_ALIGN_RIGHT
                                                                         : PANGO_ALIGN_CENTER);
  PangoRectangle ink;
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, &ink, &logical);

  // Marks above and below the line (Devanagari, accents) reach outside the logical box.
  const int left = std::min(ink.x, logical.x) - 1;
  // The mask covers both boxes plus a pixel on each side. With ink from -2 to 48 and a logical box
  // from 0 to 47, left is -3, right is 49 and the mask is 52 wide.
  const int top = std::min(ink.y, logical.y) - 1;
  const int right = std::max(ink.x + ink.width, logical.x + logical.width) + 1;
  const int bottom = std::max(ink.y + ink.height, logical.y + logical.height) + 1;

  Mask mask;
  mask.surface = cairo_image_surface_create(CAIRO_FORMAT_A8, std::max(right - left, 1), std::max(bottom - top, 1));
  cairo_t* cr = cairo_create(mask.surface);
  // Shifts the layout's origin so that the mask's top left pixel is (left, top): a left of -3 puts
  // the origin at x = 3.
  cairo_move_to(cr, -left, -top);
  // Cairo's default source is opaque black, so the A8 surface receives just the glyphs' coverage.
  pango_cairo_show_layout(cr, layout);
  cairo_destroy(cr);
  cairo_surface_flush(mask.surface);
  g_object_unref(layout);

  mask.maskX = left;
  mask.maskY = top;
  mask.logicalX = logical.x;
  mask.logicalY = logical.y;
  mask.width = logical.width;
  mask.height = logical.height;
  return mask;
}

bool TextCache::PrepareNext(double scale) {
  const auto& expected = Text::ExpectedTexts();
  // Masks depend on the pixel size, so a new scale starts the list again from its first text.
  if (scale != preparedScale_) {
    preparedScale_ = scale;
    prepared_ = 0;
  }
  if (prepared_ >= expected.size()) return false;
  // The position advances even when the mask already exists, so each call deals with one text.
  const Text::Expected& next = expected[prepared_++];
  const double pixelSize = next.fontSize * scale;
  // One already in use keeps its own count; one made now waits until it is shown.
  if (masks_.contains(Key(next.text, std::lround(pixelSize * 8), 0, next.alignment))) return true;
  Get(next.text, pixelSize, 0, next.alignment);
  // This must follow Get, which has just stamped the mask with the current frame. The key is built
  // from the same rounded size, so it finds that entry.
  masks_[Key(next.text, std::lround(pixelSize * 8), 0, next.alignment)].lastUsed = Unused;
  return true;
}

void TextCache::EndFrame() {
  ++frame_;
  std::erase_if(masks_, [this](auto& entry) {
    // For a mask prepared ahead the difference is far below zero, so it stays until Get gives it a
    // real frame.
    if (frame_ - entry.second.lastUsed <= TextKeepFrames) return false;
    cairo_surface_destroy(entry.second.surface);
    return true;
  });
}

}  // namespace engine
