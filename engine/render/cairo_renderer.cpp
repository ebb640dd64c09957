#include "engine/render/cairo_renderer.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/render/dot_painter.h"
#include "engine/render/glow_filter.h"
#include "engine/render/picture_cache.h"
#include "engine/render/shape_masks.h"
#include "engine/render/text_cache.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/text.h"
#include "engine/world/camera.h"
#include "engine/world/particle_system.h"
#include "engine/world/sprite_renderer.h"
#include "engine/world/trail_renderer.h"
#include "engine/world/world_space.h"

namespace engine {
namespace {

constexpr double Pi = std::numbers::pi;
// Below this opacity a subtree is not drawn at all.
constexpr float Invisible = 1.0f / 512;

// Device-space bounding box of a rectangle under a matrix.
Rect DeviceBounds(const cairo_matrix_t& m, const Rect& r) {
  double xs[4] = {r.x, r.x + r.width, r.x, r.x + r.width};
  double ys[4] = {r.y, r.y, r.y + r.height, r.y + r.height};
  double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
  for (int i = 0; i < 4; ++i) {
    cairo_matrix_transform_point(&m, &xs[i], &ys[i]);
    x0 = std::min(x0, xs[i]);
    y0 = std::min(y0, ys[i]);
    x1 = std::max(x1, xs[i]);
    y1 = std::max(y1, ys[i]);
  }
  return {float(x0), float(y0), float(x1 - x0), float(y1 - y0)};
}

Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

bool Empty(const Rect& r) { return r.width <= 0 || r.height <= 0; }

Rect Union(const Rect& a, const Rect& b) {
  if (Empty(a)) return b;
  if (Empty(b)) return a;
  const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const float x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

// Whole pixels covering the rectangle, with a margin for antialiased edges.
Rect Covering(const Rect& r, int width, int height) {
  if (Empty(r)) return {};
  const float x0 = std::max(0.0f, std::floor(r.x) - 2), y0 = std::max(0.0f, std::floor(r.y) - 2);
  const float x1 = std::min(float(width), std::ceil(r.x + r.width) + 2);
  const float y1 = std::min(float(height), std::ceil(r.y + r.height) + 2);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

bool SameMatrix(const cairo_matrix_t& a, const cairo_matrix_t& b) {
  return a.xx == b.xx && a.yx == b.yx && a.xy == b.xy && a.yy == b.yy && a.x0 == b.x0 && a.y0 == b.y0;
}

// A rectangle a mask clips its subtree to, in the space it was set in.
struct Clip {
  cairo_matrix_t matrix;
  Rect rect;
  int parent;
};

// One screen element's drawing, with everything the drawing reads: the frame
// is drawn from these alone, so comparing them with the last frame's tells
// exactly what changed.
struct CanvasOp {
  enum class Kind : std::uint8_t { Shape, Picture, Text };
  const Component* key = nullptr;
  Kind kind = Kind::Shape;
  cairo_matrix_t matrix{};
  int clip = -1;
  float alpha = 0;
  Color color;
  Rect rect;  // the element, in pixels of its space
  double radius = 0;
  double outline = 0;
  bool filled = false;
  FillMethod fillMethod = FillMethod::Horizontal;
  float fillAmount = 1;
  std::string source;  // picture
  Rect target;         // picture
  std::string text;
  double textSize = 0;
  int wrapWidth = 0;
  TextAlignment alignment = TextAlignment::Center;
  double textX = 0, textY = 0;
  Rect bounds;  // in device pixels: all the drawing may touch
  // Wholly under an opaque element drawn later: its pixels never show.
  bool hidden = false;
};

bool SameDrawing(const CanvasOp& a, const CanvasOp& b) {
  return a.key == b.key && a.kind == b.kind && SameMatrix(a.matrix, b.matrix) && a.alpha == b.alpha &&
         a.color == b.color && a.rect == b.rect && a.radius == b.radius && a.outline == b.outline &&
         a.filled == b.filled && a.fillMethod == b.fillMethod && a.fillAmount == b.fillAmount && a.source == b.source &&
         a.target == b.target && a.text == b.text && a.textSize == b.textSize && a.wrapWidth == b.wrapWidth &&
         a.alignment == b.alignment && a.textX == b.textX && a.textY == b.textY;
}

bool SameClips(const std::vector<Clip>& ca, int a, const std::vector<Clip>& cb, int b) {
  while (a >= 0 && b >= 0) {
    if (!SameMatrix(ca[a].matrix, cb[b].matrix) || !(ca[a].rect == cb[b].rect)) return false;
    a = ca[a].parent;
    b = cb[b].parent;
  }
  return a < 0 && b < 0;
}

// Whether the matrix only scales (by positive factors) and moves: an axis-aligned rectangle stays one.
bool AxisAligned(const cairo_matrix_t& m) { return m.xy == 0 && m.yx == 0 && m.xx > 0 && m.yy > 0; }

// The whole pixels that a rectangle under an axis-aligned matrix covers entirely.
Rect InnerPixels(const cairo_matrix_t& m, const Rect& r, double inset) {
  const Rect d = DeviceBounds(m, r);
  const double insetX = inset * m.xx, insetY = inset * m.yy;
  const double x0 = std::ceil(d.x + insetX), y0 = std::ceil(d.y + insetY);
  const double x1 = std::floor(d.x + d.width - insetX), y1 = std::floor(d.y + d.height - insetY);
  if (x1 <= x0 || y1 <= y0) return {};
  return {float(x0), float(y0), float(x1 - x0), float(y1 - y0)};
}

bool Inside(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

// One thing of the world, in screen pixels: a soft dot or a picture.
struct WorldOp {
  bool picture = false;
  Vec2 centre;
  float radius = 0;  // dot
  int width = 0, height = 0;
  float rotation = 0;
  std::string source;
  Color color;
  bool additive = false;
  friend bool operator==(const WorldOp&, const WorldOp&) = default;
};

struct WorldRecord {
  bool camera = false;
  Color background{0, 0, 0, 0};
  bool glow = false;
  float threshold = 0, intensity = 0, blurSize = 0;
  int blurIterations = 0;
  std::vector<WorldOp> ops;
  friend bool operator==(const WorldRecord&, const WorldRecord&) = default;
};

// Something of the world to draw, in the order it was met.
struct WorldItem {
  const Component* component;
  int sortingOrder;
  int sequence;
};

struct CanvasItem {
  const GameObject* object;
  const Canvas* canvas;
  int sequence;
};

void RoundedRectangle(cairo_t* cr, double x, double y, double w, double h, double radius) {
  radius = std::min({radius, w / 2, h / 2});
  if (radius <= 0.25) {
    cairo_rectangle(cr, x, y, w, h);
    return;
  }
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - radius, y + radius, radius, -Pi / 2, 0);
  cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, Pi / 2);
  cairo_arc(cr, x + radius, y + h - radius, radius, Pi / 2, Pi);
  cairo_arc(cr, x + radius, y + radius, radius, Pi, 3 * Pi / 2);
  cairo_close_path(cr);
}

// The part of the rectangle a filled image shows: bars grow from the left or
// the bottom, rings clockwise from the top.
void ClipToFill(cairo_t* cr, const Rect& r, FillMethod method, float amount) {
  switch (method) {
    case FillMethod::Horizontal: cairo_rectangle(cr, r.x, r.y, r.width * amount, r.height); break;
    case FillMethod::Vertical:
      cairo_rectangle(cr, r.x, r.y + r.height * (1 - amount), r.width, r.height * amount);
      break;
    case FillMethod::Radial360: {
      const double cx = r.x + r.width / 2, cy = r.y + r.height / 2;
      const double reach = std::hypot(r.width, r.height);
      cairo_move_to(cr, cx, cy);
      cairo_arc(cr, cx, cy, reach, -Pi / 2, -Pi / 2 + 2 * Pi * amount);
      cairo_close_path(cr);
      break;
    }
  }
  cairo_clip(cr);
}

// A shape element's path in its own space, cut to its fill: what drawing it fills.
void ShapePath(cairo_t* cr, const Rect& r, double radius, double outline, bool filled, FillMethod fillMethod,
               float fillAmount) {
  if (filled) ClipToFill(cr, r, fillMethod, fillAmount);
  RoundedRectangle(cr, r.x, r.y, r.width, r.height, radius);
  if (outline > 0 && 2 * outline < std::min(r.width, r.height)) {
    // The inner edge cut out by the even-odd rule, so only the band is filled.
    const double w = outline;
    RoundedRectangle(cr, r.x + w, r.y + w, r.width - 2 * w, r.height - 2 * w, std::max(0.0, radius - w));
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  }
}

// Whether the current matrix only moves by whole pixels, so that cached
// pixels can be copied without resampling.
bool PixelAligned(cairo_t* cr) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  return m.xx == 1 && m.yy == 1 && m.xy == 0 && m.yx == 0 && m.x0 == std::floor(m.x0) && m.y0 == std::floor(m.y0);
}

}  // namespace

struct CairoRenderer::State {
  Bitmap frame;
  // The frame's background and its glowing world, glow included: what a
  // repaint of the dust starts from.
  Bitmap litLayer;
  // The lit layer with the dust over it, under the screens: what a repaint of
  // a part of the screens starts from.
  Bitmap worldLayer;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  PictureCache pictures;
  TextCache texts;
  ShapeMasks shapes;
  GlowFilter glow;
  GlowSettings glowCopy;
  bool incremental = true;
  bool drawn = false;  // the frame holds a complete earlier drawing

