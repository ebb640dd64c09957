// The small shared widgets on the real frame loop: two-look button, slider
// switch, sliding switch, message and prompt, and the screen-shape rules.
#include <cmath>
#include <string>
#include <vector>

#include "app/ui/canvas_resolution.h"
#include "app/ui/message_popup.h"
#include "app/ui/panel_frame.h"
#include "app/ui/save_area.h"
#include "app/ui/settings_prompt.h"
#include "app/ui/switcher.h"
#include "app/ui/text_fit.h"
#include "app/ui/theme.h"
#include "app/ui/toggle_button.h"
#include "app/ui/toggler.h"
#include "engine/core/input.h"
#include "engine/core/screen.h"
#include "engine/render/text_measure.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "scene_test_fixture.h"

namespace {

using apptest::SceneTestFixture;

// Holds what every widget test shares: LoadCanvas builds a fresh tree and runs one frame, Tap
// sends a full press through the input queue, and canvas points at the canvas of the latest load.
class WidgetsTest : public SceneTestFixture {
 protected:
  // A canvas at the reference size, holding what add builds.
  void LoadCanvas(std::function<void(engine::GameObject&)> add) {
    // The canvas pointer is set before add runs, so a builder may already use it. Pointers that
    // add saves stay good after the root is moved into the scene, because the move passes on
    // ownership and leaves the objects where they are.
    Load([this, add](engine::Scene& scene) {
      auto root = engine::GameObject::Create("Canvas");
      root->rect = engine::RectTransform::Stretch();
      canvas = root->AddComponent<engine::Canvas>();
      add(*root);
      scene.AddRoot(std::move(root));
    });
    // One frame runs before the test looks at anything, so callers can read looks, colours and
    // rectangles straight after loading.
    Frames(1);
  }

  // A press and release at the centre of the object, as the host reports a tap.
  static void Tap(const engine::GameObject& object) {
    // The rectangle is read at the moment of the tap, so the object must have been laid out
    // already. Both events are sent before the frame runs, which makes the press and the release
    // arrive together.
    const engine::Rect r = engine::Layout::ScreenRectOf(object);
    const engine::Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
    engine::Input::PointerDown(centre);
    engine::Input::PointerUp(centre);
    Frames(1);
  }

