/*
 * Draws small scenes with CairoRenderer and checks the result pixel by pixel: layout, opacity,
 * fills, text, draw order, masks, pictures, the world camera and glow, and the incremental
 * repaint. The fixture sets a 460 x 959 screen, so positions can be worked out by hand: the centre
 * is (230, 479.5), and one world unit is about 96 pixels. LoadCanvas builds a scene, Render draws
 * it with the fixture's one renderer, and a test that runs several cases calls ResetEngine before
 * it loads the next. The later tests compare that renderer, which keeps state between frames, with
 * other renderers that are new or have incremental drawing switched off, so a wrong repaint shows
 * up as a differing pixel.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/screen.h"
#include "engine/render/cairo_renderer.h"
#include "engine/render/decoded_pictures.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/text.h"
#include "engine/world/camera.h"
#include "engine/world/glow_settings.h"
#include "engine/world/particle_system.h"
#include "engine/world/sprite_renderer.h"
#include "engine/world/trail_renderer.h"
#include "frame_loop_test.h"
#include "temp_folder.h"

namespace engine::test {
namespace {

// Holds the screen size and the one renderer that a test's frames share. Some tests count on that
// renderer remembering earlier frames, such as the check that a missing picture is logged once, so
// they must draw through Render and not through a renderer made for each frame.
class RenderTest : public FrameLoopTest {
 protected:
  void SetUp() override {
    FrameLoopTest::SetUp();
    // Set after the base class is ready, so a test starts from this size and the pixel positions
    // written in the tests hold.
    Screen::Set(460, 959, 160);
  }
  void TearDown() override {
    FrameLoopTest::TearDown();
    // Several tests change the screen size, so it is put back here and the change does not leak
    // into whatever runs next.
    Screen::Set(460, 959, 160);
  }

  // A scene with one canvas filling the screen; build adds to the canvas.
  GameObject* LoadCanvas(const std::function<void(GameObject& canvas, Scene& scene)>& build) {
    // Filled in by the callback and read right after Load, which works only because the scene is
    // built before Load returns. The same holds for the references that the tests' own callbacks
    // capture.
    GameObject* canvas = nullptr;
    Load([&](Scene& scene) {
      canvas = scene.AddRoot(GameObject::Create("Canvas"));
      canvas->AddComponent<Canvas>();
      build(*canvas, scene);
    });
    return canvas;
  }

  // Returns a reference, not a copy. A test that needs a frame after a later render copies the
  // bitmap or its pixels first, as the glow test does.
  const Bitmap& Render() { return renderer.Render(); }

  CairoRenderer renderer;
};

// Returns the component, so a caller can go on to set its fill, corners or source; the object it
// sits on is reached through gameObject(). The parent may be the canvas or any object below it.
Image* AddImage(GameObject& parent, const std::string& name, RectTransform rect, Color color) {
  auto* o = parent.AddChild(name);
  o->rect = rect;
  auto* image = o->AddComponent<Image>();
  image->color = color;
  return image;
}

// Anchored to fractions of the parent, no margins.
RectTransform Anchored(Vec2 min, Vec2 max) { return {min, max, {0.5f, 0.5f}, {0, 0}, {0, 0}}; }

struct Box {
  int x0, y0, x1, y1;  // pixels, x1 and y1 excluded
};

// The box is not clipped to the bitmap, so callers must keep it within the frame. A region is
// fully covered when the count equals (x1 - x0) * (y1 - y0), and empty when it is 0.
int CountPixels(const Bitmap& b, Box box, const std::function<bool(std::uint32_t)>& is) {
  int n = 0;
  for (int y = box.y0; y < box.y1; ++y) {
    for (int x = box.x0; x < box.x1; ++x) n += is(b.At(x, y)) ? 1 : 0;
  }
  return n;
}

// A pixel that an edge covers by half has an alpha of about 128 and does not count. This matters
// because the screen height is odd, so centred shapes often begin and end in the middle of a row.
bool Opaque(std::uint32_t p) { return Bitmap::Alpha(p) > 128; }
// Full alpha is required as well as low red, because an empty pixel also has a red of 0 and would
// otherwise pass for ink. Tests that count ink therefore put white paper under the text.
bool Dark(std::uint32_t p) { return Bitmap::Alpha(p) == 255 && Bitmap::Red(p) < 128; }
const Color Red{1, 0, 0, 1};
const Color White{1, 1, 1, 1};
const Color Black{0, 0, 0, 1};

TEST_F(RenderTest, ElementsLandInTheirRectanglesAtEveryScreenSize) {
  struct Case {
    int width, height;
  };
  for (Case c : {Case{460, 959}, Case{920, 1918}, Case{360, 640}}) {
    Screen::Set(c.width, c.height, 160);
    LoadCanvas([](GameObject& canvas, Scene&) { AddImage(canvas, "Top", Anchored({0, 0.5f}, {1, 1}), Red); });
    const Bitmap& frame = Render();
    const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height);
    ASSERT_EQ(frame.width, c.width) << name;
    ASSERT_EQ(frame.height, c.height) << name;
    // With a height of 959 the edge lies at 479.5, so row 479 is half covered. Integer division
    // gives 479: the first check stops before that row and the second starts at 480, leaving the
    // mixed row out of both.
    const int half = c.height / 2;
    EXPECT_EQ(CountPixels(frame, {0, 0, c.width, half}, Opaque), c.width * half) << name << ": the top half is red";
    EXPECT_EQ(CountPixels(frame, {0, half + 1, c.width, c.height}, Opaque), 0) << name << ": the bottom half is empty";
    EXPECT_EQ(frame.At(c.width / 2, half / 2), 0xFFFF0000u) << name;
    ResetEngine();
  }
}

TEST_F(RenderTest, OpacityGroupsMultiplyDownTheTree) {
  struct Case {
    std::vector<float> groups;
    int alpha;
  };
  // The expected alpha is 255 times the product of the groups: 0.5 * 1 * 0.25 is 0.125, which
  // gives 31.9, or 32. A single 0 hides the image whatever the others are.
  for (const Case& c :
       {Case{{1}, 255}, Case{{0.5f}, 128}, Case{{0.5f, 0.5f}, 64}, Case{{0.5f, 1, 0.25f}, 32}, Case{{0.8f, 0}, 0}}) {
    LoadCanvas([&](GameObject& canvas, Scene&) {
      GameObject* parent = &canvas;
      for (float alpha : c.groups) {
        parent = parent->AddChild("Group");
        parent->AddComponent<CanvasGroup>()->alpha = alpha;
      }
      AddImage(*parent, "Red", RectTransform::Stretch(), Red);
    });
    const std::uint32_t p = Render().At(100, 100);
    EXPECT_NEAR(Bitmap::Alpha(p), c.alpha, 1) << c.groups.size() << " groups";
    // Colours are stored multiplied by their alpha, so pure red at half opacity has a red of 128
    // and not 255. That is why red is compared with the same number as alpha.
    EXPECT_NEAR(Bitmap::Red(p), c.alpha, 1) << "premultiplied";
    ResetEngine();
  }
}

TEST_F(RenderTest, FilledImagesShowTheirFraction) {
  // A 200 x 200 square in the middle: pixels 130..330 across, 379..579 down.
  const Box square{130, 380, 330, 580};
  struct Case {
    FillMethod method;
    float amount;
    Box covered;  // a region that must be fully covered
    Box empty;    // a region that must be empty
  };
  // The boxes stay a few pixels away from the fill's edge. A horizontal quarter of 200 is 50
  // pixels, so it ends at 180: covered up to 178, empty from 182. The vertical fill rises from the
  // bottom, and its edge is at 579.5 - 50 = 529.5. The radial fill starts at the top and runs
  // clockwise, so 0.25 is the top right quarter and 0.75 leaves only the top left one empty.
  const Case cases[] = {
      {FillMethod::Horizontal, 0.25f, {132, 382, 178, 578}, {182, 380, 330, 580}},
      {FillMethod::Vertical, 0.25f, {132, 532, 328, 578}, {130, 380, 330, 528}},
      {FillMethod::Radial360, 0.25f, {234, 382, 328, 476}, {130, 380, 226, 580}},
      {FillMethod::Radial360, 0.75f, {132, 484, 226, 578}, {132, 382, 226, 476}},
  };
  for (const Case& c : cases) {
    LoadCanvas([&](GameObject& canvas, Scene&) {
      auto* image = AddImage(canvas, "Bar", RectTransform::Centered({200, 200}), Red);
      image->filled = true;
      image->fillMethod = c.method;
      image->fillAmount = c.amount;
    });
    const Bitmap& frame = Render();
    const std::string name = std::to_string(static_cast<int>(c.method)) + " at " + std::to_string(c.amount);
    // The half-covered rows at the top and bottom do not count as opaque, so the share comes out
    // slightly below the amount. The tolerance of 0.02 takes that in.
    const double share = CountPixels(frame, square, Opaque) / (200.0 * 200.0);
    EXPECT_NEAR(share, c.amount, 0.02) << name;
    const Box& f = c.covered;
    EXPECT_EQ(CountPixels(frame, f, Opaque), (f.x1 - f.x0) * (f.y1 - f.y0)) << name;
    EXPECT_EQ(CountPixels(frame, c.empty, Opaque), 0) << name;
    ResetEngine();
  }
}

TEST_F(RenderTest, AnOutlinedDiscIsAHollowRingThatFillsLikeAnyImage) {
  // A ring of 200 across and 20 wide in the middle: pixels 130..330 across, 380..580 down.
  struct Case {
    float amount;
    bool topLeftBand;  // the band just left of the top, the last of a clockwise fill
  };
  // An amount of 1.5 must look like a full ring and not wrap round to a half. At 0.75 the last
  // quarter of the turn is missing, and the band left of the top lies in it.
  for (const Case c : {Case{1, true}, Case{1.5f, true}, Case{0.75f, false}}) {
    LoadCanvas([&](GameObject& canvas, Scene&) {
      auto* ring = AddImage(canvas, "Ring", RectTransform::Centered({200, 200}), Red);
      ring->cornerRadius = 100;
      ring->outlineWidth = 20;
      ring->filled = true;
      ring->fillMethod = FillMethod::Radial360;
      ring->fillAmount = c.amount;
    });
    const Bitmap& frame = Render();
    const std::string name = "filled to " + std::to_string(c.amount);
    // The ring's inner radius is 80. The corners of this box are about 42 from the centre, so all
    // of it lies in the hole.
    EXPECT_EQ(CountPixels(frame, {200, 450, 260, 510}, Opaque), 0) << name << ": hollow inside";
    // The ring's top band runs from about y 379.5 to 399.5. This box stays inside it and starts 2
    // pixels right of x 230, where the fill begins, so softened edges do not lower the count.
    EXPECT_EQ(CountPixels(frame, {232, 384, 240, 396}, Opaque), 8 * 12) << name << ": the band right of the top";
    EXPECT_EQ(CountPixels(frame, {220, 384, 228, 396}, Opaque) == 8 * 12, c.topLeftBand) << name;
    ResetEngine();
  }
}

TEST_F(RenderTest, TextDrawsLatinCyrillicAndDevanagariInsideItsRectangle) {
  for (const std::string text : {"Affirmations", "Аффирмации", "प्रतिज्ञान"}) {
    LoadCanvas([&](GameObject& canvas, Scene&) {
      AddImage(canvas, "Paper", RectTransform::Stretch(), White);
      auto* label = canvas.AddChild("Label");
      label->rect = RectTransform::Centered({400, 80});
      auto* t = label->AddComponent<Text>(text);
      t->fontSize = 40;
      t->color = Black;
    });
    const Bitmap& frame = Render();
    // The label spans 30..430 across and 439..519 down.
    const int inside = CountPixels(frame, {30, 439, 430, 520}, Dark);
    EXPECT_GT(inside, 300) << text;
    // The count over the whole frame equals the count inside the label only if no ink falls
    // outside it. The ink count above must be checked too, since a text that was not drawn at all
    // would also pass here.
    EXPECT_EQ(CountPixels(frame, {0, 0, 460, 959}, Dark), inside) << text << ": nothing outside its rectangle";
    ResetEngine();
  }
}

TEST_F(RenderTest, TextAtTwiceTheScreenSizeIsDrawnAtTwiceTheDetailNotEnlarged) {
  // Greys are the edges of letters: the share of ink that is edge shrinks as the letters get more pixels.
  struct Measure {
    int ink = 0, edge = 0, mixedBlocks = 0;
  };
  // Draws the same label at a multiple of the screen size and returns its counts by value, so they
  // outlive the scene that ResetEngine drops. The box to examine is multiplied by the same factor,
  // because the layout grows with the screen.
  auto measure = [this](int scale) {
    Screen::Set(460 * scale, 959 * scale, 160);
    LoadCanvas([](GameObject& canvas, Scene&) {
      AddImage(canvas, "Paper", RectTransform::Stretch(), White);
      auto* label = canvas.AddChild("Label");
      label->rect = RectTransform::Centered({400, 80});
      auto* t = label->AddComponent<Text>("Every day I grow calmer");
      t->fontSize = 30;
      t->color = Black;
    });
    const Bitmap& frame = Render();
    EXPECT_EQ(frame.width, 460 * scale);
    EXPECT_EQ(frame.height, 959 * scale);
    Measure m;
    const Box label{30 * scale, 439 * scale, 430 * scale, 520 * scale};
    for (int y = label.y0; y < label.y1; ++y) {
      for (int x = label.x0; x < label.x1; ++x) {
        const int red = Bitmap::Red(frame.At(x, y));
        m.ink += red < 200 ? 1 : 0;
        // Edge pixels are a subset of ink: a red from 55 to 199 is a partly covered pixel, while
        // below 55 the pixel is almost solid letter.
        m.edge += red >= 55 && red < 200 ? 1 : 0;
      }
    }
    // An enlarged frame is made of 2 x 2 blocks of one colour each.
    for (int y = label.y0; y + 1 < label.y1; y += 2) {
      for (int x = label.x0; x + 1 < label.x1; x += 2) {
        const auto p = frame.At(x, y);
        m.mixedBlocks += p != frame.At(x + 1, y) || p != frame.At(x, y + 1) || p != frame.At(x + 1, y + 1);
      }
    }
    ResetEngine();
    return m;
  };
  const Measure once = measure(1);
  const Measure twice = measure(2);
  ASSERT_GT(once.ink, 300);
  // Twice the width and twice the height give four times the ink. Rounding at the letters' edges
  // shifts this a little, so a ratio from 3 to 5 is accepted.
  EXPECT_NEAR(double(twice.ink) / once.ink, 4, 1) << "the same letters, four times the pixels";
  EXPECT_GT(twice.mixedBlocks, twice.ink / 8) << "finer than the pixels of the smaller frame";
  const double edgeOnce = double(once.edge) / once.ink;
  const double edgeTwice = double(twice.edge) / twice.ink;
  // Edges grow with the length of the outlines, about twice, while ink grows with the area, about
  // four times, so the edge share should come close to half. Plain enlargement would leave the
  // share as it was, which the limit of 0.75 rules out.
  EXPECT_LT(edgeTwice, edgeOnce * 0.75) << "edges as sharp as at the smaller size, not smeared over two pixels";
}

// The first and last columns that hold dark pixels, and the number of rows that do.
struct Ink {
  // The starting values lie outside any real column, so the first dark pixel replaces both. A
  // frame without ink keeps left greater than right and rows at 0.
  int left = 1 << 30, right = -1, rows = 0;
};
Ink InkOf(const Bitmap& b) {
  Ink ink;
  for (int y = 0; y < b.height; ++y) {
    bool any = false;
    for (int x = 0; x < b.width; ++x) {
      if (!Dark(b.At(x, y))) continue;
      any = true;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
    }
    // Counts only rows that hold ink, so the blank space between lines does not add to the height
    // of a wrapped text.
    ink.rows += any ? 1 : 0;
  }
  return ink;
}

TEST_F(RenderTest, TextWrapsWithinItsWidthAndAligns) {
  const std::string longText = "Every day, in every way, I am getting calmer and stronger";
  struct Case {
    TextAlignment alignment;
    bool wrap;
    std::string text;
  };
  std::vector<std::pair<Case, Ink>> inks;
  for (const Case& c : {Case{TextAlignment::Left, false, "Calm"}, Case{TextAlignment::Right, false, "Calm"},
                        Case{TextAlignment::Center, false, "Calm"}, Case{TextAlignment::Left, true, longText}}) {
    LoadCanvas([&](GameObject& canvas, Scene&) {
      AddImage(canvas, "Paper", RectTransform::Stretch(), White);
      auto* label = canvas.AddChild("Label");
      label->rect = RectTransform::Centered({300, 400});  // 80..380 across
      auto* t = label->AddComponent<Text>(c.text);
      t->fontSize = 30;
      t->color = Black;
      t->alignment = c.alignment;
      t->wrap = c.wrap;
    });
    // The ink is measured before ResetEngine and kept by value, so the results of all four cases
    // can be compared after their scenes are gone.
    inks.emplace_back(c, InkOf(Render()));
    ResetEngine();
  }
  // The indices follow the order of the cases in the loop above; a case inserted or moved there
  // must be matched here.
  const Ink left = inks[0].second, right = inks[1].second, centre = inks[2].second, wrapped = inks[3].second;
  // The label spans 80 to 380, so the ink must begin within 6 pixels of the left edge, and for the
  // right-aligned text end within 6 of the right edge. The gap leaves room for the blank margin
  // that letters carry.
  EXPECT_LT(left.left, 86);
  EXPECT_GT(right.right, 374);
  EXPECT_NEAR((centre.left + centre.right) / 2.0, 230, 3);
  EXPECT_GE(wrapped.left, 80);
  EXPECT_LT(wrapped.right, 380) << "wrapped within the width";
  EXPECT_GT(wrapped.rows, 3 * left.rows) << "over several lines";
}

TEST_F(RenderTest, SiblingsAndCanvasesDrawInOrder) {
  const Color Blue{0, 0, 1, 1};
  // Siblings: the later one covers the earlier one.
  LoadCanvas([&](GameObject& canvas, Scene&) {
    AddImage(canvas, "First", RectTransform::Stretch(), Red);
    AddImage(canvas, "Second", RectTransform::Centered({100, 100}), Blue);
  });
  EXPECT_EQ(Render().At(230, 479), 0xFF0000FFu);
  EXPECT_EQ(Render().At(10, 10), 0xFFFF0000u);
  ResetEngine();

  // Canvases: the higher sorting order is on top whatever the tree order; the
  // persistent scene's canvas follows the active scene's at equal order.
  struct Case {
    int firstOrder, secondOrder;
    bool secondPersistent;
    std::uint32_t expected;
  };
  // At equal order the later root, Second, is on top and the centre is blue. An order of 1 on
  // First, or of -1 on Second, turns it red, and the -1 case shows that being persistent does not
  // outweigh a lower sorting order.
  for (Case c : {Case{0, 0, false, 0xFF0000FFu}, Case{1, 0, false, 0xFFFF0000u}, Case{0, -1, true, 0xFFFF0000u},
                 Case{0, 0, true, 0xFF0000FFu}}) {
    Load([&](Scene& scene) {
      for (int i = 0; i < 2; ++i) {
        auto canvas = GameObject::Create(i == 0 ? "First" : "Second");
        canvas->AddComponent<Canvas>()->sortingOrder = i == 0 ? c.firstOrder : c.secondOrder;
        AddImage(*canvas, "Fill", RectTransform::Stretch(), i == 0 ? Red : Blue);
        scene.AddRoot(std::move(canvas));
      }
    });
    // Called after the load, since the canvas has to be in a scene before Find can return it.
    if (c.secondPersistent) SceneManager::DontDestroyOnLoad(SceneManager::Find("Second"));
    EXPECT_EQ(Render().At(230, 479), c.expected) << c.firstOrder << " " << c.secondOrder << " " << c.secondPersistent;
    ResetEngine();
  }
}

TEST_F(RenderTest, MaskClipsItsSubtreeToItsRectangle) {
  RectMask* mask = nullptr;
  LoadCanvas([&](GameObject& canvas, Scene&) {
    auto* viewport = canvas.AddChild("Viewport");
    viewport->rect = RectTransform::Centered({100, 100});  // 180..280 across, 429.5..529.5 down
    mask = viewport->AddComponent<RectMask>();
    auto* content = viewport->AddChild("Content");
    content->rect = RectTransform::Centered({300, 300}, {0, 60});
    AddImage(*content, "Fill", RectTransform::Stretch(), Red);
  });
  // The content is 300 square and moved up by 60, so it spans about 269.5 to 569.5 down and covers
  // the whole viewport. What remains visible must therefore be exactly the viewport's 100 x 100.
  EXPECT_EQ(CountPixels(Render(), {0, 0, 460, 959}, Opaque), 100 * 100);
  // Only the mask component is switched off; its object stays active, so the content is still
  // drawn, now at its full size. The tolerance of 300 pixels below is one row of the content.
  mask->SetEnabled(false);
  EXPECT_NEAR(CountPixels(Render(), {0, 0, 460, 959}, Opaque), 300 * 300, 300) << "not clipped without it";
}

TEST_F(RenderTest, RotationAndScaleTurnAboutThePivot) {
  GameObject* bar = nullptr;
  LoadCanvas([&](GameObject& canvas, Scene&) {
    bar = AddImage(canvas, "Bar", RectTransform::Centered({200, 20}), Red)->gameObject();
    // A stretched child of the same colour: it adds nothing visible while it follows its parent.
    // If it failed to turn with the bar, it would show up in the region that must be empty after
    // the rotation.
    AddImage(*bar, "Child", RectTransform::Stretch(), Red);
  });
  const Bitmap& flat = Render();
  EXPECT_EQ(CountPixels(flat, {130, 470, 330, 489}, Opaque), 200 * 19);

  bar->transform.rotation.z = 90;
  const Bitmap& turned = Render();
  // Turned by 90 degrees, the bar covers about 220 to 240 across and 379.5 to 579.5 down. The box
  // keeps about 2 pixels inside that, which leaves 16 x 196.
  EXPECT_EQ(CountPixels(turned, {222, 382, 238, 578}, Opaque), 16 * 196) << "upright about the centre";
  EXPECT_EQ(CountPixels(turned, {130, 470, 215, 489}, Opaque), 0);

  bar->transform.rotation.z = 0;
  bar->transform.scale = {0.5f, 0.5f, 1};
  bar->rect->pivot = {0, 0.5f};  // the same rectangle, turning about its left edge now
  const Bitmap& scaled = Render();
  // Half size about the left edge gives 130 to 230 across and 474.5 to 484.5 down. Scaled about
  // the old centre pivot, the bar would span 180 to 280 and fail both checks.
  EXPECT_EQ(CountPixels(scaled, {131, 475, 229, 484}, Opaque), 98 * 9) << "half size from the left edge";
  EXPECT_EQ(CountPixels(scaled, {232, 460, 460, 500}, Opaque), 0);
}

TEST_F(RenderTest, PicturesAreDecodedTintedAndKeepTheirAspect) {
  TempFolder folder;
  // Two by one: the left pixel white, the right one green.
  Bitmap picture(2, 1);
  picture.pixels = {0xFFFFFFFFu, 0xFF00FF00u};
  const std::string path = folder / "picture.png";
  picture.WritePng(path);

  Image* image = nullptr;
  LoadCanvas([&](GameObject& canvas, Scene&) {
    image = AddImage(canvas, "Picture", RectTransform::Centered({200, 200}), White);
    image->source = path;
  });
  const Bitmap& plain = Render();
  // Both sample points lie 80 pixels from the join at x 230, where enlarging a picture of two
  // pixels can blend the colours.
  EXPECT_EQ(plain.At(150, 400), 0xFFFFFFFFu);
  EXPECT_EQ(plain.At(310, 560), 0xFF00FF00u);

  image->color = {1, 0.5f, 1, 1};
  const Bitmap& tinted = Render();
  // The tint multiplies each channel: 255 * 0.5 gives 128 in green, while red, multiplied by 1,
  // keeps its 255.
  EXPECT_NEAR(Bitmap::Green(tinted.At(150, 400)), 128, 1);
  EXPECT_EQ(Bitmap::Red(tinted.At(150, 400)), 255);
  EXPECT_NEAR(Bitmap::Green(tinted.At(310, 560)), 128, 1);

  image->color = White;
  image->preserveAspect = true;
  const Bitmap& fitted = Render();
  // 200 x 100 in the middle of the square, which is 380..580 down.
  EXPECT_EQ(CountPixels(fitted, {130, 380, 330, 428}, Opaque), 0) << "letterboxed above";
  // A two by one picture fitted into 200 x 200 becomes 200 x 100, from 429.5 to 529.5 down. The
  // box leaves out the soft edges and keeps 96 full rows.
  EXPECT_EQ(CountPixels(fitted, {130, 432, 330, 528}, Opaque), 200 * 96);
  EXPECT_EQ(CountPixels(fitted, {130, 532, 330, 580}, Opaque), 0) << "and below";

  image->source = folder / "missing.png";
  EXPECT_EQ(CountPixels(Render(), {0, 0, 460, 959}, Opaque), 0);
  EXPECT_EQ(LoggedLinesWith("missing.png").size(), 1u) << "logged once, not every frame";
  Render();
  // Passes only if LoggedLinesWith no longer reports the line it returned above, so the order
  // matters: read the log once, draw again, then read it a second time.
  EXPECT_TRUE(LoggedLinesWith("missing.png").empty());
}

// A loader that decoded a picture to check it hands the copy over: the renderer draws it without
// reading the file, and only once; later frames of a new renderer read the file again.
TEST_F(RenderTest, APictureAlreadyDecodedIsDrawnWithoutDecodingTheFileAgain) {
  TempFolder folder;
  const std::string path = folder / "handed-over.png";
  Bitmap green(2, 2);
  green.pixels.assign(4, 0xFF00FF00u);
  DecodedPictures::Offer(path, green);  // no such file: only the copy can be drawn
  LoadCanvas([&](GameObject& canvas, Scene&) {
    AddImage(canvas, "Picture", RectTransform::Centered({200, 200}), White)->source = path;
  });
  EXPECT_EQ(Render().At(230, 480), 0xFF00FF00u);
  // The renderer has to remove the copy when it draws it. A copy left behind would keep its memory
  // and could later stand in for a file that has changed.
  EXPECT_FALSE(DecodedPictures::Take(path).has_value()) << "taken by the renderer";

  // Kept within its size limit: the oldest goes first.
  const int side = 1024;
  // Each picture holds 1024 * 1024 pixels of 4 bytes, 4 MiB, so the five come to 20 MiB. They must
  // not all fit for the check on entry 0 to hold, so a larger limit needs more pictures here.
  for (int i = 0; i < 5; ++i) DecodedPictures::Offer(folder / std::to_string(i), Bitmap(side, side));
  EXPECT_FALSE(DecodedPictures::Take(folder / "0").has_value());
  EXPECT_TRUE(DecodedPictures::Take(folder / "4").has_value());
  // The store is reached through static calls and does not belong to the scene, so pictures left
  // in it would still be there for later tests.
  DecodedPictures::Clear();
}

TEST_F(RenderTest, WorldObjectsShowThroughTheCameraBehindTheCanvases) {
  GameObject* cameraObject = nullptr;
  Camera* camera = nullptr;
  Load([&](Scene& scene) {
    cameraObject = scene.AddRoot(GameObject::Create("Camera"));
    camera = cameraObject->AddComponent<Camera>();
    camera->backgroundColor = Color::Rgb(0, 0, 40);
    auto* dot = scene.AddRoot(GameObject::Create("Dot"))->AddComponent<SpriteRenderer>();
    dot->size = {1, 1};  // about 96 pixels across at the default size
    dot->color = Color::Rgb(200, 0, 0);
    dot->additive = true;
    auto* canvas = scene.AddRoot(GameObject::Create("Canvas"));
    canvas->AddComponent<Canvas>();
    AddImage(*canvas, "Strip", Anchored({0, 0}, {1, 0.1f}), White);
  });
  const Bitmap& frame = Render();
  EXPECT_EQ(frame.At(5, 5), 0xFF000028u) << "the background colour";
  // Additive drawing sums the channels: the dot brings a red of 200, or C8, and the background's
  // blue of 40, or 28, stays. Ordinary blending would have covered the blue.
  EXPECT_EQ(frame.At(230, 479), 0xFFC80028u) << "light added at the centre";
  EXPECT_EQ(frame.At(300, 479), 0xFF000028u) << "nothing beyond the dot's radius";
  EXPECT_EQ(frame.At(230, 950), 0xFFFFFFFFu) << "the canvas on top";

  cameraObject->transform.position = {-1, 0, 0};
  // One unit to the left moves the dot about 96 pixels to the right, from 230 to 326.
  EXPECT_GT(Bitmap::Red(Render().At(326, 479)), 150) << "the camera moved left, so the dot moved right";

  camera->SetEnabled(false);
  const Bitmap& noCamera = Render();
  EXPECT_EQ(noCamera.At(230, 479), 0u) << "no camera: no world and no background";
  EXPECT_EQ(noCamera.At(230, 950), 0xFFFFFFFFu);
}

TEST_F(RenderTest, ParticlesAndTrailsShowWhereTheyAre) {
  GameObject* marker = nullptr;
  Load([&](Scene& scene) {
    scene.AddRoot(GameObject::Create("Camera"))->AddComponent<Camera>();
    auto* emitter = scene.AddRoot(GameObject::Create("Emitter"));
    emitter->transform.position = {1, -2, 0};  // about (326, 671) on the screen
    auto* particles = emitter->AddComponent<ParticleSystem>();
    // Without speed the particles stay where they are emitted, so one pixel at the emitter is
    // enough to find them.
    particles->startSpeed = 0;
    particles->startSize = 0.3f;
    particles->startColor = Red;
    marker = scene.AddRoot(GameObject::Create("Marker"));
    auto* trail = marker->AddComponent<TrailRenderer>();
    trail->time = 0.5f;
    trail->colorGradient = Gradient::Between(White, White);
  });
  // The marker runs along y = 2 (row 288) from x = -2 to 0 (pixels 38 to 230) in a second.
  for (int i = 0; i <= 60; ++i) {
    // The position is set before the frame runs, so the trail sees each step. After 60 steps of
    // 1/30 the marker stands at x = 0.
    marker->transform.position = {-2 + i / 30.0f, 2, 0};
    Frames(1);
  }
  const Bitmap& frame = Render();
  EXPECT_GT(Bitmap::Red(frame.At(326, 671)), 100) << "the particles";
  // The particles are red and the trail is white, so the green channel tells them apart.
  EXPECT_EQ(Bitmap::Green(frame.At(326, 671)), 0);
  EXPECT_GT(Bitmap::Green(frame.At(215, 288)), 100) << "the trail near its head";
  EXPECT_GT(Bitmap::Green(frame.At(150, 288)), 20) << "half a second back, narrowing";
  // The trail keeps half a second, the last unit of the path, about pixels 134 to 230. The marker
  // passed column 80 almost 0.8 seconds before the end.
  EXPECT_EQ(Bitmap::Green(frame.At(80, 288)), 0) << "older than the trail's time";
  EXPECT_EQ(Bitmap::Green(frame.At(150, 320)), 0) << "off the path";
}

TEST_F(RenderTest, GlowBrightensAroundBrightWorldPixelsOnlyWhenOn) {
  GlowSettings* glow = nullptr;
  Load([&](Scene& scene) {
    auto* cameraObject = scene.AddRoot(GameObject::Create("Camera"));
    cameraObject->AddComponent<Camera>()->backgroundColor = Color::Rgb(10, 10, 30);
    glow = cameraObject->AddComponent<GlowSettings>();
    glow->SetEnabled(false);
    auto* star = scene.AddRoot(GameObject::Create("Star"))->AddComponent<SpriteRenderer>();
    star->gameObject()->transform.position = {0, 3, 0};
    star->size = {0.4f, 0.4f};
    star->color = White;
    auto* canvas = scene.AddRoot(GameObject::Create("Canvas"));
    canvas->AddComponent<Canvas>();
    // A white square from 210 to 250 across (on the canvas, so above the glow), and a dim card lower down.
    AddImage(*canvas, "Bright", RectTransform::Centered({40, 40}), White);
    AddImage(*canvas, "Dim", RectTransform::Centered({100, 100}, {0, -300}), Color::Rgb(90, 90, 120));
  });
  // Copied, not held by reference, because the same renderer draws the second frame and the two
  // are compared afterwards, and once more at the end.
  const Bitmap off = Render();
  glow->SetEnabled(true);
  const Bitmap on = Render();

  int brighter = 0, darker = 0;
  for (std::size_t i = 0; i < on.pixels.size(); ++i) {
    brighter += Bitmap::Red(on.pixels[i]) > Bitmap::Red(off.pixels[i]) ? 1 : 0;
    darker += Bitmap::Red(on.pixels[i]) < Bitmap::Red(off.pixels[i]) ? 1 : 0;
  }
  // Glow only adds light, so no pixel may lose red.
  EXPECT_EQ(darker, 0);
  EXPECT_GT(brighter, 200);
  const int starHalo = 230 + 12;  // the star's core is a few pixels wide, 288 pixels higher
  EXPECT_GT(Bitmap::Red(on.At(starHalo, 192)), Bitmap::Red(off.At(starHalo, 192)) + 10) << "a halo around the star";
  // Screens are drawn over the glow, so a bright button keeps its crisp edge and readable label.
  EXPECT_EQ(on.At(256, 479), off.At(256, 479)) << "no halo beside the white square of the canvas";
  EXPECT_EQ(on.At(230, 479), off.At(230, 479)) << "the square itself unchanged";
  EXPECT_EQ(on.At(230, 780), off.At(230, 780)) << "dim pixels do not glow";
  EXPECT_EQ(on.At(20, 20), off.At(20, 20)) << "far away: untouched";

  glow->SetEnabled(false);
  EXPECT_EQ(Render().pixels, off.pixels) << "off again: exactly the unglowing frame";
}

// A card under an opaque panel is not drawn: the frame is exactly the one
// without it. A card that shows anywhere (past the panel's soft edge, in its
// rounded corner, through a panel short of opaque) still changes the frame,
// and a change under the panel repaints nothing.
TEST_F(RenderTest, WhatAnOpaquePanelHidesIsNotDrawnAndWhatShowsIs) {
  GameObject* card = nullptr;
  Image* panel = nullptr;
  LoadCanvas([&](GameObject& canvas, Scene&) {
    AddImage(canvas, "Paper", RectTransform::Stretch(), {0.1f, 0.1f, 0.2f, 1});
    card = AddImage(canvas, "Card", RectTransform::Centered({20, 20}), Red)->gameObject();
    // Edges between pixels (x from 129.8 to 330.8), corners rounded by 24.
    panel = AddImage(canvas, "Panel", RectTransform::Centered({201, 301}, {0.3f, 0}), {0.9f, 0.9f, 0.8f, 1});
    panel->cornerRadius = 24;
  });
  struct Case {
    const char* name;
    Vec2 at;
    float panelAlpha;
    bool shows;
  };
  // The panel spans 129.8 to 330.8 across. A card at -78 covers 142 to 162, well inside; at -91 it
  // starts at 129, where the panel covers its pixels only in part. At (-88, 138) the card's outer
  // corner is about 31 from the centre of the panel's rounding, beyond the radius of 24, so it
  // sticks out.
  const Case cases[] = {
      {"well inside", {0, 0}, 1, false},
      {"inside, near the straight edge", {-78, 0}, 1, false},
      {"over the soft left edge", {-91, 0}, 1, true},
      {"in the rounded corner", {-88, 138}, 1, true},
      {"under a panel short of opaque", {0, 0}, 0.99f, true},
  };
  for (const Case& c : cases) {
    card->rect = RectTransform::Centered({20, 20}, c.at);
    panel->color.a = c.panelAlpha;
    card->SetActive(true);
    CairoRenderer with;
    // Both renderers are new and draw whole frames, so nothing kept from an earlier case or from
    // the other frame can affect the comparison.
    with.SetIncremental(false);
    const std::vector<std::uint32_t> shown = with.Render().pixels;
    card->SetActive(false);
    CairoRenderer without;
    without.SetIncremental(false);
    EXPECT_EQ(shown != without.Render().pixels, c.shows) << c.name;
  }

  panel->color.a = 1;
  card->SetActive(true);
  card->rect = RectTransform::Centered({20, 20});
  CairoRenderer whole;
  whole.SetIncremental(false);
  ASSERT_EQ(Render().pixels, whole.Render().pixels);
  card->rect = RectTransform::Centered({20, 20}, {5, 5});
  ASSERT_EQ(Render().pixels, whole.Render().pixels);
  // Damage describes the last frame drawn, so it is read right after the render it belongs to. The
  // equal pixels above show that skipping the repaint lost nothing.
  EXPECT_TRUE(renderer.Damage().empty()) << "moved under the panel: nothing to repaint";
  card->rect = RectTransform::Centered({20, 20}, {-88, 138});
  ASSERT_EQ(Render().pixels, whole.Render().pixels) << "out into the corner: repainted";
  EXPECT_FALSE(renderer.Damage().empty());
}

// Shapes are composited from masks kept between frames: a ring whose fill,
// band, corners, size, scale or place within a pixel changes shows the change,
// drawn as a renderer that never saw it before draws it.
TEST_F(RenderTest, AShapeDrawnAgainAfterAChangeIsDrawnAsAFreshRendererDrawsIt) {
  Image* ring = nullptr;
  LoadCanvas([&](GameObject& canvas, Scene&) {
    AddImage(canvas, "Paper", RectTransform::Stretch(), {0.1f, 0.1f, 0.2f, 1});
    ring = AddImage(canvas, "Ring", RectTransform::Centered({120, 120}), {1, 0.8f, 0.4f, 0.9f});
    ring->cornerRadius = 60;
    ring->outlineWidth = 10;
    ring->filled = true;
    ring->fillMethod = FillMethod::Radial360;
    ring->fillAmount = 0.4f;
  });
  // The changes add up, each applied on top of the ones before it, so their order is part of the
  // test: the ring is already a partly filled vertical bar when its corners change.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"more of the ring filled", [&] { ring->fillAmount = 0.45f; }},
      {"a wider band", [&] { ring->outlineWidth = 14; }},
      {"filled along the bar", [&] { ring->fillMethod = FillMethod::Vertical; }},
      {"squarer corners", [&] { ring->cornerRadius = 30; }},
      {"taller",
       [&] {
         ring->gameObject()->rect->SetSize({120, 140});
       }},
      {"moved by a third of a pixel", [&] { ring->gameObject()->transform.position.x += 0.33f; }},
      {"scaled",
       [&] {
         ring->gameObject()->transform.scale = {1.5f, 1.5f, 1};
       }},
      {"no longer filled in part", [&] { ring->filled = false; }},
  };
  std::vector<std::uint32_t> before = Render().pixels;
  for (const auto& [name, change] : changes) {
    change();
    // A new renderer for each change has no masks from earlier shapes. The fixture's renderer
    // does, so the two differ if a kept mask is reused after something it depends on has changed.
    CairoRenderer fresh;
    const std::vector<std::uint32_t> after = Render().pixels;
    // Guards against a change that has no visible effect, which would let the comparison with the
    // fresh renderer pass without testing anything.
    EXPECT_TRUE(after != before) << name << ": shown";
    EXPECT_TRUE(after == fresh.Render().pixels) << name;
    before = after;
  }
}

// A spinner turning over a page: each frame repaints the spinner's square
// alone, a page left as it is repaints nothing, and every repainted frame is
// the frame drawn whole.
TEST_F(RenderTest, ASpinnerRepaintsOnlyItsSquareAndEveryRepaintEqualsTheWholeFrame) {
  GameObject* arcObject = nullptr;
  Text* caption = nullptr;
  LoadCanvas([&](GameObject& canvas, Scene&) {
    AddImage(canvas, "Paper", RectTransform::Stretch(), {0.1f, 0.1f, 0.2f, 1});
    auto* label = canvas.AddChild("Caption");
    label->rect = RectTransform::Centered({400, 60}, {0, 300});
    caption = label->AddComponent<Text>("Choose your language");
    auto* spinner = canvas.AddChild("Spinner");
    spinner->rect = RectTransform::Centered({80, 80});
    Image* arc = AddImage(*spinner, "Arc", RectTransform::Stretch(), {1, 0.8f, 0.4f, 1});
    arc->cornerRadius = 40;
    arc->filled = true;
    arc->fillMethod = FillMethod::Radial360;
    arc->fillAmount = 0.3f;
    arcObject = arc->gameObject();
  });
  CairoRenderer whole;
  whole.SetIncremental(false);
  // Draws a frame with both renderers each time it is called, so Damage afterwards refers to this
  // call and a second call without a change finds nothing to repaint.
  auto sameAsWhole = [&] { return renderer.Render().pixels == whole.Render().pixels; };
  // Joins the damaged rectangles into the smallest one that holds them all. The first is taken as
  // it is, so the default Rect never enters the union; it is returned only when there is no
  // damage.
  auto damaged = [&] {
    Rect all;
    bool any = false;
    for (const Rect& r : renderer.Damage()) {
      if (!any) all = r;
      // The right and bottom edges are worked out before x and y are lowered, since they come from
      // the old origin plus the old size.
      const float x1 = std::max(all.x + all.width, r.x + r.width), y1 = std::max(all.y + all.height, r.y + r.height);
      all.x = std::min(all.x, r.x);
      all.y = std::min(all.y, r.y);
      all.width = x1 - all.x;
      all.height = y1 - all.y;
      any = true;
    }
    return all;
  };
  ASSERT_TRUE(sameAsWhole());
  EXPECT_EQ(damaged(), (Rect{0, 0, 460, 959})) << "the first frame is drawn whole";
  ASSERT_TRUE(sameAsWhole());
  EXPECT_TRUE(renderer.Damage().empty()) << "nothing changed";

  // The square of 80 centred at (230, 479.5), turned: its corners reach 57 from the centre; a few pixels of margin.
  for (int frame = 0; frame < 24; ++frame) {
    // 24 steps of 15 degrees make one full turn, so the square is checked at its widest and at its
    // narrowest.
    arcObject->transform.rotation.z -= 15;
    ASSERT_TRUE(sameAsWhole()) << "frame " << frame;
    const Rect d = damaged();
    EXPECT_GE(d.x, 230 - 62) << "frame " << frame;
    EXPECT_LE(d.x + d.width, 230 + 62) << "frame " << frame;
    EXPECT_GE(d.y, 479 - 62) << "frame " << frame;
    EXPECT_LE(d.y + d.height, 480 + 62) << "frame " << frame;
    // A lower limit as well, so that damage that is empty or far too small does not pass the four
    // checks above.
    EXPECT_GT(d.width, 40) << "frame " << frame;
  }

  // A text change repaints the text's line; a fade of the whole page repaints everything.
  caption->text = "Выберите язык";
  ASSERT_TRUE(sameAsWhole());
  // The caption is centred 300 above the middle, at about y 180, and the spinner begins near 440.
  // Damage that ends above 300 therefore leaves the spinner out.
  EXPECT_LT(damaged().y + damaged().height, 300) << "the caption's line at the top";
  // The caption's parent is the canvas, so the group fades everything on it, and the damage has to
  // span the full width.
  caption->gameObject()->Parent()->AddComponent<CanvasGroup>()->alpha = 0.5f;
  ASSERT_TRUE(sameAsWhole());
  EXPECT_EQ(damaged().width, 460);
  caption->gameObject()->SetActive(false);
  ASSERT_TRUE(sameAsWhole()) << "an element gone";
}

// Dust (particles and dots that do not glow) streaming over a glowing world
// and under the screens: each frame repaints only around the dots, the glow is
// not taken again, and every repaint equals the frame drawn whole, also where
// the repainted tiles cut through a rounded button.
TEST_F(RenderTest, DustRepaintsOnlyAroundItselfOverTheCachedGlowAndEqualsWholeFrames) {
  ParticleSystem* dust = nullptr;
  SpriteRenderer* faint = nullptr;
  Load([&](Scene& scene) {
    auto* cameraObject = scene.AddRoot(GameObject::Create("Camera"));
    cameraObject->AddComponent<Camera>()->backgroundColor = Color::Rgb(10, 10, 30);
    cameraObject->AddComponent<GlowSettings>();
    auto* star = scene.AddRoot(GameObject::Create("Star"))->AddComponent<SpriteRenderer>();
    star->size = {0.6f, 0.6f};
    faint = scene.AddRoot(GameObject::Create("Faint"))->AddComponent<SpriteRenderer>();
    faint->gameObject()->transform.position = {1, -1, 0};
    faint->color = {0.6f, 0.7f, 1, 0.3f};
    faint->additive = true;
    // The star keeps its default setting, while this dot and the dust are excluded from the glow.
    // That is what allows them to move without the glow being worked out again.
    faint->glows = false;
    dust = scene.AddRoot(GameObject::Create("Dust"))->AddComponent<ParticleSystem>();
    dust->startColor = {0.6f, 0.7f, 1, 0.5f};
    dust->startSize = 0.1f;
    dust->startSpeed = 1.5f;
    dust->emissionRate = 40;
    dust->glows = false;
    auto* canvas = scene.AddRoot(GameObject::Create("Canvas"));
    canvas->AddComponent<Canvas>();
    // Slightly transparent, so dust passing beneath it shows through and the button must be
    // blended again wherever a repaint crosses it.
    auto* button = AddImage(*canvas, "Button", RectTransform::Centered({120, 60}, {0, -60}), {0.2f, 0.2f, 0.4f, 0.9f});
    button->cornerRadius = 30;
  });
  CairoRenderer whole;
  whole.SetIncremental(false);
  ASSERT_EQ(renderer.Render().pixels, whole.Render().pixels);
  int partial = 0;
  for (int frame = 0; frame < 90; ++frame) {
    // Advances the dust alone by a sixtieth of a second instead of running a frame of the engine,
    // so nothing else in the scene moves.
    dust->Simulate(1.0f / 60);
    ASSERT_EQ(renderer.Render().pixels, whole.Render().pixels) << "frame " << frame;
    double area = 0;
    // Adds the rectangles one by one, so any overlap counts twice. The sum can only overstate the
    // repainted area, which keeps the limit on the strict side.
    for (const Rect& r : renderer.Damage()) area += double(r.width) * r.height;
    if (area < 0.5 * 460 * 959) ++partial;
  }
  EXPECT_GT(partial, 80) << "moving dust alone repaints only near it";
  // A faint sprite that does not glow moves alone: a small repaint too.
  dust->gameObject()->SetActive(false);
  // The dust's disappearance is drawn here, in a frame of its own. Without this render it would
  // add to the damage measured for the faint dot below.
  ASSERT_EQ(renderer.Render().pixels, whole.Render().pixels);
  faint->gameObject()->transform.position = {1.2f, -1, 0};
  ASSERT_EQ(renderer.Render().pixels, whole.Render().pixels);
  double area = 0;
  for (const Rect& r : renderer.Damage()) area += double(r.width) * r.height;
  EXPECT_LT(area, 0.05 * 460 * 959) << "a dot of 80 pixels moved by 16";
}

TEST_F(RenderTest, ATextLaidOutAheadInQuietFramesShowsAsIfLaidOutWhenShown) {
  Text* icon = nullptr;
  LoadCanvas([&](GameObject& canvas, Scene&) {
    AddImage(canvas, "Paper", RectTransform::Stretch(), {0.1f, 0.1f, 0.2f, 1});
    auto* object = canvas.AddChild("Icon");
    object->rect = RectTransform::Centered({60, 60});
    icon = object->AddComponent<Text>("\u23f2 \u2715");
    icon->fontSize = 26;
    icon->wrap = false;
    object->SetActive(false);
  });
  // Announced while the object is still inactive, so the text has not been drawn yet. The four
  // frames that follow change nothing on the page, which gives the renderer idle frames in which
  // to prepare it.
  Text::Expect(*icon);
  for (int i = 0; i < 4; ++i) Render();
  icon->gameObject()->SetActive(true);
  CairoRenderer fresh;
  // The fresh renderer has seen none of the quiet frames, so equal pixels mean that preparing the
  // text early changed neither its shape nor its place.
  EXPECT_EQ(Render().pixels, fresh.Render().pixels);
}

}  // namespace
}  // namespace engine::test
