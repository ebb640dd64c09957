/*
 * Composes each icon from squares, bars and discs in two colours. Draw makes the round badge and a
 * glyph box on it, then hands a Pen to the function for the motif. Nothing is truly cut out: a
 * hole is a shape in the badge's colour laid over earlier ink, so the order of calls within a
 * glyph matters. Tint later finds the ink by the name Pen gave it.
 */
#include "app/pages/category_icon_art.h"

#include <cmath>
#include <string>

#include "app/ui/panel_frame.h"
#include "engine/ui/image.h"

namespace app {
namespace {

// The ratio of a square's diagonal to its side, needed wherever a square is turned by 45 degrees.
constexpr float Root2 = 1.41421356f;

// Draws in units of the glyph box; the badge around it is large enough that
// cut-outs anywhere in the box stay on the badge.
class Pen {
 public:
  Pen(engine::GameObject* box, float unit, engine::Color ink, engine::Color hole)
      : box_(box), unit_(unit), ink_(ink), hole_(hole) {}

  void Ink(engine::Vec2 size, engine::Vec2 at, float radius = 0, float rotation = 0) const {
    Shape(CategoryIconArt::InkName, size, at, ink_, radius, rotation);
  }
  void Disc(float diameter, engine::Vec2 at) const { Ink({diameter, diameter}, at, diameter / 2); }
  void Hole(engine::Vec2 size, engine::Vec2 at, float radius = 0, float rotation = 0) const {
    Shape("Cut", size, at, hole_, radius, rotation);
  }
  void HoleDisc(float diameter, engine::Vec2 at) const { Hole({diameter, diameter}, at, diameter / 2); }

 private:
  void Shape(const char* name, engine::Vec2 size, engine::Vec2 at, engine::Color color, float radius,
             float rotation) const {
    // Size, place and radius scale with the glyph box; rotation stays in degrees.
    PanelFrame::AddShape(box_, name, size * unit_, at * unit_, color, radius * unit_, rotation);
  }