  // Gathered from the scenes for the frame being drawn.
  std::vector<CanvasItem> canvases;
  std::vector<WorldItem> world;
  const Camera* camera = nullptr;
  const GlowSettings* glowSettings = nullptr;
  int sequence = 0;
  // The first canvas's scale, at which expected texts are laid out ahead.
  double canvasScale = 0;

  // This frame's records and the last frame's.
  WorldRecord worldRecord, lastWorldRecord;
  // Dots that do not glow, drawn over the glow; kept apart so that they may
  // move without the glowing world being drawn again.
  std::vector<WorldOp> dust, lastDust;
  std::vector<CanvasOp> ops, lastOps;
  std::vector<Clip> clips, lastClips;
  std::vector<Rect> damage;
  std::vector<std::uint8_t> tiles;
  // The damage lies on tiles: repainted part by part.
  bool tiled = false;

  // Where damaged parts are drawn before they go into the frame.
  Bitmap scratch;
  cairo_surface_t* scratchSurface = nullptr;
  cairo_t* scratchCr = nullptr;

  ~State() {
    Release();
    if (scratchCr) cairo_destroy(scratchCr);
    if (scratchSurface) cairo_surface_destroy(scratchSurface);
  }

  void Release() {
    if (cr) cairo_destroy(cr);
    if (surface) cairo_surface_destroy(surface);
    cr = nullptr;
    surface = nullptr;
  }

