#include "engine/render/text_measure.h"

#include <pango/pangocairo.h>

#include <cmath>

namespace engine {
namespace {

// Laid out at this many pixels per unit, so the measure follows the drawing at a phone's density.
constexpr double Scale = 4;

// One context for the process, set up as the renderer's text cache sets up its own.
PangoContext* MeasuringContext() {
  static PangoContext* context = [] {
    PangoFontMap* fontMap = pango_cairo_font_map_new();
    PangoContext* created = pango_font_map_create_context(fontMap);
    g_object_unref(fontMap);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    pango_cairo_context_set_font_options(created, options);
    cairo_font_options_destroy(options);
    return created;
  }();
  return context;
}

}  // namespace

Vec2 MeasureText(std::string_view text, float fontSize, float wrapWidth) {
  if (text.empty() || fontSize <= 0) return {};
  PangoLayout* layout = pango_layout_new(MeasuringContext());
  PangoFontDescription* font = pango_font_description_from_string("Noto Sans,sans-serif");
  pango_font_description_set_absolute_size(font, fontSize * Scale * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  if (wrapWidth > 0) {
    pango_layout_set_width(layout, static_cast<int>(std::lround(wrapWidth * Scale)) * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  }
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  pango_font_description_free(font);
  g_object_unref(layout);
  return {static_cast<float>(logical.width / Scale), static_cast<float>(logical.height / Scale)};
}

}  // namespace engine
