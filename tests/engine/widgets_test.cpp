/*
 * Drives sliders, toggles, input fields and drop-downs with simulated pointer and keyboard input
 * and checks their values, looks and notifications. The widgets are built under a canvas by
 * LoadCanvas, which also runs a frame so that they have started before the first press. Positions
 * are screen pixels from the top left, so a tap lands on whatever box covers that point. Change
 * callbacks are subscribed after loading, so the lists they fill hold only what the test itself
 * causes, and their tokens must be kept for as long as notifications are wanted.
 */
#include <gtest/gtest.h>

#include "engine/driver/automation_driver.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/toggle_group.h"
#include "engine/util/json_record.h"
#include "ui_test.h"

namespace engine::test {
namespace {

class WidgetsTest : public UiTest {
 protected:
  // A slider whose slide area spans x 100..300 (or, upright, y 100..300 from the top).
  Slider* AddSlider(GameObject* canvas, Slider::Direction direction) {
    const bool upright = direction == Slider::Direction::BottomToTop || direction == Slider::Direction::TopToBottom;
    GameObject* o = AddImage(canvas, "Slider", upright ? Box(100, 100, 40, 200) : Box(100, 100, 200, 40));
    auto* slider = o->AddComponent<Slider>();
    slider->direction = direction;
    GameObject* fillArea = o->AddChild("Fill Area");
    fillArea->rect = RectTransform::Stretch();
    slider->fillRect = AddImage(fillArea, "Fill", RectTransform::Stretch());
    GameObject* slideArea = o->AddChild("Handle Slide Area");
    slideArea->rect = RectTransform::Stretch();
    GameObject* handle = AddImage(slideArea, "Handle", RectTransform::Stretch());
    // With both anchors at one point along the slide, these offsets leave a handle 20 pixels wide
    // centred on the value: at x 200 it covers 190 to 210.
    handle->rect->offsetMin = {-10, -10};
    handle->rect->offsetMax = {10, 10};
    slider->handleRect = handle;
    return slider;
  }
};

TEST_F(WidgetsTest, SliderFollowsThePressAlongItsDirection) {
  using D = Slider::Direction;
  struct Case {
    const char* name;
    D direction;
    float min, max;
    bool whole;
    Vec2 press;
    float value;
  };
  // The value is the pressed share of the 200 pixel slide area, mapped to the range. At x 150 the
  // share is 50 / 200 = 0.25, or 0.75 counted from the right; at x 250 it is 0.75, so the range 10
  // to 30 gives 10 + 0.75 * 20 = 25. At x 166 it is 0.33, and 3.3 rounds to 3.
  const std::vector<Case> cases = {
      {"left to right", D::LeftToRight, 0, 1, false, {150, 120}, 0.25f},
      {"right to left", D::RightToLeft, 0, 1, false, {150, 120}, 0.75f},
      {"bottom to top", D::BottomToTop, 0, 1, false, {120, 150}, 0.75f},
      {"top to bottom", D::TopToBottom, 0, 1, false, {120, 150}, 0.25f},
      {"a range", D::LeftToRight, 10, 30, false, {250, 120}, 25},
      {"whole numbers round", D::LeftToRight, 0, 10, true, {166, 120}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Slider* slider = nullptr;
    LoadCanvas([&](GameObject* canvas) {
      slider = AddSlider(canvas, c.direction);
      slider->minValue = c.min;
      slider->maxValue = c.max;
      slider->wholeNumbers = c.whole;
      // Start at the far end of the press so that the handle is not under it.
      slider->SetValueWithoutNotify(c.press.x > 200 || c.press.y < 200 ? c.min : c.max);
    });
    // Beside the handle, a press moves the value straight to the pressed point; on the handle it
    // would leave the value as it is.
    Tap(c.press);
    EXPECT_NEAR(slider->value(), c.value, 1e-4);
  }
}

TEST_F(WidgetsTest, SliderDragsFromWhereTheHandleWasGrabbedAndNotifiesEachChange) {
  Slider* slider = nullptr;
  LoadCanvas([&](GameObject* canvas) {
    slider = AddSlider(canvas, Slider::Direction::LeftToRight);
    slider->maxValue = 100;
    slider->wholeNumbers = true;
    slider->SetValue(50);
  });
  std::vector<float> changes;
  auto subscription = slider->onValueChanged.Subscribe([&](float v) { changes.push_back(v); });
  // The handle sits at x 200; grabbed 5 pixels right of its centre, it does not jump.
  Press({205, 120});
  EXPECT_EQ(slider->value(), 50);
  // The 5 pixel grab offset is kept: the pointer at 207 puts the handle's centre at 202, and 102 /
  // 200 gives 51. At 255 the centre is at 250, which gives 75, and the move down to y 160 changes
  // nothing.
  MoveTo({207, 120});
  EXPECT_EQ(slider->value(), 51) << "follows from the first pixel: no drag threshold";
  MoveTo({255, 120});
  MoveTo({255, 160});
  Release({255, 160});
  EXPECT_EQ(slider->value(), 75);
  EXPECT_EQ(changes, (std::vector<float>{51, 75}));
  // The fill reaches the value and the handle sits on it.
  EXPECT_FLOAT_EQ(slider->fillRect->rect->anchorMax.x, 0.75f);
  EXPECT_FLOAT_EQ(slider->handleRect->rect->anchorMin.x, 0.75f);

  slider->SetValue(75);
  slider->SetValue(400);
  EXPECT_EQ(slider->value(), 100);
  EXPECT_EQ(changes, (std::vector<float>{51, 75, 100})) << "set to the same value: no notification";

  // Dragged past either end, it stays at the end.
  DragBy({295, 120}, {-400, 0}, 4);
  // The handle at 100 covers x 290 to 310, so the press at 295 grabbed it; at 0 it covers 90 to
  // 110, and the next press at 105 grabs it too. That drag ends at x 505, past the 460 pixel
  // screen, and still counts.
  EXPECT_EQ(slider->value(), 0);
  DragBy({105, 120}, {400, 0}, 4);
  EXPECT_EQ(slider->value(), 100);
}

TEST_F(WidgetsTest, SliderThatIsNotInteractableIgnoresThePointerButNotCode) {
  Slider* slider = nullptr;
  LoadCanvas([&](GameObject* canvas) {
    slider = AddSlider(canvas, Slider::Direction::LeftToRight);
    slider->interactable = false;
  });
  // The whole drag lies on the slide area, so only the interactable flag keeps the value at 0.
  DragBy({150, 120}, {100, 0}, 5);
  EXPECT_EQ(slider->value(), 0);
  slider->SetValue(1);
  EXPECT_EQ(slider->value(), 1);
}

TEST_F(WidgetsTest, ToggleFlipsOnClickAndShowsItsCheckmark) {
  Toggle* toggle = nullptr;
  GameObject* canvas = LoadCanvas([&](GameObject* canvas) {
    GameObject* o = AddImage(canvas, "Toggle", Box(100, 100, 80, 40));
    toggle = o->AddComponent<Toggle>();
    toggle->graphic = AddImage(o, "Checkmark", RectTransform::Stretch());
  });
  std::vector<bool> changes;
  auto subscription = toggle->onValueChanged.Subscribe([&](bool on) { changes.push_back(on); });
  EXPECT_FALSE(toggle->graphic->ActiveSelf());

  Tap({140, 120});
  EXPECT_TRUE(toggle->isOn());
  EXPECT_TRUE(toggle->graphic->ActiveSelf());
  Tap({140, 120});
  EXPECT_FALSE(toggle->isOn());
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));