  void Resize(int width, int height) {
    if (surface && frame.width == width && frame.height == height) return;
    Release();
    frame = Bitmap(width, height);
    surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(frame.pixels.data()),
                                                  CAIRO_FORMAT_ARGB32, width, height, width * 4);
    cr = cairo_create(surface);
    drawn = false;
  }

  void Gather(const GameObject& object, bool underCanvas) {
    if (!object.ActiveSelf()) return;
    if (!underCanvas) {
      if (auto* canvas = object.GetComponent<Canvas>(); canvas && canvas->IsActiveAndEnabled()) {
        canvases.push_back({&object, canvas, sequence++});
        underCanvas = true;
      }
    }
    if (!underCanvas) {
      for (const auto& c : object.Components()) {
        if (!c->IsActiveAndEnabled()) continue;
        if (auto* sprite = dynamic_cast<const SpriteRenderer*>(c.get())) {
          world.push_back({sprite, sprite->sortingOrder, sequence++});
        } else if (dynamic_cast<const ParticleSystem*>(c.get()) || dynamic_cast<const TrailRenderer*>(c.get())) {
          world.push_back({c.get(), 0, sequence++});
        } else if (auto* cam = dynamic_cast<const Camera*>(c.get()); cam && !camera) {
          camera = cam;
        }
      }
    }
    if (!glowSettings) {
      if (auto* g = object.GetComponent<GlowSettings>(); g && g->IsActiveAndEnabled()) glowSettings = g;
    }
    for (const auto& child : object.Children()) Gather(*child, underCanvas);
  }

  // ---- world objects, through the camera, recorded

  void Dot(Vec2 centre, float radius, Color color, bool additive, bool glows = true) {
    WorldOp op;
    op.centre = centre;
    op.radius = radius;
    op.color = color;
    op.additive = additive;
    (glows ? worldRecord.ops : dust).push_back(std::move(op));
  }

  void RecordSprite(const SpriteRenderer& sprite) {
    const WorldPose pose = WorldSpace::PoseOf(*sprite.gameObject());
    const Vec2 centre = camera->WorldToScreenPoint(pose.position);
    const float ppu = camera->PixelsPerUnit();
    const double w = sprite.size.x * pose.scale.x * ppu;
    const double h = sprite.size.y * pose.scale.y * ppu;
    if (sprite.source.empty()) {
      // A dot is round: the larger side of the size decides its diameter.
      Dot(centre, float(std::max(std::abs(w), std::abs(h)) / 2), sprite.color, sprite.additive, sprite.glows);
      return;
    }
    WorldOp op;
    op.picture = true;
    op.centre = centre;
    op.width = int(std::lround(std::abs(w)));
    op.height = int(std::lround(std::abs(h)));
    op.rotation = pose.rotation;
    op.source = sprite.source;
    op.color = sprite.color;
    op.additive = sprite.additive;
    worldRecord.ops.push_back(std::move(op));
  }

  void RecordParticles(const ParticleSystem& system) {
    const float ppu = camera->PixelsPerUnit();
    const Vec3 origin = system.worldSpace ? Vec3{} : WorldSpace::PositionOf(*system.gameObject());
    for (const auto& p : system.Particles()) {
      Color c = p.color;
      // Fading out over the particle's life.
      c.a *= 1 - p.age / p.lifetime;
      Dot(camera->WorldToScreenPoint(origin + p.position), p.size * ppu / 2, c, true, system.glows);
    }
  }

  // A trail is a row of overlapping soft dots, so the ribbon has no seams at its joints.
  void RecordTrail(const TrailRenderer& trail) {
    const auto& points = trail.Points();
    if (points.empty()) return;
    const float ppu = camera->PixelsPerUnit();
    std::vector<Vec2> path;
    path.reserve(points.size() + 1);
    for (const auto& p : points) path.push_back(camera->WorldToScreenPoint(p.position));
    path.push_back(camera->WorldToScreenPoint(trail.Head()));
    std::vector<float> along(path.size(), 0);
    for (std::size_t i = 1; i < path.size(); ++i) {
      along[i] = along[i - 1] + std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
    }
    const float length = along.back();
    if (length <= 0) return;
    std::size_t segment = 1;
    for (float s = 0; s <= length;) {
      while (segment + 1 < path.size() && along[segment] < s) ++segment;
      const float segmentLength = along[segment] - along[segment - 1];
      const float k = segmentLength > 0 ? (s - along[segment - 1]) / segmentLength : 0;
      const Vec2 at = path[segment - 1] + (path[segment] - path[segment - 1]) * k;
      // 0 at the object, 1 at the tail.
      const float t = 1 - s / length;
      const float width = (trail.startWidth + (trail.endWidth - trail.startWidth) * t) * ppu;
      // Dots a quarter of the width apart: about four overlap at any point, so they share the opacity.
      const float step = std::max(0.5f, width / 4);
      if (width > 0) {
        Color c = trail.colorGradient.Evaluate(t);
        const float overlap = std::max(1.0f, width / step);
        c.a = trail.additive ? c.a / overlap : 1 - std::pow(1 - std::clamp(c.a, 0.0f, 0.999f), 1 / overlap);
        Dot(at, width / 2, c, trail.additive);
      }
      s += step;
    }
  }

