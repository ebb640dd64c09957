/*
 * Lets the user edit a copy of the reminder settings with switches and time buttons, and writes it
 * back only on saving. Proceed checks the notification status and then either saves at once or
 * asks for permission; a refusal brings up a prompt that leads to the system's settings or turns
 * the reminders off. A static flag remembers the trip to those settings, and the return from it
 * can finish the save. Saving updates the user record first and reschedules last, because the
 * scheduling pass reads that record. Saving and the cross both end in one close event.
 */
#include "app/reminders/notification_settings_panel.h"

#include <cmath>

#include "app/prefs/prefs_service.h"
#include "app/reminders/native_plugin.h"
#include "app/reminders/notifications_manager.h"
#include "app/reminders/time_picker_modal.h"
#include "app/state/app_user_settings_manager.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "app/ui/toggler.h"
#include "engine/core/log.h"
#include "platform/native_player.h"

namespace app {
namespace {

constexpr float SwitchWidth = PanelFrame::SwitchWidth;
constexpr float SwitchHeight = PanelFrame::SwitchHeight;
constexpr float TimeButtonWidth = 170;

// The sliders report floats and the settings keep ints. The fraction is cut off, so 1.0 gives 1
// and 0.9 gives 0, and the scheduling pass takes only 1 as on.
int AsFlag(float value) { return static_cast<int>(value); }

engine::Text* AddLabel(engine::GameObject* parent, const char* name, const std::string& text,
                       engine::RectTransform rect, float size, engine::Color color) {
  auto* label = PanelFrame::AddText(parent, name, text, rect, size, color);
  label->alignment = engine::TextAlignment::Left;
  // A label must not catch touches meant for the controls around it.
  label->raycastTarget = false;
  return label;
}

// One reminder: its name and switch on a line, the time button below.
void AddReminder(engine::GameObject* content, float& top, const char* name, const std::string& title,
                 const std::string& timeLabel, engine::Slider*& toggler, TimePickerButton*& time) {
  constexpr float SwitchRow = 40;
  constexpr float TimeRow = 52;
  auto* group = content->AddChild(std::string(name) + "Group");
  group->rect = engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, -top - SwitchRow - TimeRow - 8}, {0, -top}};
  AddLabel(group, "Title", title, {{0, 1}, {1, 1}, {0.5f, 1}, {4, -SwitchRow}, {-SwitchWidth - 16, 0}}, theme::BodySize,
           theme::TextPrimary);
  toggler = PanelFrame::AddSwitch(group, std::string(name) + "Toggler",
                                  {{1, 1},
                                   {1, 1},
                                   {1, 1},
                                   {-SwitchWidth - 4, -SwitchRow / 2 - SwitchHeight / 2},
                                   {-4, -SwitchRow / 2 + SwitchHeight / 2}});
  AddLabel(group, "TimeLabel", timeLabel, {{0, 0}, {1, 0}, {0.5f, 0}, {4, 0}, {-TimeButtonWidth - 16, TimeRow}},
           theme::CaptionSize + 1, theme::TextSecondary);
  time = TimePickerButton::Build(group, (std::string(name) + "Time").c_str(),
                                 {{1, 0}, {1, 0}, {1, 0}, {-TimeButtonWidth - 4, 4}, {-4, TimeRow - 4}},
                                 TimePickerModal::Template());
  // Moves `top` past this group for the next call: 40 + 52 + 8 is the group's own height of 100,
  // and 28 is the gap below it. From 92 the next groups start at 220 and 348.
  top += SwitchRow + TimeRow + 8 + 28;
}

}  // namespace

void NotificationSettingsPanel::Awake() {
  FaderPanel::Awake();
  Instance = this;
}

void NotificationSettingsPanel::OnDestroy() {
  // A newer panel may have taken Instance already; destroying the older one must not clear it.
  if (Instance == this) Instance = nullptr;
}

