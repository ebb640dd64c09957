/*
 * Lets the user choose in how many hours to be reminded of a phrase. The slider is the source of
 * the hours: each move goes through SetHours into currentTime and the large label, and Schedule
 * reads the slider once more before it sets the notification. The phrase text is supplied from
 * outside and is kept until the labels are filled.
 */
#include "app/listening/remind_phrase_panel.h"

#include <cmath>

#include "app/net/action_log_events.h"
#include "app/reminders/notifications_manager.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/core/log.h"

namespace app {
namespace {

// Rounds to whole hours and pads to two digits: 3 becomes "03" and 12 stays "12".
std::string HoursText(float hours) {
  const int whole = static_cast<int>(std::lround(hours));
  return (whole < 10 && whole >= 0 ? "0" : "") + std::to_string(whole);
}

}  // namespace

// The text is stored as well as shown, because Start fills the label from it and Schedule sends
// it.
void RemindPhrasePanel::SetPhraseText(const std::string& text) {
  phraseText = text;
  if (PhraseText) PhraseText->text = text;
}

void RemindPhrasePanel::SetHours(float hours) {
  currentTime = hours;
  if (TimerSplashText) TimerSplashText->text = HoursText(hours);
}

void RemindPhrasePanel::Start() {
  if (PhraseText) PhraseText->text = phraseText;
  ScheduleSlider->SetValueWithoutNotify(currentTime);
  // Read back from the slider, so label and currentTime match the value it really holds.
  SetHours(ScheduleSlider->value());
  Subscribe(ScheduleSlider->onValueChanged, [this](float value) {
    SetHours(value);
    // The confirmation names the hours that were saved, so it goes once the slider moves to
    // others.
    if (ScheduledText) ScheduledText->gameObject()->SetActive(false);
  });
  ScheduleButton->AddListener([this] { Schedule(); });
}

void RemindPhrasePanel::Schedule() {
  SetHours(ScheduleSlider->value());
  auto* notifications = NotificationsManager::Instance;
  // Returns before the action log and the confirmation, so neither reports a reminder that was not
  // set.
  if (!notifications) {
    engine::Log::Error("No notifications manager to set the phrase reminder with");
    return;
  }
  notifications->SchedulePhraseNotification(phraseText, static_cast<int>(currentTime));
  if (auto* log = ActionLogEvents::instance) {
    log->SendAction(ActionType::Remind_phrase, std::to_string(static_cast<int>(std::lround(ScheduleSlider->value()))));
  }
  if (ScheduledText) {
    ScheduledText->text = PanelFrame::Tr("remind_in", "Remind me in") + " " + HoursText(currentTime) + " " +
                          PanelFrame::Tr("hours", "h") + " \u2713";
    ScheduledText->gameObject()->SetActive(true);
  }
}

engine::ObjectTemplate RemindPhrasePanel::Template() {
  return engine::ObjectTemplate([] {
    auto root = PanelFrame::Build<RemindPhrasePanel>("RemindPhrasePanel", PanelFrame::Kind::Dialog,
                                                     PanelFrame::Tr("remind_phrase", "Remind me of this phrase"));
    auto* panel = root->GetComponent<RemindPhrasePanel>();
    root->FindChild("Card")->rect->SetSize({400, 440});
    auto* content = PanelFrame::Content(*root);
    panel->PhraseText = PanelFrame::AddText(content, "PhraseText", "", {{0, 1}, {1, 1}, {0.5f, 1}, {0, -84}, {0, 0}},
                                            theme::BodySize - 2, theme::TextSecondary);
    PanelFrame::AddText(content, "RemindIn", PanelFrame::Tr("remind_in", "Remind me in"),
                        {{0, 1}, {1, 1}, {0.5f, 1}, {0, -118}, {0, -90}}, theme::CaptionSize + 1, theme::TextSecondary);
    panel->TimerSplashText = PanelFrame::AddText(content, "TimerSplashText", "",
                                                 {{0, 1}, {1, 1}, {0.5f, 1}, {0, -176}, {0, -118}}, 48, theme::Accent);
    PanelFrame::AddText(content, "HoursLabel", PanelFrame::Tr("hours", "h"),
                        {{0, 1}, {1, 1}, {0.5f, 1}, {0, -200}, {0, -176}}, theme::CaptionSize, theme::TextSecondary);
    panel->ScheduleSlider =
        PanelFrame::AddSlider(content, "ScheduleSlider", {{0, 1}, {1, 1}, {0.5f, 1}, {20, -250}, {-20, -206}}, 14);
    panel->ScheduleSlider->minValue = MinHours;
    panel->ScheduleSlider->maxValue = MaxHours;
    // Whole steps keep the truncating cast in Schedule and the rounding in HoursText on the same
    // number; at 2.6 they would give 2 and 3.
    panel->ScheduleSlider->wholeNumbers = true;
    panel->ScheduledText =
        PanelFrame::AddText(content, "ScheduledText", "",
                            {{0, 0}, {1, 0}, {0.5f, 0}, {0, theme::ButtonHeight + 6}, {0, theme::ButtonHeight + 34}},
                            theme::CaptionSize, theme::Accent);
    // Stays hidden until Schedule has set a reminder and filled in its text.
    panel->ScheduledText->gameObject()->SetActive(false);
    panel->ScheduleButton =
        PanelFrame::AddButton(content, "ScheduleButton", PanelFrame::Tr("save", "Save"),
                              {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {-120, 0}, {120, theme::ButtonHeight}});
    return root;
  });
}

}  // namespace app