  void RecordWorld() {
    worldRecord.ops.clear();
    dust.clear();
    worldRecord.camera = camera != nullptr;
    worldRecord.background = camera ? camera->backgroundColor : Color{0, 0, 0, 0};
    worldRecord.glow = glowSettings != nullptr;
    if (glowSettings) {
      worldRecord.threshold = glowSettings->threshold;
      worldRecord.intensity = glowSettings->intensity;
      worldRecord.blurSize = glowSettings->blurSize;
      worldRecord.blurIterations = glowSettings->blurIterations;
    }
    if (!camera) return;
    std::stable_sort(world.begin(), world.end(), [](const WorldItem& a, const WorldItem& b) {
      return a.sortingOrder != b.sortingOrder ? a.sortingOrder < b.sortingOrder : a.sequence < b.sequence;
    });
    for (const auto& item : world) {
      if (auto* sprite = dynamic_cast<const SpriteRenderer*>(item.component))
        RecordSprite(*sprite);
      else if (auto* system = dynamic_cast<const ParticleSystem*>(item.component))
        RecordParticles(*system);
      else if (auto* trail = dynamic_cast<const TrailRenderer*>(item.component))
        RecordTrail(*trail);
    }
  }

  void DrawWorldPicture(const WorldOp& op) {
    cairo_surface_t* picture = pictures.Sized(op.source, op.width, op.height, op.color);
    if (!picture) return;
    cairo_save(cr);
    cairo_translate(cr, op.centre.x, op.centre.y);
    cairo_rotate(cr, -op.rotation * Pi / 180);
    cairo_rectangle(cr, -op.width / 2.0, -op.height / 2.0, op.width, op.height);
    cairo_clip(cr);
    cairo_set_source_surface(cr, picture, -op.width / 2.0, -op.height / 2.0);
    if (op.additive) cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    cairo_paint_with_alpha(cr, std::clamp(op.color.a, 0.0f, 1.0f));
    cairo_restore(cr);
  }

  void DrawWorld() {
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    const Color& bg = worldRecord.background;
    cairo_set_source_rgba(cr, bg.r, bg.g, bg.b, bg.a);
    cairo_paint(cr);
    cairo_restore(cr);
    bool painting = false;  // dots are written straight into the pixels
    for (const auto& op : worldRecord.ops) {
      if (op.picture) {
        if (painting) cairo_surface_mark_dirty(surface);
        painting = false;
        DrawWorldPicture(op);
        continue;
      }
      if (!painting) cairo_surface_flush(surface);
      painting = true;
      DotPainter::Paint(frame, op.centre, op.radius, op.color, op.additive);
    }
    if (painting) cairo_surface_mark_dirty(surface);
    // The glow is the world's light: screens drawn over the field stay crisp and readable.
    if (worldRecord.glow) {
      GlowSettings& settings = glowCopy;
      settings.threshold = worldRecord.threshold;
      settings.intensity = worldRecord.intensity;
      settings.blurSize = worldRecord.blurSize;
      settings.blurIterations = worldRecord.blurIterations;
      cairo_surface_flush(surface);
      glow.Apply(frame, settings);
      cairo_surface_mark_dirty(surface);
    }
    cairo_surface_flush(surface);
    litLayer = frame;
    for (const auto& op : dust) DotPainter::Paint(frame, op.centre, op.radius, op.color, op.additive);
    cairo_surface_mark_dirty(surface);
  }

  // The world layer in r made afresh from the lit layer and the dust that touches r.
  void RefreshWorld(const Rect& r) {
    Copy(litLayer, worldLayer, r);
    for (const auto& op : dust) {
      if (Touches(DotPainter::Bounds(op.centre, op.radius), r))
        DotPainter::Paint(worldLayer, op.centre, op.radius, op.color, op.additive, r);
    }
  }

  // Where the dust was and is: every dot of the last frame and of this one.
  void AddDustDamage() {
    const Rect whole{0, 0, float(frame.width), float(frame.height)};
    for (const auto* ops : {&dust, &lastDust}) {
      for (const auto& op : *ops) {
        const Rect r = Intersect(DotPainter::Bounds(op.centre, op.radius), whole);
        if (!Empty(r)) damage.push_back(r);
      }
    }
  }

  // ---- screen elements, recorded

  void Finish(CanvasOp& op, const Rect& touched) {
    Rect bounds = Covering(DeviceBounds(op.matrix, touched), frame.width, frame.height);
    for (int c = op.clip; c >= 0 && !Empty(bounds); c = clips[c].parent) {
      bounds = Intersect(bounds, Covering(DeviceBounds(clips[c].matrix, clips[c].rect), frame.width, frame.height));
    }
    // Clipped away or off the frame: nothing of it shows.
    if (Empty(bounds)) return;
    op.bounds = bounds;
    ops.push_back(std::move(op));
  }

