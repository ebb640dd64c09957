// The time picker of the reminder settings: the AM/PM form of a time, the
// wheels' wrap and their step on every fourth drag event, and a choice made
// on the real picker with the pointer reaching its button.
#include <string>
#include <vector>

#include "app/reminders/time_picker_button.h"
#include "app/reminders/time_picker_modal.h"
#include "app/reminders/time_picker_slider.h"
#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"
#include "scene_test_fixture.h"

namespace {

using app::TimePickerButton;
using app::TimePickerSlider;

// Midnight keeps the hour 00 instead of turning into 12, noon stays 12 and takes PM, and from 13
// on the hour drops by 12, so 23:59 reads 11:59 PM. Both parts are padded to two digits: 7:3
// becomes 07:03 AM. Input with no colon or a non-numeric hour, and empty input, comes back
// unchanged.
TEST(TimePickerButtonTest, ShowsTimesInTheAmPmForm) {
  const std::pair<const char*, const char*> cases[] = {
      {"7:3", "07:03 AM"},
      {"12:00", "12:00 PM"},
      {"0:00", "00:00 AM"},
      {"0:30", "00:30 AM"},
      {"13:05", "01:05 PM"},
      {"09:00", "09:00 AM"},
      {"23:59", "11:59 PM"},
      // Not a time: shown as it is rather than as a made-up hour.
      {"9.30", "9.30"},
      {"", ""},
      {"nine:5", "nine:5"},
  };
  for (const auto& [time, shown] : cases) EXPECT_EQ(TimePickerButton::GetTimeInAmPmFormat(time), shown) << time;
}

// Puts a picker button and a separate wheel on one canvas. The wheel is driven directly in the
// wheel tests, while the picker that the button opens has wheels of its own.
class TimePickerTest : public apptest::SceneTestFixture {
 protected:
  void SetUp() override {
    SceneTestFixture::SetUp();
    Load([this](engine::Scene& scene) {
      auto canvas = engine::GameObject::Create("Canvas");
      canvas->rect = engine::RectTransform::Stretch();
      canvas->AddComponent<engine::Canvas>();
      // The raw pointers are taken before the canvas is moved into the scene; the move hands over
      // ownership and leaves the objects where they are.
      button = TimePickerButton::Build(canvas.get(), "MorningTime", engine::RectTransform::Centered({170, 52}),
                                       app::TimePickerModal::Template());
      wheel = TimePickerSlider::Build(canvas.get(), "Wheel", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {96, 250}});
      scene.AddRoot(std::move(canvas));
    });
    // The subscription comes after the first frame, so changes holds nothing the wheel may raise
    // while it starts.
    Frames(1);
    Keep(wheel->onTimeChange.Subscribe([this](int value) { changes.push_back(value); }));
  }
  void Keep(engine::Subscription s) { subscriptions.push_back(std::move(s)); }

  // One drag event of the wheel, downwards (positive screen y) or upwards.
  void DragEvent(float dy) {
    // The event goes straight to the wheel without the input system, so one call is exactly one
    // drag event whatever the frame rate.
    engine::PointerEventData data;
    data.delta = {0, dy};
    wheel->OnDrag(data);
  }
  // The five labels in value order, with the current choice in the middle at index 2.
  std::vector<std::string> Shown() const {
    return {wheel->TimeMinus2->text, wheel->TimeMinus1->text, wheel->CurrentTime->text, wheel->TimePlus1->text,
            wheel->TimePlus2->text};
  }
  static engine::Vec2 Centre(const engine::GameObject& object) {
    const auto r = engine::Layout::ScreenRectOf(object);
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  static void Tap(const engine::GameObject& object) {
    // Press and release fall in separate frames, and the last frame lets the result of the tap
    // take effect before the caller looks.
    engine::Input::PointerDown(Centre(object));
    Frames(1);
    engine::Input::PointerUp(Centre(object));
    Frames(1);
  }

  TimePickerButton* button = nullptr;
  TimePickerSlider* wheel = nullptr;
  std::vector<int> changes;
  // Declared after changes and so destroyed before it, because the wheel's handler writes to
  // changes.
  std::vector<engine::Subscription> subscriptions;
};

TEST_F(TimePickerTest, WheelsWrapBothWays) {
  // The arguments are the current value, the lowest and the highest, both ends included. With 0 in
  // a range of 0 to 23 the two labels before it come from the top end.
  wheel->SetInitialAmount(0, 0, 23);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"22", "23", "00", "01", "02"}));
  for (int i = 0; i < 4; ++i) DragEvent(5);
  EXPECT_EQ(wheel->current, 23) << "down from 0";
  EXPECT_EQ(Shown(), (std::vector<std::string>{"21", "22", "23", "00", "01"}));

  wheel->SetInitialAmount(59, 0, 59);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"57", "58", "59", "00", "01"}));
  for (int i = 0; i < 4; ++i) DragEvent(-5);
  EXPECT_EQ(wheel->current, 0) << "up from 59";
  // Just the two dragged steps are reported; setting the wheel to 59 in between raised no change.
  EXPECT_EQ(changes, (std::vector<int>{23, 0}));
}