  engine::GameObject* box_;
  float unit_;
  engine::Color ink_;
  engine::Color hole_;
};

void Heart(const Pen& p) {
  const float side = 0.5f;
  // Puts each disc's centre on the middle of an upper edge of the turned square: half the side,
  // 0.25, along a diagonal is about 0.177 on each axis. The discs are as wide as the edge, so they
  // round it off into the two lobes.
  const float reach = side / (2 * Root2);
  p.Ink({side, side}, {0, -0.04f}, 0.04f, 45);
  p.Disc(side, {-reach, -0.04f + reach});
  p.Disc(side, {reach, -0.04f + reach});
}

void Sparkle(const Pen& p, engine::Vec2 at, float tip) {
  // A square turned by 45 degrees reaches exactly tip from its centre when its side is tip *
  // Root2.
  const float side = tip * Root2;
  p.Ink({side, side}, at, 0, 45);
  const float cut = 1.56f * tip;
  // Measured along the diagonal, so each disc's centre lies 0.8 tip out on both axes. Its radius
  // of 0.78 tip stops just short of the axes, which leaves four thin points with hollow sides.
  const float reach = 0.8f * tip * Root2;
  for (engine::Vec2 towards : {engine::Vec2{1, 1}, engine::Vec2{-1, 1}, engine::Vec2{1, -1}, engine::Vec2{-1, -1}}) {
    p.HoleDisc(cut, at + towards * (reach / Root2));
  }
}

void Moon(const Pen& p) {
  p.Disc(0.72f, {-0.04f, 0});
  // The smaller disc covers the upper right of the larger one and leaves a crescent.
  p.HoleDisc(0.6f, {0.18f, 0.12f});
}

void Coin(const Pen& p) {
  p.Disc(0.72f, {});
  p.HoleDisc(0.54f, {});
  p.Disc(0.4f, {});
  p.Hole({0.07f, 0.24f}, {}, 0.035f);
}

void Cross(const Pen& p) {
  p.Ink({0.64f, 0.22f}, {}, 0.08f);
  p.Ink({0.22f, 0.64f}, {}, 0.08f);
}

void Rings(const Pen& p) {
  // The right ring is drawn whole after the left one, so its hole also clears the part of the left
  // ring inside it.
  for (float x : {-0.14f, 0.14f}) {
    p.Disc(0.5f, {x, 0});
    p.HoleDisc(0.34f, {x, 0});
  }
}

void Growth(const Pen& p) {
  const float heights[] = {0.3f, 0.46f, 0.64f};
  for (int i = 0; i < 3; ++i) {
    const float h = heights[i];
    // The centre is the base plus half the height, so the bars all stand on -0.32: a height of 0.3
    // is centred at -0.17, one of 0.64 at 0.
    p.Ink({0.16f, h}, {-0.22f + 0.22f * static_cast<float>(i), -0.32f + h / 2}, 0.04f);
  }
}

void Sun(const Pen& p) {
  p.Disc(0.38f, {});
  for (int i = 0; i < 8; ++i) {
    const float angle = static_cast<float>(i) * 45.0f;
    const float rad = angle * 3.14159265f / 180.0f;
    // Sine for x and cosine for y start at the top and go clockwise, and the negative rotation
    // turns the ray along. At 90 degrees it sits at (0.34, 0), lying flat and pointing outwards.
    p.Ink({0.08f, 0.16f}, {0.34f * std::sin(rad), 0.34f * std::cos(rad)}, 0.04f, -angle);
  }
}

void Flower(const Pen& p) {
  for (int i = 0; i < 5; ++i) {
    const float rad = static_cast<float>(i) * 72.0f * 3.14159265f / 180.0f;
    // Neighbouring petals are about 0.235 apart and 0.3 wide, so they merge into one shape.
    p.Disc(0.3f, {0.2f * std::sin(rad), 0.2f * std::cos(rad)});
  }
  p.HoleDisc(0.16f, {});
}

void Mountain(const Pen& p) {
  p.Ink({0.5f, 0.5f}, {-0.1f, -0.12f}, 0.03f, 45);
  p.Ink({0.36f, 0.36f}, {0.17f, -0.2f}, 0.03f, 45);
  // Covers the lower tips of both turned squares up to -0.45 + 0.15 = -0.3, giving the peaks a
  // flat foot.
  p.Hole({0.8f, 0.3f}, {0, -0.45f});
}

void Gem(const Pen& p) {
  p.Ink({0.5f, 0.5f}, {}, 0.05f, 45);
  p.Hole({0.7f, 0.05f}, {0, 0.07f});
  p.Hole({0.05f, 0.26f}, {0, -0.08f});
}

void Target(const Pen& p) {
  p.Disc(0.72f, {});
  p.HoleDisc(0.52f, {});
  p.Disc(0.32f, {});
  p.HoleDisc(0.14f, {});
}

void Stars(const Pen& p) {
  Sparkle(p, {-0.08f, -0.06f}, 0.3f);
  Sparkle(p, {0.24f, 0.24f}, 0.14f);
  Sparkle(p, {0.26f, -0.24f}, 0.09f);
}

}  // namespace

engine::GameObject* CategoryIconArt::Draw(engine::GameObject* parent, int motif, float diameter, engine::Color ink,
                                          engine::Color badge) {
  auto* icon =
      PanelFrame::AddShape(parent, "Icon" + std::to_string(motif), {diameter, diameter}, {}, badge, diameter / 2)
          ->gameObject();
  auto* box = icon->AddChild("Glyph");
  box->rect = engine::RectTransform::Stretch();
  // A box corner lies 0.707 units from the centre and the badge's edge 0.75, so the whole box fits
  // on the badge. A diameter of 60 gives a unit of 40.
  const Pen pen(box, diameter / 1.5f, ink, badge);
  switch (motif) {
    case 0: Heart(pen); break;
    case 1: Sparkle(pen, {}, 0.36f); break;
    case 2: Moon(pen); break;
    case 3: Coin(pen); break;
    case 4: Cross(pen); break;
    case 5: Rings(pen); break;
    case 6: Growth(pen); break;
    case 7: Sun(pen); break;
    case 8: Flower(pen); break;
    case 9: Mountain(pen); break;
    case 10: Gem(pen); break;
    case 11: Target(pen); break;
    case 12:
      // Drawn before the sparkle, whose hole discs also bite into the crescent behind it.
      Moon(pen);
      Sparkle(pen, {0.22f, -0.2f}, 0.1f);
      break;
    // Takes 13, the last number below Count, and any number without a case of its own.
    default: Stars(pen); break;
  }
  return icon;
}

void CategoryIconArt::Tint(engine::GameObject* icon, engine::Color ink) {
  if (!icon) return;
  for (const auto& child : icon->Children()) {
    if (child->Name() == InkName) {
      if (auto* image = child->GetComponent<engine::Image>()) image->color = ink;
    }
    // The ink lies below the glyph box, not directly under the icon, so the search has to go down
    // the tree. The badge and the cuts have other names and keep their colour.
    Tint(child.get(), ink);
  }
}

}  // namespace app