  void RecordImage(const Image& image, const Rect& r, float alpha, double scale, int clip) {
    if (image.filled && image.fillAmount <= 0) return;
    const float a = std::clamp(image.color.a, 0.0f, 1.0f) * alpha;
    if (a < Invisible) return;
    CanvasOp op;
    op.key = &image;
    cairo_get_matrix(cr, &op.matrix);
    op.clip = clip;
    op.alpha = a;
    op.color = image.color;
    op.rect = r;
    op.filled = image.filled && image.fillAmount < 1;
    op.fillMethod = image.fillMethod;
    op.fillAmount = image.fillAmount;
    if (image.source.empty()) {
      op.kind = CanvasOp::Kind::Shape;
      op.radius = image.cornerRadius * scale;
      op.outline = image.outlineWidth * scale;
      Finish(op, r);
      return;
    }
    const Bitmap* original = pictures.Original(image.source);
    if (!original) return;
    op.kind = CanvasOp::Kind::Picture;
    op.source = image.source;
    Rect target = r;
    if (image.preserveAspect && original->width > 0 && original->height > 0) {
      const float aspect = float(original->width) / float(original->height);
      if (r.width / std::max(r.height, 1e-3f) > aspect) {
        target.width = r.height * aspect;
        target.x = r.x + (r.width - target.width) / 2;
      } else {
        target.height = r.width / aspect;
        target.y = r.y + (r.height - target.height) / 2;
      }
    }
    op.target = target;
    Finish(op, target);
  }

  void RecordText(const Text& text, const Rect& r, float alpha, double scale, int clip) {
    if (text.text.empty() || text.fontSize <= 0) return;
    const float a = std::clamp(text.color.a, 0.0f, 1.0f) * alpha;
    if (a < Invisible) return;
    CanvasOp op;
    op.kind = CanvasOp::Kind::Text;
    op.key = &text;
    cairo_get_matrix(cr, &op.matrix);
    op.clip = clip;
    op.alpha = a;
    op.color = text.color;
    op.rect = r;
    op.text = text.text;
    op.textSize = text.fontSize * scale;
    op.wrapWidth = text.wrap ? std::max(1, int(std::lround(r.width))) : 0;
    op.alignment = text.alignment;
    const TextCache::Mask& mask = texts.Get(op.text, op.textSize, op.wrapWidth, op.alignment);
    double originX = r.x;
    if (!text.wrap) {
      const double room = r.width - mask.width;
      originX += (text.alignment == TextAlignment::Center  ? room / 2
                  : text.alignment == TextAlignment::Right ? room
                                                           : 0) -
                 mask.logicalX;
    }
    // Vertically centred in the rectangle; a text taller than it overflows both ways.
    const double originY = r.y + (r.height - mask.height) / 2.0 - mask.logicalY;
    double x = originX + mask.maskX;
    double y = originY + mask.maskY;
    if (PixelAligned(cr)) {
      x = std::round(x);
      y = std::round(y);
    }
    op.textX = x;
    op.textY = y;
    const Rect touched{float(x), float(y), float(cairo_image_surface_get_width(mask.surface)),
                       float(cairo_image_surface_get_height(mask.surface))};
    Finish(op, touched);
  }

  void RecordElement(const GameObject& object, const Rect& parent, float alpha, const Canvas& canvas, bool isRoot,
                     int clip) {
    if (!object.ActiveSelf()) return;
    Rect rect = parent;
    if (isRoot) {
      rect = canvas.CanvasRect();
    } else if (object.rect) {
      rect = Layout::Resolve(*object.rect, parent);
      rect.x += object.transform.position.x;
      rect.y += object.transform.position.y;
    }
    if (auto* group = object.GetComponent<CanvasGroup>()) alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
    if (alpha < Invisible) return;

    const double scale = canvas.ScaleFactor();
    const double screenHeight = Screen::height();
    const Rect px{float(rect.x * scale), float(screenHeight - (rect.y + rect.height) * scale),
                  float(rect.width * scale), float(rect.height * scale)};

    const Transform& t = object.transform;
    const bool transformed = !isRoot && (t.rotation.z != 0 || t.scale.x != 1 || t.scale.y != 1);
    if (transformed) {
      const Vec2 pivot = object.rect ? object.rect->pivot : Vec2{0.5f, 0.5f};
      const double px0 = px.x + px.width * pivot.x;
      const double py0 = px.y + px.height * (1 - pivot.y);
      cairo_save(cr);
      cairo_translate(cr, px0, py0);
      // Counter-clockwise in canvas space (y up) is counter-clockwise on screen too.
      cairo_rotate(cr, -t.rotation.z * Pi / 180);
      cairo_scale(cr, t.scale.x, t.scale.y);
      cairo_translate(cr, -px0, -py0);
    }
    const auto* mask = object.GetComponent<RectMask>();
    if (mask && mask->IsActiveAndEnabled()) {
      Clip c;
      cairo_get_matrix(cr, &c.matrix);
      c.rect = px;
      c.parent = clip;
      clips.push_back(c);
      clip = int(clips.size()) - 1;
    }
    if (!transformed || (t.scale.x != 0 && t.scale.y != 0)) {
      for (const auto& c : object.Components()) {
        if (!c->IsActiveAndEnabled()) continue;
        if (auto* image = dynamic_cast<const Image*>(c.get()))
          RecordImage(*image, px, alpha, scale, clip);
        else if (auto* text = dynamic_cast<const Text*>(c.get()))
          RecordText(*text, px, alpha, scale, clip);
      }
      for (const auto& child : object.Children()) RecordElement(*child, rect, alpha, canvas, false, clip);
    }
    if (transformed) cairo_restore(cr);
  }