TEST_F(TimePickerTest, AWheelStepsOnEveryFourthDragEvent) {
  wheel->SetInitialAmount(10, 0, 23);
  std::vector<int> afterEach;
  for (int i = 0; i < 12; ++i) {
    DragEvent(-3);
    afterEach.push_back(wheel->current);
  }
  // Events 4, 8 and 12 move the wheel, so 10 becomes 11, 12 and 13. Drags of 3 here and of 5 in
  // the wrap test both need four events, so it is the count and not the distance that decides.
  EXPECT_EQ(afterEach, (std::vector<int>{10, 10, 10, 11, 11, 11, 11, 12, 12, 12, 12, 13}));
  EXPECT_EQ(changes, (std::vector<int>{11, 12, 13}));
}

TEST_F(TimePickerTest, AChoiceOnThePickerReachesTheButtonUnpadded) {
  std::vector<std::string> saved;
  Keep(button->onTimeChange.Subscribe([&](const std::string& time) { saved.push_back(time); }));
  // The stored value is padded here, which lets the end of the test show that the picker's own
  // choice is not.
  button->SetValue("09:00");
  EXPECT_EQ(button->text->text, "09:00 AM");
  Tap(*button->gameObject());
  Seconds(0.6);
  auto* picker = engine::SceneManager::Find("Canvas/TimePickerModal")->GetComponent<app::TimePickerModal>();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->HourSlider->CurrentTime->text, "09");
  EXPECT_EQ(picker->MinuteSlider->CurrentTime->text, "00");

  // A slow drag down the minute wheel: the pointer as the window reports it, one move a frame.
  const auto from = Centre(*picker->MinuteSlider->gameObject());
  engine::Input::PointerDown(from);
  Frames(1);
  // Thirty moves of 3 pixels make 90 pixels upwards. At one step in four events that is at most 7
  // whole steps, while a step on each event would give about 30 and break the upper limit below.
  for (int i = 1; i <= 30; ++i) {
    engine::Input::PointerMove({from.x, from.y - 3.0f * i});
    Frames(1);
  }
  engine::Input::PointerUp({from.x, from.y - 90});
  Frames(1);
  const int minute = picker->minute;
  ASSERT_GE(minute, 1) << "dragging up brings the later minutes";
  ASSERT_LE(minute, 9) << "one step in four drag events";
  // The drag began on the minute wheel, so the hour must stay at the 9 it was opened with.
  EXPECT_EQ(picker->hour, 9);
  ASSERT_TRUE(picker->SaveButton->Click());
  const std::string chosen = "9:" + std::to_string(minute);
  EXPECT_EQ(saved, (std::vector<std::string>{chosen})) << "no leading zeros";
  EXPECT_EQ(button->value(), chosen);
  // The literal 0 is right only because the minute was asserted to be 9 or less. With minute 7 the
  // value is 9:7 and the label 09:07 AM.
  EXPECT_EQ(button->text->text, "09:0" + std::to_string(minute) + " AM");
  Seconds(0.6);
  EXPECT_EQ(engine::SceneManager::Find("Canvas/TimePickerModal"), nullptr) << "the picker closes on save";
}

}  // namespace
