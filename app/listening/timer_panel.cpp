/*
 * Offers the sleep timer's length and switches between a choosing look and a running look. The
 * slider holds the chosen minutes, and the step buttons, the saved preference and the start action
 * all go through it. While the timer runs, TimerManager's change events write the splash text; its
 * stop event brings the choosing look back. The widgets are wired in Template and must be in place
 * before the panel is enabled.
 */
#include "app/listening/timer_panel.h"

#include <cmath>

#include "app/audio/timer_manager.h"
#include "app/net/action_log_events.h"
#include "app/prefs/prefs_service.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/ui/image.h"

namespace app {
namespace {

engine::Slider* AddSlider(engine::GameObject* parent, engine::RectTransform rect) {
  auto* slider = PanelFrame::AddSlider(parent, "TimerSlider", rect, 14);
  slider->minValue = TimerPanel::MinMinutes;
  slider->maxValue = TimerPanel::MaxMinutes;
  slider->wholeNumbers = true;
  return slider;
}

}  // namespace

// Gives "07" for 7, "45" for 45 and "120" for 120. A negative number gets no zero in front, so -3
// stays "-3".
std::string TimerPanel::MinutesText(int minutes) {
  return (minutes < 10 && minutes >= 0 ? "0" : "") + std::to_string(minutes);
}

// Rounds instead of cutting, so a float just under a whole minute, such as 14.9999, still counts
// as 15.
int TimerPanel::SliderMinutes() const { return static_cast<int>(std::lround(TimerSlider->value())); }

void TimerPanel::ShowMinutes(int minutes) { TimerSplashText->text = MinutesText(minutes); }

// A running timer is left alone here, so reopening the panel does not replace the time left with
// the chosen minutes.
void TimerPanel::OnEnable() {
  if (!TimerManager::IsTimerStarted()) StopLook();
}

void TimerPanel::Start() {
  const int minutes = PrefsService::DefaultTimer.Get();
  Subscribe(TimerManager::OnTimerChange, [this](const std::string& text) { TimerSplashText->text = text; });
  Subscribe(TimerManager::OnTimerStop, [this] { StopLook(); });
  ShowMinutes(minutes);
  // Set without notifying, because ShowMinutes has already written the number.
  TimerSlider->SetValueWithoutNotify(static_cast<float>(minutes));
  Subscribe(TimerSlider->onValueChanged, [this](float value) { ShowMinutes(static_cast<int>(std::lround(value))); });
  StartTimerButton->AddListener([this] {
    // The look changes before the timer starts, so the running look is in place for the first
    // change event. PanelStart does not move the slider, so the minutes saved and the minutes
    // started are the same.
    PanelStart();
    TimerManager::StartTimer(static_cast<float>(SliderMinutes()));
  });
  StopTimerButton->AddListener([this] {
    StopLook();
    TimerManager::StopTimer();
  });
  previousButton->AddListener([this] { Step(-1); });
  nextButton->AddListener([this] { Step(1); });
  // Covers a panel created while a timer is already running. The splash shows the saved minutes
  // until the next change event overwrites them.
  if (TimerManager::IsTimerStarted()) StartLook();
}

// Relies on the slider's range for the limits: from 1, a step of -1 asks for 0 and the slider
// stays at 1.
void TimerPanel::Step(int delta) {
  TimerSlider->SetValue(static_cast<float>(SliderMinutes() + delta));
  // What the slider took: a step past either end stays at it.
  ShowMinutes(SliderMinutes());
}

void TimerPanel::StartLook() {
  StopTimerButton->gameObject()->SetActive(true);
  StartTimerButton->gameObject()->SetActive(false);
  MinutesLabel->gameObject()->SetActive(false);
}

void TimerPanel::StopLook() {
  StartTimerButton->gameObject()->SetActive(true);
  StopTimerButton->gameObject()->SetActive(false);
  MinutesLabel->gameObject()->SetActive(true);
  // The splash may still hold the last time left, so the chosen minutes are written back.
  ShowMinutes(SliderMinutes());
}

void TimerPanel::PanelStart() {
  StartLook();
  const int minutes = SliderMinutes();
  // Logging is optional, but the preference is saved either way, and Start reads it for the next
  // panel.
  if (ActionLogEvents::instance) ActionLogEvents::instance->SendAction(ActionType::Set_timer, std::to_string(minutes));
  PrefsService::DefaultTimer.Set(minutes);
}

engine::ObjectTemplate TimerPanel::Template() {
  return engine::ObjectTemplate([] {
    auto root = PanelFrame::Build<TimerPanel>("TimerPanel", PanelFrame::Kind::Dialog, PanelFrame::Tr("timer", "Timer"));
    auto* panel = root->GetComponent<TimerPanel>();
    root->FindChild("Card")->rect->SetSize({400, 340});
    auto* content = PanelFrame::Content(*root);
    panel->TimerSplashText = PanelFrame::AddText(content, "TimerSplashText", "",
                                                 {{0, 1}, {1, 1}, {0.5f, 1}, {0, -64}, {0, 0}}, 48, theme::Accent);
    panel->MinutesLabel =
        PanelFrame::AddText(content, "MinutesLabel", PanelFrame::Tr("minutes", "minutes"),
                            {{0, 1}, {1, 1}, {0.5f, 1}, {0, -92}, {0, -64}}, theme::CaptionSize, theme::TextSecondary);
    panel->previousButton = PanelFrame::AddButton(content, "PreviousButton", "-",
                                                  {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, -18}, {44, 26}}, false);
    panel->nextButton = PanelFrame::AddButton(content, "NextButton", "+",
                                              {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-44, -18}, {0, 26}}, false);
    // Inset by 60 on both sides, which leaves 16 between the slider and each 44 wide step button.
    panel->TimerSlider = AddSlider(content, {{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {60, -18}, {-60, 26}});
    // Start and Stop share one rectangle, because only one of them is shown at a time.
    const engine::RectTransform buttonRect{{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {-120, 0}, {120, theme::ButtonHeight}};
    panel->StartTimerButton =
        PanelFrame::AddButton(content, "StartTimerButton", PanelFrame::Tr("start_timer", "Start"), buttonRect);
    panel->StopTimerButton =
        PanelFrame::AddButton(content, "StopTimerButton", PanelFrame::Tr("stop_timer", "Stop"), buttonRect, false);
    panel->StopTimerButton->gameObject()->SetActive(false);
    return root;
  });
}

}  // namespace app