  void RecordCanvases() {
    ops.clear();
    clips.clear();
    std::stable_sort(canvases.begin(), canvases.end(), [](const CanvasItem& a, const CanvasItem& b) {
      return a.canvas->sortingOrder != b.canvas->sortingOrder ? a.canvas->sortingOrder < b.canvas->sortingOrder
                                                              : a.sequence < b.sequence;
    });
    cairo_identity_matrix(cr);
    if (!canvases.empty()) canvasScale = canvases.front().canvas->ScaleFactor();
    for (const auto& item : canvases) RecordElement(*item.object, {}, 1.0f, *item.canvas, true, -1);
    MarkHidden();
  }

  // The pixels an element paints over entirely, whatever lies below: those
  // of a plain shape at full opacity, its rounded corners left out, within
  // its clips; none for anything turned or partly transparent.
  Rect OpaquePixels(const CanvasOp& op) const {
    if (op.kind != CanvasOp::Kind::Shape || op.filled || op.outline > 0 || op.alpha < 1 || !AxisAligned(op.matrix)) {
      return {};
    }
    Rect solid = InnerPixels(op.matrix, op.rect, op.radius > 0.25 ? op.radius : 0);
    for (int c = op.clip; c >= 0 && !Empty(solid); c = clips[c].parent) {
      if (!AxisAligned(clips[c].matrix)) return {};
      solid = Intersect(solid, InnerPixels(clips[c].matrix, clips[c].rect, 0));
    }
    return solid;
  }

  // A panel over a page hides the page: what lies wholly under an opaque
  // element drawn later is neither drawn nor repainted. The few largest
  // opaque areas are looked at, which finds the panels and cards.
  void MarkHidden() {
    constexpr std::size_t MaxCovers = 8;
    std::array<Rect, MaxCovers> covers;
    std::size_t count = 0;
    const auto area = [](const Rect& r) { return r.width * r.height; };
    for (auto op = ops.rbegin(); op != ops.rend(); ++op) {
      op->hidden = std::any_of(covers.begin(), covers.begin() + std::ptrdiff_t(count),
                               [&](const Rect& cover) { return Inside(op->bounds, cover); });
      if (op->hidden) continue;
      const Rect solid = OpaquePixels(*op);
      if (Empty(solid)) continue;
      if (count < MaxCovers) {
        covers[count++] = solid;
        continue;
      }
      auto smallest = std::min_element(covers.begin(), covers.end(),
                                       [&](const Rect& a, const Rect& b) { return area(a) < area(b); });
      if (area(*smallest) < area(solid)) *smallest = solid;
    }
  }

  // ---- screen elements, drawn from their records

  void ApplyClip(int clip) {
    if (clip < 0) return;
    ApplyClip(clips[clip].parent);
    const Clip& c = clips[clip];
    cairo_set_matrix(cr, &c.matrix);
    cairo_rectangle(cr, c.rect.x, c.rect.y, c.rect.width, c.rect.height);
    cairo_clip(cr);
  }

  void DrawPicture(const std::string& source, const Rect& r, Color tint, float alpha) {
    const bool aligned = PixelAligned(cr);
    const double x0 = aligned ? std::round(r.x) : r.x;
    const double y0 = aligned ? std::round(r.y) : r.y;
    const int w = int(std::lround(aligned ? std::round(r.x + r.width) - x0 : r.width));
    const int h = int(std::lround(aligned ? std::round(r.y + r.height) - y0 : r.height));
    if (w <= 0 || h <= 0) return;
    if (cairo_surface_t* sized = pictures.Sized(source, w, h, tint)) {
      cairo_set_source_surface(cr, sized, x0, y0);
      cairo_rectangle(cr, x0, y0, w, h);
      cairo_clip(cr);
      cairo_paint_with_alpha(cr, alpha);
    }
  }

  // A rounded, outlined or partly filled shape that is only moved and scaled,
  // composited through its mask (made once for its size, fill and place
  // within a pixel). A plain rectangle fills faster than a mask composites,
  // and a turning shape would need a new mask in every frame.
  bool DrawShapeMask(const CanvasOp& op) {
    constexpr double MaxMaskPixels = 512.0 * 512.0;
    const cairo_matrix_t& m = op.matrix;
    if (!AxisAligned(m) || (op.radius <= 0.25 && op.outline <= 0 && !op.filled)) return false;
    const double x = m.xx * op.rect.x + m.x0, y = m.yy * op.rect.y + m.y0;
    // A pixel of room on each side for the antialiased edges.
    const double maskX = std::floor(x) - 1, maskY = std::floor(y) - 1;
    const int width = int(std::ceil(x - maskX + m.xx * op.rect.width)) + 1;
    const int height = int(std::ceil(y - maskY + m.yy * op.rect.height)) + 1;
    if (op.rect.width <= 0 || op.rect.height <= 0 || double(width) * height > MaxMaskPixels) return false;
    const ShapeMasks::Key key{x - maskX,
                              y - maskY,
                              m.xx,
                              m.yy,
                              op.rect.width,
                              op.rect.height,
                              op.radius,
                              op.outline,
                              op.filled,
                              op.fillMethod,
                              op.filled ? op.fillAmount : 1};
    cairo_surface_t* mask = shapes.Find(key);
    if (!mask) {
      mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
      cairo_t* mc = cairo_create(mask);
      // Drawn from the key alone, so the same key always gives the same pixels.
      cairo_matrix_t at{key.scaleX, 0, 0, key.scaleY, key.offsetX, key.offsetY};
      cairo_set_matrix(mc, &at);
      ShapePath(mc, {0, 0, float(key.width), float(key.height)}, key.radius, key.outline, key.filled, key.fillMethod,
                key.fillAmount);
      cairo_fill(mc);
      cairo_destroy(mc);
      shapes.Keep(key, mask);
    }
    cairo_identity_matrix(cr);
    cairo_set_source_rgba(cr, op.color.r, op.color.g, op.color.b, op.alpha);
    cairo_mask_surface(cr, mask, maskX, maskY);
    return true;
  }

