#include "engine/render/cairo_renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/render/dot_painter.h"
#include "engine/render/glow_filter.h"
#include "engine/render/picture_cache.h"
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
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  PictureCache pictures;
  TextCache texts;
  GlowFilter glow;

  // Gathered from the scenes for the frame being drawn.
  std::vector<CanvasItem> canvases;
  std::vector<WorldItem> world;
  const Camera* camera = nullptr;
  const GlowSettings* glowSettings = nullptr;
  int sequence = 0;

  ~State() { Release(); }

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

  // ---- world objects, through the camera

  void DrawSprite(const SpriteRenderer& sprite) {
    const WorldPose pose = WorldSpace::PoseOf(*sprite.gameObject());
    const Vec2 centre = camera->WorldToScreenPoint(pose.position);
    const float ppu = camera->PixelsPerUnit();
    const double w = sprite.size.x * pose.scale.x * ppu;
    const double h = sprite.size.y * pose.scale.y * ppu;
    if (sprite.source.empty()) {
      // A dot is round: the larger side of the size decides its diameter.
      cairo_surface_flush(surface);
      DotPainter::Paint(frame, centre, float(std::max(std::abs(w), std::abs(h)) / 2), sprite.color, sprite.additive);
      cairo_surface_mark_dirty(surface);
      return;
    }
    const int pw = int(std::lround(std::abs(w)));
    const int ph = int(std::lround(std::abs(h)));
    cairo_surface_t* picture = pictures.Sized(sprite.source, pw, ph, sprite.color);
    if (!picture) return;
    cairo_save(cr);
    cairo_translate(cr, centre.x, centre.y);
    cairo_rotate(cr, -pose.rotation * Pi / 180);
    cairo_rectangle(cr, -pw / 2.0, -ph / 2.0, pw, ph);
    cairo_clip(cr);
    cairo_set_source_surface(cr, picture, -pw / 2.0, -ph / 2.0);
    if (sprite.additive) cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    cairo_paint_with_alpha(cr, std::clamp(sprite.color.a, 0.0f, 1.0f));
    cairo_restore(cr);
  }

  void DrawParticles(const ParticleSystem& system) {
    const float ppu = camera->PixelsPerUnit();
    const Vec3 origin = system.worldSpace ? Vec3{} : WorldSpace::PositionOf(*system.gameObject());
    cairo_surface_flush(surface);
    for (const auto& p : system.Particles()) {
      Color c = p.color;
      // Fading out over the particle's life.
      c.a *= 1 - p.age / p.lifetime;
      DotPainter::Paint(frame, camera->WorldToScreenPoint(origin + p.position), p.size * ppu / 2, c, true);
    }
    cairo_surface_mark_dirty(surface);
  }

  // A trail is a row of overlapping soft dots, so the ribbon has no seams at its joints.
  void DrawTrail(const TrailRenderer& trail) {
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
    cairo_surface_flush(surface);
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
        DotPainter::Paint(frame, at, width / 2, c, trail.additive);
      }
      s += step;
    }
    cairo_surface_mark_dirty(surface);
  }

  void DrawWorld() {
    std::stable_sort(world.begin(), world.end(), [](const WorldItem& a, const WorldItem& b) {
      return a.sortingOrder != b.sortingOrder ? a.sortingOrder < b.sortingOrder : a.sequence < b.sequence;
    });
    for (const auto& item : world) {
      if (auto* sprite = dynamic_cast<const SpriteRenderer*>(item.component))
        DrawSprite(*sprite);
      else if (auto* system = dynamic_cast<const ParticleSystem*>(item.component))
        DrawParticles(*system);
      else if (auto* trail = dynamic_cast<const TrailRenderer*>(item.component))
        DrawTrail(*trail);
    }
  }

  // ---- screen elements

  void DrawImage(const Image& image, const Rect& r, float alpha, double scale) {
    if (image.filled && image.fillAmount <= 0) return;
    const float a = std::clamp(image.color.a, 0.0f, 1.0f) * alpha;
    if (a < Invisible) return;
    cairo_save(cr);
    if (image.filled && image.fillAmount < 1) ClipToFill(cr, r, image.fillMethod, image.fillAmount);
    if (image.source.empty()) {
      RoundedRectangle(cr, r.x, r.y, r.width, r.height, image.cornerRadius * scale);
      cairo_set_source_rgba(cr, image.color.r, image.color.g, image.color.b, a);
      cairo_fill(cr);
    } else if (const Bitmap* original = pictures.Original(image.source)) {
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
      DrawPicture(image.source, target, image.color, a);
    }
    cairo_restore(cr);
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

  void DrawText(const Text& text, const Rect& r, float alpha, double scale) {
    if (text.text.empty() || text.fontSize <= 0) return;
    const float a = std::clamp(text.color.a, 0.0f, 1.0f) * alpha;
    if (a < Invisible) return;
    const int wrapWidth = text.wrap ? std::max(1, int(std::lround(r.width))) : 0;
    const TextCache::Mask& mask = texts.Get(text.text, text.fontSize * scale, wrapWidth, text.alignment);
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
    cairo_set_source_rgba(cr, text.color.r, text.color.g, text.color.b, a);
    cairo_mask_surface(cr, mask.surface, x, y);
  }

  void DrawElement(const GameObject& object, const Rect& parent, float alpha, const Canvas& canvas, bool isRoot) {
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
    const bool clipped = mask && mask->IsActiveAndEnabled();
    if (clipped) {
      cairo_save(cr);
      cairo_rectangle(cr, px.x, px.y, px.width, px.height);
      cairo_clip(cr);
    }
    if (!transformed || (t.scale.x != 0 && t.scale.y != 0)) {
      for (const auto& c : object.Components()) {
        if (!c->IsActiveAndEnabled()) continue;
        if (auto* image = dynamic_cast<const Image*>(c.get()))
          DrawImage(*image, px, alpha, scale);
        else if (auto* text = dynamic_cast<const Text*>(c.get()))
          DrawText(*text, px, alpha, scale);
      }
      for (const auto& child : object.Children()) DrawElement(*child, rect, alpha, canvas, false);
    }
    if (clipped) cairo_restore(cr);
    if (transformed) cairo_restore(cr);
  }

  void DrawCanvases() {
    std::stable_sort(canvases.begin(), canvases.end(), [](const CanvasItem& a, const CanvasItem& b) {
      return a.canvas->sortingOrder != b.canvas->sortingOrder ? a.canvas->sortingOrder < b.canvas->sortingOrder
                                                              : a.sequence < b.sequence;
    });
    for (const auto& item : canvases) DrawElement(*item.object, {}, 1.0f, *item.canvas, true);
  }

  const Bitmap& Render() {
    Resize(std::max(1, Screen::width()), std::max(1, Screen::height()));
    canvases.clear();
    world.clear();
    camera = nullptr;
    glowSettings = nullptr;
    sequence = 0;
    for (Scene* scene : SceneManager::LoadedScenes()) {
      for (const auto& root : scene->Roots()) Gather(*root, false);
    }

    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (camera) {
      const Color& bg = camera->backgroundColor;
      cairo_set_source_rgba(cr, bg.r, bg.g, bg.b, bg.a);
    } else {
      cairo_set_source_rgba(cr, 0, 0, 0, 0);
    }
    cairo_paint(cr);
    cairo_restore(cr);

    if (camera) DrawWorld();
    // The glow is the world's light: screens drawn over the field stay crisp and readable.
    if (glowSettings) {
      cairo_surface_flush(surface);
      glow.Apply(frame, *glowSettings);
      cairo_surface_mark_dirty(surface);
    }
    DrawCanvases();
    cairo_surface_flush(surface);

    pictures.EndFrame();
    texts.EndFrame();
    return frame;
  }
};

CairoRenderer::CairoRenderer() : state_(std::make_unique<State>()) {}
CairoRenderer::~CairoRenderer() = default;

const Bitmap& CairoRenderer::Render() { return state_->Render(); }

}  // namespace engine
