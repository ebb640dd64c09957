#pragma once

#include "app/reminders/time_picker_button.h"
#include "app/state/app_user_settings.h"
#include "app/ui/fader_panel.h"
#include "app/ui/panel_ref.h"
#include "app/ui/settings_prompt.h"
#include "engine/core/object_template.h"
#include "engine/core/routine.h"
#include "engine/core/static_event.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"

namespace app {

// The reminder switches and times. The choices are edited on a copy of the
// user record's reminder settings: proceed makes sure the application may
// notify, then writes them, saves the record and reschedules every reminder;
// the close cross drops them.
class NotificationSettingsPanel : public FaderPanel {
 public:
  // The panel last created, while it lives.
  static inline NotificationSettingsPanel* Instance = nullptr;
  // The user was sent to the system's notification settings and has not come back yet.
  static inline bool IsAppOsSettingsOpened = false;

  engine::Slider* DayReminder = nullptr;
  engine::Slider* MorningToggler = nullptr;
  engine::Slider* EveningToggler = nullptr;
  TimePickerButton* DailyReminderTime = nullptr;
  TimePickerButton* MorningTime = nullptr;
  TimePickerButton* EveningTime = nullptr;
  engine::Button* ProceedButton = nullptr;
  engine::Button* CloseCrossButton = nullptr;
  // For a first-run flow that must not be left by the cross.
  bool HideCloseCrossButton = false;
  engine::ObjectTemplate SettingsPromptTemplate;
  // Raised once when the panel closes, whichever way (OnNotificationSettingsClose).
  engine::Event<> onNotificationSettingsClose;

  // The choices being edited; the record's own copy changes only on save.
  NotificationSettings settings;

  void HandleProceedButton();
  void HandleCloseCrossButton();
  void SaveSettingsAndClosePanel();
  void ShowPromptToGoToSettings();
  // The host's notification status after proceed: 0 not asked yet, 1 or 2 allowed, anything else refused.
  static void HandleNotificationsPermission(int status);
  // The status on coming back to the application from the system's settings.
  static void HandleNotificationsWakeUp(int status);
  // On a return to the application (Android: resumed; iOS: focused again), heard by the
  // long-lived notifications manager so that a trip to the settings ends even when the panel
  // was closed meanwhile.
  static void CheckStatusOnReturn();

  static engine::ObjectTemplate Template();

 protected:
  void Awake() override;
  void Start() override;
  void OnPanelClose() override;
  void OnDestroy() override;

 private:
  void ShowChoices();
  void RaiseClose();
  engine::Routine AskPermission();

  PanelRef<SettingsPrompt> shownPrompt;
  bool closeRaised = false;
};

}  // namespace app