  // The group sits on the canvas, above the toggle, and still blocks its clicks. Setting from code
  // works all the same and updates the checkmark, without a third notification.
  canvas->AddComponent<CanvasGroup>()->interactable = false;
  Tap({140, 120});
  EXPECT_FALSE(toggle->isOn());
  toggle->SetIsOnWithoutNotify(true);
  EXPECT_TRUE(toggle->graphic->ActiveSelf());
  EXPECT_EQ(changes.size(), 2u);
}

TEST_F(WidgetsTest, ToggleGroupKeepsOneOnUnlessItAllowsNone) {
  for (bool allowSwitchOff : {false, true}) {
    SCOPED_TRACE(allowSwitchOff ? "switching off allowed" : "one always on");
    std::vector<Toggle*> toggles;
    LoadCanvas([&](GameObject* canvas) {
      auto* group = canvas->AddComponent<ToggleGroup>();
      group->allowSwitchOff = allowSwitchOff;
      for (int i = 0; i < 3; ++i) {
        auto* t = AddImage(canvas, "T" + std::to_string(i), Box(0, 100.0f * i, 80, 40))->AddComponent<Toggle>();
        t->SetGroup(group);
        toggles.push_back(t);
      }
    });
    Frames(1);
    auto states = [&] { return std::vector<bool>{toggles[0]->isOn(), toggles[1]->isOn(), toggles[2]->isOn()}; };
    // A group that must have one on turns on its first toggle by itself; otherwise all three stay
    // off.
    EXPECT_EQ(states(), (std::vector<bool>{!allowSwitchOff, false, false})) << "the group starts with one on";
    Tap({40, 120});
    EXPECT_EQ(states(), (std::vector<bool>{false, true, false}));
    Tap({40, 220});
    EXPECT_EQ(states(), (std::vector<bool>{false, false, true}));
    // The toggle tapped here is already on: it goes off where that is allowed and otherwise stays
    // on.
    Tap({40, 220});
    EXPECT_EQ(states(), (std::vector<bool>{false, false, !allowSwitchOff}));
  }
}

class InputFieldTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    GameObject* canvas = LoadCanvas([this](GameObject* canvas) {
      GameObject* o = AddImage(canvas, "Field", Box(50, 100, 360, 60));
      field = o->AddComponent<InputField>();
      GameObject* text = o->AddChild("Text");
      text->rect = RectTransform::Stretch();
      field->textComponent = text->AddComponent<Text>();
      field->placeholder = o->AddChild("Placeholder");
      field->placeholder->rect = RectTransform::Stretch();
      field->placeholder->AddComponent<Text>("Search");
      AddImage(canvas, "Elsewhere", Box(50, 600, 360, 60));
    });
    Subscribe(field->onValueChanged, "changed ");
    Subscribe(field->onEndEdit, "end ");
    (void)canvas;
  }
  void Subscribe(Event<const std::string&>& event, std::string prefix) {
    // The tokens are held by the fixture, because a dropped token ends its subscription and the
    // journal would stay empty.
    subscriptions.push_back(event.Subscribe([this, prefix](const std::string& t) { journal.push_back(prefix + t); }));
  }
  static void Type(const std::string& text) {
    Input::TextEntered(text);
    Frames(1);
  }
  static void Backspace() {
    Input::KeyBackspace();
    Frames(1);
  }

  InputField* field = nullptr;
  std::vector<Subscription> subscriptions;
  const Vec2 fieldAt{230, 130};
  const Vec2 elsewhere{230, 630};
};