  void DrawOp(const CanvasOp& op) {
    cairo_save(cr);
    ApplyClip(op.clip);
    cairo_set_matrix(cr, &op.matrix);
    const Rect& r = op.rect;
    switch (op.kind) {
      case CanvasOp::Kind::Shape:
        if (DrawShapeMask(op)) break;
        ShapePath(cr, r, op.radius, op.outline, op.filled, op.fillMethod, op.fillAmount);
        cairo_set_source_rgba(cr, op.color.r, op.color.g, op.color.b, op.alpha);
        cairo_fill(cr);
        break;
      case CanvasOp::Kind::Picture:
        if (op.filled) ClipToFill(cr, r, op.fillMethod, op.fillAmount);
        DrawPicture(op.source, op.target, op.color, op.alpha);
        break;
      case CanvasOp::Kind::Text: {
        const TextCache::Mask& mask = texts.Get(op.text, op.textSize, op.wrapWidth, op.alignment);
        cairo_set_source_rgba(cr, op.color.r, op.color.g, op.color.b, op.alpha);
        cairo_mask_surface(cr, mask.surface, op.textX, op.textY);
        break;
      }
    }
    cairo_restore(cr);
  }

  // ---- what changed

  // The parts of the screen elements' drawing that differ from the last
  // frame's; the whole frame when the elements themselves came or went.
  void CompareCanvases() {
    const Rect whole{0, 0, float(frame.width), float(frame.height)};
    if (ops.size() != lastOps.size()) {
      damage.push_back(whole);
      return;
    }
    for (std::size_t i = 0; i < ops.size(); ++i) {
      const CanvasOp& a = ops[i];
      const CanvasOp& b = lastOps[i];
      if (a.key != b.key) {
        damage.assign(1, whole);
        return;
      }
      // Under an opaque element then and now: whatever changed never shows.
      if (a.hidden && b.hidden) continue;
      if (SameDrawing(a, b) && a.bounds == b.bounds && SameClips(clips, a.clip, lastClips, b.clip)) continue;
      damage.push_back(a.bounds);
      damage.push_back(b.bounds);
    }
  }