void NotificationSettingsPanel::Start() {
  // Without a user record the panel starts from the default settings.
  if (auto* manager = AppUserSettingsManager::Instance) settings = manager->data.notifications;
  ShowChoices();
  // From here on the controls write into the copy only; the record stays untouched until
  // SaveSettingsAndClosePanel.
  Subscribe(DayReminder->onValueChanged, [this](float value) { settings.isDailyReminder = AsFlag(value); });
  Subscribe(MorningToggler->onValueChanged, [this](float value) { settings.isMorning = AsFlag(value); });
  Subscribe(EveningToggler->onValueChanged, [this](float value) { settings.isEvening = AsFlag(value); });
  Subscribe(DailyReminderTime->onTimeChange, [this](const std::string& time) {
    DailyReminderTime->SetValue(time);
    settings.dailyReminderTime = time;
  });
  Subscribe(MorningTime->onTimeChange, [this](const std::string& time) {
    MorningTime->SetValue(time);
    settings.morningTime = time;
  });
  Subscribe(EveningTime->onTimeChange, [this](const std::string& time) {
    EveningTime->SetValue(time);
    settings.eveningTime = time;
  });
  ProceedButton->AddListener([this] { HandleProceedButton(); });
  // The frame's cross only hides; closing here also tells whoever opened the panel.
  CloseCrossButton->RemoveAllListeners();
  CloseCrossButton->AddListener([this] { HandleCloseCrossButton(); });
  // Read only here, so whoever wants the cross hidden must set the flag before Start runs.
  if (HideCloseCrossButton) CloseCrossButton->gameObject()->SetActive(false);
}

void NotificationSettingsPanel::ShowChoices() {
  // Set without notifying, so that showing the choices does not run the handlers that write them
  // back.
  EveningToggler->SetValueWithoutNotify(static_cast<float>(settings.isEvening));
  MorningToggler->SetValueWithoutNotify(static_cast<float>(settings.isMorning));
  DayReminder->SetValueWithoutNotify(static_cast<float>(settings.isDailyReminder));
  MorningTime->SetValue(settings.morningTime);
  EveningTime->SetValue(settings.eveningTime);
  DailyReminderTime->SetValue(settings.dailyReminderTime);
}

void NotificationSettingsPanel::HandleProceedButton() {
  // Captures nothing: the handler finds the panel through Instance and does nothing when there is
  // none.
  NativePlugin::CheckNotificationsPermission([](int status) { HandleNotificationsPermission(status); });
}

void NotificationSettingsPanel::HandleNotificationsPermission(int status) {
  auto* panel = Instance;
  if (!panel) return;
  if (status == 0) {
    // The old value is read before 1 is stored; the other way round the question would never be
    // asked. A stored 0 starts the permission request. A stored 1 passes on as status 1, becomes 2
    // below and saves without asking again.
    status = PrefsService::AndroidNotificationsRequest.Get();
    PrefsService::AndroidNotificationsRequest.Set(1);
    if (status == 0) {
      panel->StartRoutine(panel->AskPermission());
      return;
    }
  }
  if (status == 1) status = 2;
  if (status == 2) panel->SaveSettingsAndClosePanel();
}

engine::Routine NotificationSettingsPanel::AskPermission() {
  auto* manager = NotificationsManager::Instance;
  if (!manager) {
    engine::Log::Error("No notifications manager to ask for the permission");
    co_return;
  }
  // The routine waits here for the user's answer while the panel stays open. A refusal keeps it
  // open too, with the choices intact under the prompt.
  const bool granted = co_await manager->RequestNativePermission();
  if (granted) {
    SaveSettingsAndClosePanel();
  } else {
    ShowPromptToGoToSettings();
  }
}

void NotificationSettingsPanel::ShowPromptToGoToSettings() {
  if (!SettingsPromptTemplate) {
    engine::Log::Error("The reminder settings have no settings prompt template");
    return;
  }
  auto* prompt = FaderPanel::InstantiatePanel(SettingsPromptTemplate, gameObject())->GetComponent<SettingsPrompt>();
  if (!prompt) return;
  shownPrompt = prompt;
  prompt->SetNextButtonAction([this] {
    NativePlugin::OpenApplicationSetting();
    // Looked up again when the button is tapped, as the prompt may be gone by then.
    if (auto* shown = shownPrompt.Get()) shown->HidePanel();
    // Makes the next return to the application check the status; without it CheckStatusOnReturn
    // leaves at once.
    IsAppOsSettingsOpened = true;
  });
  prompt->SetSkipButtonAction([this] {
    // Skipping saves all three reminders as off but keeps their times, so switching one on later
    // brings back its hour.
    settings.isDailyReminder = 0;
    settings.isMorning = 0;
    settings.isEvening = 0;
    ShowChoices();
    SaveSettingsAndClosePanel();
  });
  prompt->Show();
}