TEST_F(InputFieldTest, TakesTypingOnlyWhileFocusedByAPress) {
  // Typed with no field focused, the text is lost and does not turn up when the field gets the
  // focus later.
  Type("lost");
  EXPECT_EQ(field->text(), "");
  EXPECT_FALSE(Input::WantsTextInput());

  Tap(fieldAt);
  EXPECT_TRUE(field->isFocused());
  EXPECT_TRUE(Input::WantsTextInput());
  // Each of these letters takes two bytes in UTF-8, so a backspace that removed one byte would
  // leave half a letter.
  Type("При");
  Type("вет");
  EXPECT_TRUE(field->placeholder->ActiveSelf() == false);
  Backspace();
  EXPECT_EQ(field->text(), "Приве") << "one character, not one byte";
  EXPECT_EQ(field->textComponent->text, "Приве");

  Tap(elsewhere);
  EXPECT_FALSE(field->isFocused());
  EXPECT_FALSE(Input::WantsTextInput());
  Type("x");
  EXPECT_EQ(journal, (Journal{"changed При", "changed Привет", "changed Приве", "end Приве"}));

  // Enter ends a one-line edit; a new press starts another.
  Tap(fieldAt);
  // All three arrive within one frame and are handled in order: the exclamation mark is added,
  // Enter ends the edit, and the question mark comes too late.
  Input::TextEntered("!");
  Input::KeyEnter();
  Input::TextEntered("?");
  Frames(1);
  EXPECT_EQ(field->text(), "Приве!");
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(Count(journal, "end Приве!"), 1);
  Tap(fieldAt);
  EXPECT_TRUE(field->isFocused());
}