  // Many small parts (moving dust) gathered on a grid of tiles: the marked
  // tiles of each row in runs, runs of the same columns in consecutive rows
  // joined. What is repainted stays near the parts, whatever their number.
  void MergeDamageOnTiles() {
    constexpr int Tile = 32;
    const int columns = (frame.width + Tile - 1) / Tile, rows = (frame.height + Tile - 1) / Tile;
    tiles.assign(std::size_t(columns) * rows, 0);
    for (const Rect& r : damage) {
      const int x0 = std::max(0, int(r.x) / Tile), y0 = std::max(0, int(r.y) / Tile);
      const int x1 = std::min(columns - 1, int(std::ceil(r.x + r.width) - 1) / Tile);
      const int y1 = std::min(rows - 1, int(std::ceil(r.y + r.height) - 1) / Tile);
      for (int y = y0; y <= y1; ++y) std::fill_n(tiles.begin() + std::ptrdiff_t(y * columns + x0), x1 - x0 + 1, 1);
    }
    damage.clear();
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < columns;) {
        if (!tiles[std::size_t(y * columns + x)]) {
          ++x;
          continue;
        }
        const int from = x;
        while (x < columns && tiles[std::size_t(y * columns + x)]) ++x;
        const Rect run = Intersect({float(from * Tile), float(y * Tile), float((x - from) * Tile), float(Tile)},
                                   {0, 0, float(frame.width), float(frame.height)});
        auto above = std::find_if(damage.begin(), damage.end(), [&run](const Rect& r) {
          return r.x == run.x && r.width == run.width && r.y + r.height == run.y;
        });
        if (above != damage.end())
          above->height += run.height;
        else
          damage.push_back(run);
      }
    }
  }

  // Overlapping or near parts merged, and few enough to clip by.
  void MergeDamage() {
    constexpr std::size_t MaxParts = 8;
    tiled = damage.size() > MaxParts;
    if (tiled) {
      MergeDamageOnTiles();
      return;
    }
    constexpr float Near = 16;
    bool merged = true;
    while (merged) {
      merged = false;
      for (std::size_t i = 0; i < damage.size() && !merged; ++i) {
        for (std::size_t j = i + 1; j < damage.size() && !merged; ++j) {
          const Rect& a = damage[i];
          const Rect& b = damage[j];
          if (a.x > b.x + b.width + Near || b.x > a.x + a.width + Near || a.y > b.y + b.height + Near ||
              b.y > a.y + a.height + Near) {
            continue;
          }
          damage[i] = Union(a, b);
          damage.erase(damage.begin() + std::ptrdiff_t(j));
          merged = true;
        }
      }
    }
    if (damage.size() > MaxParts) {
      Rect all;
      for (const Rect& r : damage) all = Union(all, r);
      damage.assign(1, all);
    }
  }

  static void Copy(const Bitmap& from, Bitmap& to, const Rect& r) {
    const int x0 = int(r.x), y0 = int(r.y), w = int(r.width), h = int(r.height);
    for (int y = y0; y < y0 + h; ++y) {
      const std::size_t at = std::size_t(y) * from.width + x0;
      std::copy_n(from.pixels.data() + at, w, to.pixels.data() + at);
    }
  }

  static bool Touches(const Rect& a, const Rect& b) { return !Empty(Intersect(a, b)); }

  // The damaged parts drawn on a copy of the world with a margin around each,
  // then only the parts themselves copied into the frame: where an edge
  // crosses a clip, its pixels come out a shade off those of a whole frame.
  void RepaintDamage(bool dustMoved) {
    constexpr float Margin = 8;
    const Rect whole{0, 0, float(frame.width), float(frame.height)};
    if (!scratchSurface || scratch.width != frame.width || scratch.height != frame.height) {
      if (scratchCr) cairo_destroy(scratchCr);
      if (scratchSurface) cairo_surface_destroy(scratchSurface);
      scratch = Bitmap(frame.width, frame.height);
      scratchSurface =
          cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(scratch.pixels.data()),
                                              CAIRO_FORMAT_ARGB32, frame.width, frame.height, frame.width * 4);
      scratchCr = cairo_create(scratchSurface);
    }
    std::vector<Rect> wide;
    for (const Rect& r : damage) {
      wide.push_back(Intersect({r.x - Margin, r.y - Margin, r.width + 2 * Margin, r.height + 2 * Margin}, whole));
    }
    if (dustMoved) {
      for (const Rect& r : tiled ? damage : wide) RefreshWorld(r);
    }
    cairo_t* frameCr = cr;
    cr = scratchCr;
    cairo_surface_flush(scratchSurface);
    for (const Rect& r : tiled ? damage : wide) Copy(worldLayer, scratch, r);
    cairo_surface_mark_dirty(scratchSurface);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    // Parts on tiles cut through elements anywhere, and a clip across an edge
    // draws it a shade off: there every element that touches a part is drawn
    // whole instead, and only the parts are taken.
    if (!tiled) {
      for (const Rect& r : wide) cairo_rectangle(cr, r.x, r.y, r.width, r.height);
      cairo_clip(cr);
    }
    for (const auto& op : ops) {
      if (op.hidden) continue;
      for (const Rect& r : tiled ? damage : wide) {
        if (!Touches(op.bounds, r)) continue;
        DrawOp(op);
        break;
      }
    }
    cairo_restore(cr);
    cairo_surface_flush(scratchSurface);
    cr = frameCr;
    cairo_surface_flush(surface);
    for (const Rect& r : damage) Copy(scratch, frame, r);
    cairo_surface_mark_dirty(surface);
  }

  const Bitmap& Render() {
    const auto began = std::chrono::steady_clock::now();
    Resize(std::max(1, Screen::width()), std::max(1, Screen::height()));
    canvases.clear();
    world.clear();
    camera = nullptr;
    glowSettings = nullptr;
    sequence = 0;
    for (Scene* scene : SceneManager::LoadedScenes()) {
      for (const auto& root : scene->Roots()) Gather(*root, false);
    }
    RecordWorld();
    RecordCanvases();

    damage.clear();
    const Rect whole{0, 0, float(frame.width), float(frame.height)};
    const bool worldChanged = !(worldRecord == lastWorldRecord);
    const bool dustMoved = !(dust == lastDust);
    if (!incremental || !drawn || worldChanged) {
      DrawWorld();
      cairo_surface_flush(surface);
      worldLayer = frame;
      for (const auto& op : ops) {
        if (!op.hidden) DrawOp(op);
      }
      damage.push_back(whole);
    } else {
      CompareCanvases();
      if (dustMoved) AddDustDamage();
      MergeDamage();
      if (!damage.empty()) RepaintDamage(dustMoved);
    }
    cairo_surface_flush(surface);
    drawn = true;
    std::swap(worldRecord, lastWorldRecord);
    std::swap(dust, lastDust);
    std::swap(ops, lastOps);
    std::swap(clips, lastClips);

    // A quiet frame lays out one text a screen will show later.
    constexpr auto Quiet = std::chrono::milliseconds(8);
    if (canvasScale > 0 && std::chrono::steady_clock::now() - began < Quiet) texts.PrepareNext(canvasScale);
    pictures.EndFrame();
    texts.EndFrame();
    shapes.EndFrame();
    return frame;
  }
};

CairoRenderer::CairoRenderer() : state_(std::make_unique<State>()) {}
CairoRenderer::~CairoRenderer() = default;

const Bitmap& CairoRenderer::Render() { return state_->Render(); }
const std::vector<Rect>& CairoRenderer::Damage() const { return state_->damage; }
void CairoRenderer::SetIncremental(bool incremental) { state_->incremental = incremental; }

}  // namespace engine