void NotificationSettingsPanel::HandleNotificationsWakeUp(int status) {
  if (!IsAppOsSettingsOpened) return;
  // Cleared whatever the status, so one trip is answered once. If notifications are still not
  // allowed, an open panel just stays as it was; if the panel has closed meanwhile, nothing is
  // saved.
  IsAppOsSettingsOpened = false;
  if (status == 2 && Instance) Instance->SaveSettingsAndClosePanel();
}

void NotificationSettingsPanel::CheckStatusOnReturn() {
  if (!IsAppOsSettingsOpened) return;
  NativePlugin::CheckNotificationsPermission([](int status) { HandleNotificationsWakeUp(status); });
}

void NotificationSettingsPanel::SaveSettingsAndClosePanel() {
  if (auto* manager = AppUserSettingsManager::Instance) {
    // Must come before ScheduleAllNotifications below, which reads the settings from this record
    // and not from the panel. Without a record the pass still runs, on the default settings.
    manager->data.notifications = settings;
    manager->SaveUserData(true);
  } else {
    engine::Log::Error("No user record to save the reminder settings in");
  }
  HidePanel();
  RaiseClose();
  if (auto* notifications = NotificationsManager::Instance) notifications->ScheduleAllNotifications();
}

void NotificationSettingsPanel::HandleCloseCrossButton() {
  HidePanel();
  RaiseClose();
}

void NotificationSettingsPanel::OnPanelClose() { RaiseClose(); }

void NotificationSettingsPanel::RaiseClose() {
  if (closeRaised) return;
  // Set before the event is raised, so a listener that closes the panel again does not raise it
  // twice. It is never reset: one panel raises the event once in its life.
  closeRaised = true;
  onNotificationSettingsClose.Invoke();
}

engine::ObjectTemplate NotificationSettingsPanel::Template() {
  return engine::ObjectTemplate([] {
    auto root =
        PanelFrame::Build<NotificationSettingsPanel>("NotificationSettingsPanel", PanelFrame::Kind::Sheet,
                                                     PanelFrame::Tr("notification_panel_settings_title", "Reminders"));
    // Start uses these controls without checking them, so the build has to fill in each pointer on
    // the panel.
    auto* panel = root->GetComponent<NotificationSettingsPanel>();
    auto* content = PanelFrame::Content(*root);
    AddLabel(content, "Subtitle",
             PanelFrame::Tr("notification_panel_settings_subtitle",
                            "Choose when Orvessa should remind you to take a moment for yourself."),
             {{0, 1}, {1, 1}, {0.5f, 1}, {4, -64}, {-4, 0}}, theme::CaptionSize + 1, theme::TextSecondary);
    // The subtitle takes the first 64 units and 28 are left free, the same gap as between the
    // reminders.
    float top = 92;
    const std::string timeLabel = PanelFrame::Tr("notification_time", "Time");
    AddReminder(content, top, "DailyReminder", PanelFrame::Tr("notification_daily_sessions", "Daily session"),
                PanelFrame::Tr("notification_session_reminder_time", "Session reminder time"), panel->DayReminder,
                panel->DailyReminderTime);
    AddReminder(content, top, "Morning", PanelFrame::Tr("notification_morning_title", "Morning motivation"), timeLabel,
                panel->MorningToggler, panel->MorningTime);
    AddReminder(content, top, "Evening", PanelFrame::Tr("notification_evening_title", "Evening motivation"), timeLabel,
                panel->EveningToggler, panel->EveningTime);
    panel->ProceedButton = PanelFrame::AddButton(content, "ProceedButton", PanelFrame::Tr("proceed", "Continue"),
                                                 {{0, 0}, {1, 0}, {0.5f, 0}, {0, 8}, {0, 8 + theme::ButtonHeight}});
    panel->CloseCrossButton = PanelFrame::CloseButton(*root);
    // Reuses the general settings prompt and replaces its title and, if it has a "Text" child, its
    // wording.
    panel->SettingsPromptTemplate = engine::ObjectTemplate([] {
      auto prompt = SettingsPrompt::Template().Build();
      PanelFrame::SetTitle(PanelFrame::Title(*prompt),
                           PanelFrame::Tr("switch_on_notifications_title", "Turn on reminders"));
      if (auto* text = PanelFrame::Content(*prompt)->FindChild("Text")) {
        text->GetComponent<engine::Text>()->text =
            PanelFrame::Tr("switch_on_notifications_subtitle",
                           "We will gently remind you to listen: in the morning, in the evening or whenever suits "
                           "you.");
      }
      return prompt;
    });
    return root;
  });
}

}  // namespace app