TEST_F(InputFieldTest, CharacterLimitCountsCharactersWhetherTypedOrSet) {
  field->characterLimit = 4;
  Tap(fieldAt);
  Type("ab");
  // Only two of the four places are left, so the first two letters are taken and the rest dropped.
  Type("вгде");
  EXPECT_EQ(field->text(), "abвг");
  Type("z");
  EXPECT_EQ(field->text(), "abвг");
  // The limit counts code points, not bytes or the shapes seen on screen: the fourth one is a mark
  // that belongs to the third letter, so the cut falls inside a written syllable.
  field->SetText("नमस्ते दुनिया");
  EXPECT_EQ(field->text(), "नमस्");
}

TEST_F(InputFieldTest, NotEditableTakesTheFocusButNoText) {
  field->SetText("fixed");
  field->readOnly = true;
  Tap(fieldAt);
  EXPECT_TRUE(field->isFocused());
  EXPECT_FALSE(Input::WantsTextInput()) << "no keyboard for a field that cannot change";
  Type("more");
  Backspace();
  EXPECT_EQ(field->text(), "fixed");

  // readOnly stops typing, not code: SetText still empties the field, and the placeholder comes
  // back although the field was given the focus.
  field->SetText("");
  EXPECT_TRUE(field->placeholder->ActiveSelf());
}

TEST_F(InputFieldTest, DriverTypesIntoTheFieldItNames) {
  AutomationDriver driver;
  EXPECT_EQ(driver.Execute({{"cmd", "type"}, {"path", "Canvas/Field"}, {"text", "Мир"}}), (Json{{"ok", true}}));
  EXPECT_EQ(field->text(), "Мир");
  EXPECT_TRUE(field->isFocused());
  // The path may name a child of the field: the driver finds the field above it. The text is added
  // to what is there, and submit ends the edit, so the focus goes.
  EXPECT_EQ(driver.Execute({{"cmd", "type"}, {"path", "Canvas/Field/Text"}, {"text", "!"}, {"submit", true}}),
            (Json{{"ok", true}}));
  EXPECT_EQ(field->text(), "Мир!");
  EXPECT_FALSE(field->isFocused());

  field->readOnly = true;
  EXPECT_EQ(driver.Execute({{"cmd", "type"}, {"path", "Canvas/Field"}, {"text", "x"}})["error"],
            "the input field at Canvas/Field is not editable");
  EXPECT_EQ(driver.Execute({{"cmd", "type"}, {"path", "Canvas/Elsewhere"}, {"text", "x"}})["error"],
            "no input field at Canvas/Elsewhere");
}