  // Each LoadCanvas overwrites this pointer, so a test that loads in a loop must read it again
  // after every load.
  engine::Canvas* canvas = nullptr;
};

TEST_F(WidgetsTest, ToggleButtonShowsOneLookAndReportsOnlyClicks) {
  app::ToggleButton* toggle = nullptr;
  LoadCanvas([&](engine::GameObject& root) {
    auto* object = root.AddChild("ToggleButton");
    object->AddComponent<engine::Button>();
    toggle = object->AddComponent<app::ToggleButton>();
    toggle->defaultImage = object->AddChild("Default");
    toggle->activeImage = object->AddChild("Active");
    toggle->active = true;  // the scene's state, applied when first enabled
  });
  std::vector<bool> clicks;
  // The handler is attached only after loading, so applying the initial state is not recorded
  // here.
  toggle->OnClick = [&](bool active) { clicks.push_back(active); };
  // The default look comes first and the active look second, so {false, true} means the button
  // shows as active. Comparing both flags also catches the two looks being visible together.
  auto looks = [&] { return std::vector<bool>{toggle->defaultImage->ActiveSelf(), toggle->activeImage->ActiveSelf()}; };
  EXPECT_EQ(looks(), (std::vector<bool>{false, true}));

  toggle->SetActive(false);
  EXPECT_EQ(looks(), (std::vector<bool>{true, false}));
  EXPECT_TRUE(clicks.empty()) << "SetActive never reports a click";

  auto* button = toggle->GetComponent<engine::Button>();
  // The button is inactive at this point, so two clicks report true and then false: the handler
  // gets the state after the flip, not the one before.
  ASSERT_TRUE(button->Click());
  ASSERT_TRUE(button->Click());
  EXPECT_EQ(clicks, (std::vector<bool>{true, false}));
  EXPECT_EQ(looks(), (std::vector<bool>{true, false}));

  toggle->SetIsDisabled(true);
  // A refused click returns false and adds no entry. Two earlier clicks plus the one after
  // enabling again give the final count of 3.
  EXPECT_FALSE(button->Click());
  toggle->SetIsDisabled(false);
  EXPECT_TRUE(button->Click());
  EXPECT_EQ(clicks.size(), 3u);
}

TEST_F(WidgetsTest, TogglerFlipsOnAPressAndCannotBeDragged) {
  engine::Slider* slider = nullptr;
  LoadCanvas([&](engine::GameObject& root) {
    auto* object = root.AddChild("Toggler");
    object->rect = engine::RectTransform::Centered({200, 40});
    object->AddComponent<engine::Image>();
    slider = object->AddComponent<engine::Slider>();
    object->AddComponent<app::Toggler>();
  });
  std::vector<float> changes;
  auto listening = slider->onValueChanged.Subscribe([&](float v) { changes.push_back(v); });
  // The slider itself takes no input, so the value changes seen below on a tap must come from the
  // Toggler on the same object.
  EXPECT_FALSE(slider->interactable);

  struct Case {
    float before;
    float after;
  };
  // The flip is not a rounding at the middle: any tested value above zero goes to 0, even 0.001,
  // and only exactly 0 goes to 1.
  for (const Case c : {Case{0.4f, 0}, Case{0, 1}, Case{1, 0}, Case{0.001f, 0}}) {
    SCOPED_TRACE("from " + std::to_string(c.before));
    // The starting value is set silently and the list emptied afterwards, so the comparison below
    // also proves that one tap gives exactly one notification.
    slider->SetValueWithoutNotify(c.before);
    changes.clear();
    Tap(*slider->gameObject());
    EXPECT_EQ(slider->value(), c.after);
    EXPECT_EQ(changes, (std::vector<float>{c.after})) << "the owner hears it from the slider";
  }

  // A drag to the far end moves nothing beyond the press itself.
  slider->SetValueWithoutNotify(0);
  const engine::Rect r = engine::Layout::ScreenRectOf(*slider->gameObject());
  // The press near the left end already flips 0 to 1. The moves then pass 50% and 20% of the
  // width, so a slider that followed the pointer would end near 0.2, and one that flipped again on
  // release would end at 0.
  engine::Input::PointerDown({r.x + 5, r.y + r.height / 2});
  Frames(1);
  engine::Input::PointerMove({r.x + r.width / 2, r.y + r.height / 2});
  Frames(1);
  engine::Input::PointerMove({r.x + r.width * 0.2f, r.y + r.height / 2});
  engine::Input::PointerUp({r.x + r.width * 0.2f, r.y + r.height / 2});
  Frames(1);
  EXPECT_EQ(slider->value(), 1);
}

TEST_F(WidgetsTest, SwitcherMirrorsTheHandleAndColoursTheTrack) {
  engine::Toggle* toggle = nullptr;
  app::Switcher* switcher = nullptr;
  const engine::Color off = engine::Color::Rgb(60, 60, 90);
  const engine::Color on = engine::Color::Rgb(247, 196, 104);
  // Each call loads a new scene and points toggle and switcher at the new objects. The lambdas
  // below go through those variables, so they work for both builds.
  auto build = [&](bool startOn) {
    LoadCanvas([&](engine::GameObject& root) {
      auto* object = root.AddChild("Switch");
      object->rect = engine::RectTransform::Centered({80, 40});
      toggle = object->AddComponent<engine::Toggle>();
      // The state is set before the Switcher exists and without a notification, so the Switcher
      // has to read the toggle itself to show a switch that starts on.
      toggle->SetIsOnWithoutNotify(startOn);
      auto* track = object->AddChild("Track");
      track->rect = engine::RectTransform::Stretch();
      track->AddComponent<engine::Image>()->color = off;
      auto* handle = track->AddChild("Handle");
      // The small vertical offset shows that both axes are mirrored: (-20, 2) becomes (20, -2)
      // when on. With a zero there, a flip of x alone would pass too.
      handle->rect = engine::RectTransform::Centered({32, 32}, {-20, 2});
      switcher = object->AddComponent<app::Switcher>();
      switcher->Handler = handle;
      switcher->activeParentColor = on;
    });
  };
  auto handleAt = [&] { return switcher->Handler->rect->AnchoredPosition(); };
  auto track = [&] { return switcher->Handler->Parent()->GetComponent<engine::Image>()->color; };

  build(false);
  EXPECT_EQ(handleAt(), (engine::Vec2{-20, 2}));
  toggle->SetIsOn(true);
  EXPECT_EQ(handleAt(), (engine::Vec2{20, -2}));
  EXPECT_EQ(track(), on);
  toggle->SetIsOn(false);
  EXPECT_EQ(handleAt(), (engine::Vec2{-20, 2}));
  EXPECT_EQ(track(), off);

  build(true);
  EXPECT_EQ(handleAt(), (engine::Vec2{20, -2})) << "a toggle that starts on shows on";
  EXPECT_EQ(track(), on);
  // This is the harder direction for the colour: the track has shown the on colour since loading,
  // so the off colour must have been recorded before it was first replaced.
  toggle->SetIsOn(false);
  EXPECT_EQ(track(), off) << "the colour recorded at creation comes back";
}

TEST_F(WidgetsTest, MessagePopupTurnsRedOnlyForDangerAndClosesOnOk) {
  for (bool isDanger : {false, true}) {
    SCOPED_TRACE(isDanger ? "danger" : "plain");
    app::MessagePopup* popup = nullptr;
    LoadCanvas([&](engine::GameObject&) {});
    popup = app::MessagePopup::Template().Instantiate<app::MessagePopup>(canvas->gameObject());
    auto* okImage = popup->okButton->GetComponent<engine::Image>();
    // Both colours are read before SetData can change them. The plain case must leave them as they
    // are in the template, while the danger case must replace them.
    const engine::Color templateOk = okImage->color;
    const engine::Color templateIcon = popup->icon->color;

    popup->SetData("Header", "Text", isDanger);
    popup->Show();
    Seconds(0.5);
    EXPECT_EQ(popup->header->text, "Header");
    EXPECT_EQ(popup->text->text, "Text");
    EXPECT_EQ(okImage->color, isDanger ? engine::Color::Rgb(178, 0, 7) : templateOk);
    EXPECT_EQ(popup->icon->color, isDanger ? engine::Color::Rgb(253, 151, 151) : templateIcon);

    // After this click and the half second that follows, the popup is no longer under the canvas,
    // so popup and okImage must not be used again. The next round loads its own canvas and
    // instance.
    ASSERT_TRUE(popup->okButton->Click());
    Seconds(0.5);
    EXPECT_EQ(canvas->gameObject()->FindChild("MessagePopup"), nullptr);
  }
}

// A button's label keeps inside the button, its text set at building or later (then refitted): the same size when it
// fits, a little smaller on one line, wrapped and smaller when one line would be far too small.
TEST_F(WidgetsTest, AButtonsLabelIsFittedInsideTheButton) {
  // The field sameSize says whether the font stays at the theme's body size, and oneLine whether
  // the measured text is one line high. Together they tell apart the three outcomes: unchanged,
  // shrunk, and shrunk with wrapping.
  struct Case {
    const char* name;
    const char* label;
    bool sameSize;
    bool oneLine;
  };
  const Case cases[] = {
      {"short", "Save", true, true},
      {"a little long", "Use during affirmations", false, true},
      {"far too long",
       "\u0412\u043a\u043b\u044e\u0447\u0430\u0442\u044c \u0432\u043e \u0432\u0440\u0435\u043c\u044f "
       "\u0430\u0444\u0444\u0438\u0440\u043c\u0430\u0446\u0438\u0439 \u0438 \u043c\u0443\u0437\u044b\u043a\u0438",
       false, false},
  };
  LoadCanvas([](engine::GameObject&) {});
  for (const auto& c : cases) {
    for (const bool later : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (later ? ", set later" : ", at building"));
      // In the later variant the button is built with "Go", which is short, so the fitting done at
      // building says nothing about the real label. Only the Refit call after the change can bring
      // the size and wrapping into line.
      auto* button = app::PanelFrame::AddButton(canvas->gameObject(), "Button", later ? "Go" : c.label,
                                                engine::RectTransform::Centered({220, 56}));
      auto* text = button->gameObject()->FindChild("Text")->GetComponent<engine::Text>();
      Frames(1);
      if (later) {
        text->text = c.label;
        text->gameObject()->GetComponent<app::TextFit>()->Refit();
      }
      Frames(1);
      const auto area = engine::Layout::CanvasRectOf(*text->gameObject());
      const auto frame = engine::Layout::CanvasRectOf(*button->gameObject());
      EXPECT_LT(area.width, frame.width) << "clear of the rounded ends";
      // A label that does not wrap is measured with 0 instead of the area's width, so a line that
      // is too long shows up as a width above area.width in the next check.
      const auto size = engine::MeasureText(text->text, text->fontSize, text->wrap ? area.width : 0);
      EXPECT_LE(size.x, area.width);
      EXPECT_LE(size.y, area.height);
      EXPECT_EQ(text->fontSize == app::theme::BodySize, c.sameSize) << text->fontSize;
      // One line is a little taller than the font size and two lines are about twice it, so 1.5
      // separates them. With a font size of 20 the limit is 30.
      EXPECT_EQ(size.y < 1.5f * text->fontSize, c.oneLine) << size.y << " at " << text->fontSize;
      // All cases share one canvas, so the button is removed and a frame run before the next one
      // with the same name is added.
      engine::GameObject::Destroy(button->gameObject());
      Frames(1);
    }
  }
}