class DropdownTest : public UiTest {
 protected:
  Dropdown* Build(int options) {
    Dropdown* dropdown = nullptr;
    LoadCanvas([&](GameObject* canvas) {
      GameObject* o = AddImage(canvas, "Dropdown", Box(100, 100, 260, 48));
      dropdown = o->AddComponent<Dropdown>();
      GameObject* caption = o->AddChild("Label");
      caption->rect = RectTransform::Stretch();
      dropdown->captionText = caption->AddComponent<Text>();
      std::vector<std::string> names;
      for (int i = 0; i < options; ++i) names.push_back("Option " + std::to_string(i));
      dropdown->AddOptions(names);
    });
    subscription = dropdown->onValueChanged.Subscribe([this](int v) { changes.push_back(v); });
    return dropdown;
  }
  static GameObject* Item(Dropdown* d, int index) {
    const auto& rows = d->List()->FindChild("Content")->Children();
    return rows.at(static_cast<std::size_t>(index)).get();
  }

  // Declared before the subscription, so it is destroyed after it and the callback cannot write to
  // a dead vector.
  std::vector<int> changes;
  Subscription subscription;
};

TEST_F(DropdownTest, ClickOpensTheListAndChoosingARowSetsTheValue) {
  Dropdown* dropdown = Build(3);
  EXPECT_EQ(dropdown->captionText->text, "Option 0");
  Tap({230, 124});
  ASSERT_TRUE(dropdown->IsExpanded());
  EXPECT_EQ(dropdown->List()->FindChild("Content")->Children().size(), 3u);
  // The box ends at y 100 + 48 = 148, where the list starts; three rows of 48 make its height 144.
  const Rect list = Layout::ScreenRectOf(*dropdown->List());
  EXPECT_EQ(list, (Rect{100, 148, 260, 144})) << "just below the drop-down, one row per option";

  Tap(Centre(Item(dropdown, 2)));
  EXPECT_EQ(dropdown->value(), 2);
  EXPECT_EQ(dropdown->captionText->text, "Option 2");
  EXPECT_FALSE(dropdown->IsExpanded());
  EXPECT_EQ(changes, (std::vector<int>{2}));

  // The chosen row again: closes without a change.
  Tap({230, 124});
  Tap(Centre(Item(dropdown, 2)));
  EXPECT_FALSE(dropdown->IsExpanded());
  EXPECT_EQ(changes, (std::vector<int>{2}));

  // A press outside the list closes it.
  Tap({230, 124});
  Tap({230, 800});
  EXPECT_FALSE(dropdown->IsExpanded());
  EXPECT_EQ(dropdown->value(), 2);

  dropdown->SetValue(9);
  EXPECT_EQ(dropdown->value(), 2) << "clamped to the last option";
}

TEST_F(DropdownTest, LongListScrollsWithTheChosenRowInView) {
  Dropdown* dropdown = Build(20);
  dropdown->SetValueWithoutNotify(10);
  Tap({230, 124});
  ASSERT_TRUE(dropdown->IsExpanded());
  const Rect list = Layout::ScreenRectOf(*dropdown->List());
  // Twenty rows of 48 would need 960 pixels, so the list stops at its maximum height and has to
  // scroll.
  EXPECT_EQ(list.height, dropdown->listMaxHeight);
  const Rect chosen = Layout::ScreenRectOf(*Item(dropdown, 10));
  EXPECT_GE(chosen.y, list.y);
  EXPECT_LE(chosen.y + chosen.height, list.y + list.height);
  // A row scrolled out of the list cannot be chosen through it.
  const Rect hidden = Layout::ScreenRectOf(*Item(dropdown, 7));
  // Makes sure that row 7 really lies above the list's top edge; otherwise the next check would
  // prove nothing.
  ASSERT_LE(hidden.y + hidden.height, list.y);
  EXPECT_EQ(TopAt(Centre(Item(dropdown, 7))), "Blocker") << "the press lands on what lies under the hidden row";

  Tap(Centre(Item(dropdown, 11)));
  EXPECT_EQ(dropdown->value(), 11);
}

}  // namespace
}  // namespace engine::test