TEST_F(WidgetsTest, SettingsPromptCallsOnlyWhatIsSetAndStaysOpen) {
  LoadCanvas([&](engine::GameObject&) {});
  auto* prompt = app::SettingsPrompt::Template().Instantiate<app::SettingsPrompt>(canvas->gameObject());
  prompt->Show();
  Seconds(0.5);
  int next = 0;
  // Only the next action is given. The skip button is left without one to show that its click is
  // still accepted and harmless.
  prompt->SetNextButtonAction([&] { ++next; });
  ASSERT_TRUE(prompt->NextButton->Click());
  ASSERT_TRUE(prompt->SkipButton->Click()) << "no skip action: nothing happens";
  // The message popup above is gone within half a second of its click, so a full second is enough
  // to show that this prompt does not close by itself.
  Seconds(1);
  EXPECT_EQ(next, 1);
  EXPECT_TRUE(prompt->gameObject()->ActiveInHierarchy());
}

TEST_F(WidgetsTest, CanvasResolutionFollowsDiagonalThenAspect) {
  struct Case {
    const char* name;
    int width;
    int height;
    double diagonalInches;
    engine::Vec2 expected;
  };
  // Taken together, the rows fix the rule. An aspect from 0.53 up to but not including 0.58 gives
  // 520 by 959 on any diagonal. Otherwise a screen above roughly 6.5 inches with an aspect of 0.75
  // gives 650 by 960, and the remaining rows give 460 by 959, including the 7-inch one with an
  // aspect of 0.5.
  const Case cases[] = {
      {"phone, aspect 0.56", 1080, 1929, 6.0, {520, 959}},
      {"phone, aspect 0.46", 1080, 2348, 6.2, {460, 959}},
      {"7-inch tablet, aspect 0.75", 1536, 2048, 7.0, {650, 960}},
      {"7-inch device, aspect 0.5", 1000, 2000, 7.0, {460, 959}},
      {"aspect exactly 0.53 is still HD", 530, 1000, 5.0, {520, 959}},
      {"aspect exactly 0.58 is not", 580, 1000, 5.0, {460, 959}},
      {"just under the tablet diagonal", 1200, 1600, 6.45, {460, 959}},
      {"just over the tablet diagonal", 1200, 1600, 6.55, {650, 960}},
      {"8-inch tablet, aspect 0.56: the aspect rule wins", 1120, 2000, 8.0, {520, 959}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The density is worked back from the wanted diagonal: 1200 by 1600 pixels is 2000 along the
    // diagonal, so 6.45 inches needs about 310 dots per inch. The screen must be set before
    // loading, since the component chooses the resolution from it.
    const float dpi = static_cast<float>(std::hypot(c.width, c.height) / c.diagonalInches);
    engine::Screen::Set(c.width, c.height, dpi);
    LoadCanvas([&](engine::GameObject& root) {
      root.AddComponent<app::CanvasResolution>()->splashCanvas = root.GetComponent<engine::Canvas>();
    });
    EXPECT_EQ(canvas->referenceResolution, c.expected);
  }
}

TEST_F(WidgetsTest, SaveAreaFitsTheSafeArea) {
  struct Case {
    const char* name;
    engine::Rect safe;
    bool doNotTouchBottom;
    engine::Vec2 expectedMin;
    engine::Vec2 expectedMax;
  };
  constexpr float W = 1080;
  constexpr float H = 2340;
  // The area starts with corners that match no full-screen result, so a row can tell anchors that
  // were rewritten from anchors that were kept.
  const engine::Vec2 ownMin{0.1f, 0.2f};
  // The safe rectangle is x, y, width and height, with y counted up from the bottom. A bar of 120
  // and a height of 2120 end at 2240, giving anchors of about 0.051 and 0.957. In the last row the
  // whole lower corner is kept, x included: it stays 0.1 rather than 40 / 1080, while the upper
  // corner still follows the safe area.
  const Case cases[] = {
      {"no cut-outs", {0, 0, W, H}, false, {0, 0}, {1, 1}},
      {"notch at the top", {0, 0, W, 2240}, false, {0, 0}, {1, 2240 / H}},
      {"notch and a bar at the bottom", {0, 120, W, 2120}, false, {0, 120 / H}, {1, 2240 / H}},
      {"cut-out at the left", {90, 0, 990, H}, false, {90 / W, 0}, {1, 1}},
      {"bottom kept", {40, 120, 1000, 2120}, true, ownMin, {1040 / W, 2240 / H}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Screen::Set(static_cast<int>(W), static_cast<int>(H), 400);
    engine::Screen::SetSafeArea(c.safe);
    engine::GameObject* area = nullptr;
    LoadCanvas([&](engine::GameObject& root) {
      area = root.AddChild("SafeArea");
      area->rect = engine::RectTransform{ownMin, {0.9f, 0.9f}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
      area->AddComponent<app::SaveArea>()->DoNotTouchBottom = c.doNotTouchBottom;
    });
    EXPECT_FLOAT_EQ(area->rect->anchorMin.x, c.expectedMin.x);
    EXPECT_FLOAT_EQ(area->rect->anchorMin.y, c.expectedMin.y);
    EXPECT_FLOAT_EQ(area->rect->anchorMax.x, c.expectedMax.x);
    EXPECT_FLOAT_EQ(area->rect->anchorMax.y, c.expectedMax.y);
  }
}

}  // namespace
