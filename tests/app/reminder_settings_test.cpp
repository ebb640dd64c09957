// The reminder settings panel and the phrase reminder panel in the real main
// scene, on the real schedule (SQLite in the test's folder) with the wall
// clock set: proceed by the host's notification status, the permission asked
// once, the settings prompt's skip and next, the return from the system's
// settings, the cross that drops the edits, and a phrase set as a reminder.
#include <stdlib.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "app/content/data_service.h"
#include "app/listening/remind_phrase_panel.h"
#include "app/prefs/prefs_service.h"
#include "app/reminders/notification_settings_panel.h"
#include "app/reminders/notifications_manager.h"
#include "app/reminders/time_picker_modal.h"
#include "app/scenes/main_scene.h"
#include "app/scenes/panels_wrapper.h"
#include "app/state/app_user_settings_manager.h"
#include "app/ui/panel_frame.h"
#include "app/ui/settings_prompt.h"
#include "engine/core/engine.h"
#include "engine/render/text_measure.h"
#include "engine/util/json_record.h"
#include "platform/local_notifications.h"
#include "platform/native_player.h"
#include "platform/permissions.h"
#include "platform/simulated_native_player.h"
#include "scene_test_fixture.h"

namespace {

using app::NotificationSettingsPanel;
using platform::LocalNotifications;

// Writes a time in seconds as local time. The clock is also set in local time, so the expected
// texts do not depend on the machine's time zone. The result has 16 characters, well within the
// buffer.
std::string LocalTime(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

// Fire times by id, as local "YYYY-MM-DD HH:MM".
std::map<int, std::string> ScheduledTexts() {
  // Notifications that shared an id would collapse into one entry here, so tests that care about
  // their number look at LocalNotifications::All() itself. Tests read entries with at(), which
  // throws and fails the test when an id was not scheduled.
  std::map<int, std::string> byId;
  for (const auto& n : LocalNotifications::All()) byId[n.id] = LocalTime(n.fireTime);
  return byId;
}

// Brings up the main scene with its managers at a fixed time, 10:00 on 10 June 2026, from which
// the dates in the tests are counted. The helpers open the panels, read the record in memory and
// on disk, and play the part of the Android system.
class ReminderSettingsTest : public apptest::SceneTestFixture {
 protected:
  void SetUp() override {
    SceneTestFixture::SetUp();
    // D-Bus clients look for the session bus at this address and otherwise below the runtime
    // folder. Removing one and pointing the other at the test's folder keeps the tests away from
    // the notification service of the desktop they run on.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    LocalNotifications::Reset();
    platform::Permissions::Reset();
    platform::SimulatedNativePlayer::Shared().Reset();
    // A static flag that outlives the panel and would otherwise carry a trip to the settings from
    // one test into the next.
    NotificationSettingsPanel::IsAppOsSettingsOpened = false;
    // Set before the scene is loaded, so that the managers start at the fixed time.
    ASSERT_TRUE(engine::WallClock::SetLocal("2026-06-10T10:00:00"));
    Load([](engine::Scene& scene) {
      // The managers are added before the main scene is built; the tests reach them through their
      // static instances.
      scene.AddRoot(engine::GameObject::Create("DataService"))->AddComponent<app::DataService>();
      scene.AddRoot(engine::GameObject::Create("AppUserSettingsManager"))->AddComponent<app::AppUserSettingsManager>();
      scene.AddRoot(engine::GameObject::Create("NotificationsManager"))->AddComponent<app::NotificationsManager>();
      app::BuildMainScene(scene);
    });
    Frames(2);
    // The tests open their panels through this instance, so going on without it would be
    // pointless.
    ASSERT_NE(app::PanelsWrapper::Instance, nullptr);
    // A text for every slot, so each one is scheduled at its own time.
    std::vector<app::Notification> texts;
    for (const char* code :
         {"reminder_3", "reminder_7", "reminder_14", "reminder_day_1", "reminder_day_2", "morning", "evening"}) {
      // The code doubles as the title, so a scheduled notification can be traced back to its slot.
      app::Notification text;
      text.title = code;
      text.text = std::string("A text for ") + code;
      text.notification_type.code = code;
      texts.push_back(text);
    }
    app::DataService::Instance->set_notifications(texts);
  }
  // The clock override, the platform, the permissions and the schedule are global to the process.
  // They are put back so that a test suite running afterwards finds the usual desktop conditions.
  void TearDown() override {
    engine::WallClock::ClearOverride();
    platform::SetCurrentPlatform(platform::RuntimePlatform::Other);
    platform::Permissions::Reset();
    LocalNotifications::Reset();
    NotificationSettingsPanel::IsAppOsSettingsOpened = false;
    SceneTestFixture::TearDown();
  }

  // The panel as the profile page opens it, faded in; its close event counted.
  NotificationSettingsPanel* OpenPanel() {
    // Waits long enough for the fade before it returns. The result can be null if no panel came
    // up, and the subscription is made afresh for each panel, so the count adds up over several
    // openings in one test.
    app::PanelsWrapper::Instance->ShowNotificationsSettingsPanel();
    Seconds(0.6);
    auto* panel = NotificationSettingsPanel::Instance;
    if (panel) Keep(panel->onNotificationSettingsClose.Subscribe([this] { ++closes; }));
    return panel;
  }
  // Holds the subscription in the fixture, so it lasts until the test ends and not just until
  // OpenPanel() returns.
  void Keep(engine::Subscription s) { subscriptions.push_back(std::move(s)); }
  // The instance pointer alone is not enough: the object behind it may already be marked as
  // destroyed.
  static bool PanelOpen() {
    auto* panel = NotificationSettingsPanel::Instance;
    return panel && !panel->gameObject()->IsDestroyed();
  }
  // Null while no prompt is up or while the one found is being destroyed, so tests can use it both
  // to wait for the prompt and to see it gone.
  static app::SettingsPrompt* Prompt() {
    auto* object = engine::SceneManager::Find("//SettingsPrompt");
    return object && !object->IsDestroyed() ? object->GetComponent<app::SettingsPrompt>() : nullptr;
  }
  // The record in memory. Compared with Stored(), it tells an edit that was applied from one that
  // was really saved.
  static app::NotificationSettings& Live() { return app::AppUserSettingsManager::Instance->data.notifications; }
  // The reminder settings as the stored record holds them.
  static app::NotificationSettings Stored() {
    // With nothing stored, "{}" is parsed and yields the record's default values without throwing.
    // A test that wants to prove a save therefore has to look for a changed value.
    return engine::FromJsonText<app::AppUserSettings>(app::PrefsService::AppUserSettings.Get().value_or("{}"))
        .notifications;
  }
  // Counts the requests for the notification permission and ignores those for other permissions.
  static std::size_t PermissionRequests() {
    const auto& all = platform::Permissions::Requests();
    return std::count(all.begin(), all.end(), LocalNotifications::Permission);
  }
  // Opens the picker from its button, sets the time directly and saves. Hours run on the 24-hour
  // clock: 21 and 5 show as 09:05 PM. The waits let the picker appear before it is looked up and
  // go away before the next one is opened.
  static void ChooseTime(app::TimePickerButton* button, int hour, int minute) {
    button->OpenTimePickerModal();
    Seconds(0.6);
    auto* picker = engine::SceneManager::Find("//TimePickerModal")->GetComponent<app::TimePickerModal>();
    picker->hour = hour;
    picker->minute = minute;
    picker->Save();
    Seconds(0.6);
  }
  // Android, notifications never asked for: the host answers 0.
  void AsAndroidNeverAsked() { platform::SetCurrentPlatform(platform::RuntimePlatform::Android); }
  // On Android with notifications refused, the panel open with the prompt to go to the system's
  // settings, as after a refused request.
  NotificationSettingsPanel* OpenPanelWithTheSettingsPrompt() {
    // The platform is switched before the panel opens. The prompt is then shown by a direct call,
    // so no permission request is made on the way.
    AsAndroidNeverAsked();
    platform::SimulatedNativePlayer::Shared().notificationPermission = 0;
    auto* panel = OpenPanel();
    panel->ShowPromptToGoToSettings();
    Seconds(0.6);
    return panel;
  }

  // How often the close event was raised, over the panels opened in this test.
  int closes = 0;
  std::vector<engine::Subscription> subscriptions;
};

// The desktop path: proceeding saves the toggles and times, rebuilds the schedule and closes the
// panel, without a question to the system.
TEST_F(ReminderSettingsTest, ProceedOnTheDesktopSavesTheChoicesAndReschedules) {
  auto* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->MorningTime->text->text, "09:00 AM");
  EXPECT_EQ(panel->DailyReminderTime->text->text, "02:00 PM");
  EXPECT_EQ(panel->MorningToggler->value(), 1);
  panel->MorningToggler->SetValue(0);
  ChooseTime(panel->EveningTime, 21, 5);
  EXPECT_EQ(panel->EveningTime->text->text, "09:05 PM");
  // The panel works on its own copy of the values until proceed, so the record still has the old
  // toggle and time.
  EXPECT_EQ(Live().isMorning, 1) << "nothing is written before proceed";
  EXPECT_EQ(Live().eveningTime, "20:00");

  ASSERT_TRUE(panel->ProceedButton->Click());
  EXPECT_EQ(Stored().isMorning, 0);
  // The minutes are stored without a leading zero, although the button shows 09:05. Code that
  // reads the stored time has to accept one digit.
  EXPECT_EQ(Stored().eveningTime, "21:5");
  EXPECT_EQ(Live().eveningTime, "21:5");
  const auto schedule = ScheduledTexts();
  // A reminder that is switched off is not removed but moved to midnight 1000 days later: 10 June
  // 2026 plus 1000 days is 6 March 2029.
  EXPECT_EQ(schedule.at(400), "2029-03-06 00:00") << "morning off: 1000 days ahead";
  EXPECT_EQ(schedule.at(500), "2029-03-06 00:00");
  // It is 10:00, so 21:05 still lies ahead and the first evening reminder falls on the same day;
  // its partner 900 follows one day later.
  EXPECT_EQ(schedule.at(800), "2026-06-10 21:05");
  EXPECT_EQ(schedule.at(900), "2026-06-11 21:05");
  EXPECT_EQ(schedule.at(1000), "2026-06-10 14:00");
  EXPECT_EQ(closes, 1);
  Seconds(0.6);
  EXPECT_FALSE(PanelOpen());
  // Counted again after the fade, because the end of the animation must not raise the event a
  // second time.
  EXPECT_EQ(closes, 1) << "raised once";
  EXPECT_EQ(PermissionRequests(), 0u) << "the desktop may notify without asking";
}

TEST_F(ReminderSettingsTest, TheCrossDropsTheEdits) {
  auto* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  panel->DayReminder->SetValue(0);
  // A changed time as well as a changed toggle, since the two take different ways through the
  // panel.
  ChooseTime(panel->MorningTime, 7, 30);
  ASSERT_TRUE(panel->CloseCrossButton->Click());
  Seconds(0.6);
  EXPECT_FALSE(PanelOpen());
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(Live().isDailyReminder, 1) << "the record in memory keeps what it had";
  EXPECT_EQ(Live().morningTime, "09:00");
  // A later save of the record for another reason must not carry them either.
  app::AppUserSettingsManager::Instance->SaveUserData(false);
  EXPECT_EQ(Stored().isDailyReminder, 1);
  EXPECT_TRUE(ScheduledTexts().empty()) << "nothing rescheduled";

  // A newly opened panel has to fill its controls from the record, not from what the closed one
  // showed.
  auto* again = OpenPanel();
  EXPECT_EQ(again->DayReminder->value(), 1);
  EXPECT_EQ(again->MorningTime->text->text, "09:00 AM");
}

TEST_F(ReminderSettingsTest, TheSystemIsAskedAtTheFirstProceedOnlyAndARefusalOffersTheSettings) {
  AsAndroidNeverAsked();
  auto* panel = OpenPanel();
  ASSERT_TRUE(panel->ProceedButton->Click());
  // Status 0 with no earlier request stored means the system may still be asked; these frames let
  // the request go out.
  Frames(2);
  EXPECT_EQ(PermissionRequests(), 1u) << "the system's question";
  // The request is remembered in the preferences, since the host's status stays at 0 after the
  // refusal and could not tell the two situations apart.
  EXPECT_EQ(app::PrefsService::AndroidNotificationsRequest.Get(), 1);
  platform::Permissions::Deny(LocalNotifications::Permission);
  Seconds(0.6);
  ASSERT_NE(Prompt(), nullptr) << "refused: the prompt offers the system settings";
  EXPECT_TRUE(PanelOpen());
  EXPECT_TRUE(ScheduledTexts().empty());
  // Leaves without saving, so what the second panel stores below is its own doing.
  panel->HandleCloseCrossButton();
  Seconds(0.6);

  // The host still answers 0: this time the stored request counts as asked.
  auto* second = OpenPanel();
  second->MorningToggler->SetValue(0);
  ASSERT_TRUE(second->ProceedButton->Click());
  Frames(2);
  EXPECT_EQ(PermissionRequests(), 1u) << "not asked again";
  EXPECT_EQ(Stored().isMorning, 0) << "saved";
  EXPECT_FALSE(ScheduledTexts().empty()) << "and rescheduled";
}

// A status the panel does not know has to change nothing: no question, no save, no new schedule,
// and the panel stays for the user to close.
TEST_F(ReminderSettingsTest, AnUnknownStatusLeavesThePanelOpenWithoutSaving) {
  AsAndroidNeverAsked();
  platform::SimulatedNativePlayer::Shared().notificationPermission = 5;
  auto* panel = OpenPanel();
  panel->MorningToggler->SetValue(0);
  // Taken just before the click, so passes made while the scene was starting are not counted.
  const int passes = app::NotificationsManager::Instance->schedulingPasses;
  ASSERT_TRUE(panel->ProceedButton->Click());
  Seconds(0.6);
  EXPECT_TRUE(PanelOpen());
  EXPECT_EQ(Stored().isMorning, 1);
  EXPECT_EQ(app::NotificationsManager::Instance->schedulingPasses, passes);
  EXPECT_EQ(PermissionRequests(), 0u);
  EXPECT_EQ(closes, 0);
}

// The save has to wait for the system's answer and then follow by itself, without a second click
// on proceed.
TEST_F(ReminderSettingsTest, AGrantedFirstRequestSaves) {
  AsAndroidNeverAsked();
  auto* panel = OpenPanel();
  panel->EveningToggler->SetValue(0);
  ASSERT_TRUE(panel->ProceedButton->Click());
  Frames(2);
  EXPECT_TRUE(PanelOpen()) << "waiting for the answer";
  platform::Permissions::Grant(LocalNotifications::Permission);
  Frames(2);
  EXPECT_EQ(Stored().isEvening, 0);
  // Switching the evening off moves its reminder to the distant date, which shows that the
  // schedule was rebuilt after the grant.
  EXPECT_EQ(ScheduledTexts().at(800), "2029-03-06 00:00");
  EXPECT_EQ(Prompt(), nullptr);
}

// Skipping the prompt after a refusal turns off the daily, morning and evening reminders, saves
// that and closes the panel.
TEST_F(ReminderSettingsTest, SkipInThePromptSwitchesEveryReminderOff) {
  AsAndroidNeverAsked();
  auto* panel = OpenPanel();
  ASSERT_TRUE(panel->ProceedButton->Click());
  Frames(2);
  platform::Permissions::Deny(LocalNotifications::Permission);
  Seconds(0.6);
  ASSERT_NE(Prompt(), nullptr);
  ASSERT_TRUE(Prompt()->SkipButton->Click());
  const auto stored = Stored();
  // Compared as one list, so a failure prints the three switches together.
  EXPECT_EQ(std::vector<int>({stored.isDailyReminder, stored.isMorning, stored.isEvening}),
            std::vector<int>({0, 0, 0}));
  const auto schedule = ScheduledTexts();
  // Two ids belong to each switch: 1000 and 2000 to the daily reminder, 400 and 500 to the
  // morning, 800 and 900 to the evening.
  for (int id : {1000, 2000, 400, 500, 800, 900}) EXPECT_EQ(schedule.at(id), "2029-03-06 00:00") << id;
  // Three days after 10 June; this reminder does not depend on the three switches.
  EXPECT_EQ(schedule.at(100), "2026-06-13 20:00") << "the come-back reminders stay";
  Seconds(0.6);
  EXPECT_FALSE(PanelOpen());
  EXPECT_EQ(closes, 1);
}

// Runs the trip to the system's settings with three answers on return. The flag has to be cleared
// each time, while saving and closing depend on the status.
TEST_F(ReminderSettingsTest, ComingBackFromTheSystemSettingsSavesOnlyWhenAllowed) {
  struct Case {
    const char* name;
    int statusOnReturn;
    bool saved;
  };
  for (const Case c : {Case{"allowed", 2, true}, Case{"still refused", 0, false}, Case{"unknown", 7, false}}) {
    SCOPED_TRACE(c.name);
    auto& host = platform::SimulatedNativePlayer::Shared();
    OpenPanelWithTheSettingsPrompt();
    ASSERT_NE(Prompt(), nullptr);
    // The host object is shared by the cases of this loop, so the opening is checked as a
    // difference and not as a total.
    const int opened = host.notificationSettingsOpened;
    ASSERT_TRUE(Prompt()->NextButton->Click());
    EXPECT_EQ(host.notificationSettingsOpened, opened + 1);
    EXPECT_TRUE(NotificationSettingsPanel::IsAppOsSettingsOpened);
    Seconds(0.6);
    EXPECT_EQ(Prompt(), nullptr) << "the prompt goes, the panel stays";
    EXPECT_TRUE(PanelOpen());

    const int passes = app::NotificationsManager::Instance->schedulingPasses;
    // Pausing stands for leaving the application and resuming for coming back. The status changes
    // in between, as it would when the user flips the switch in the system's settings.
    engine::Engine::Instance().SendApplicationPause(true);
    host.notificationPermission = c.statusOnReturn;
    engine::Engine::Instance().SendApplicationPause(false);
    Frames(1);
    EXPECT_FALSE(NotificationSettingsPanel::IsAppOsSettingsOpened) << "cleared either way";
    // Exactly one pass when allowed: a second one would mean that the return was handled twice.
    EXPECT_EQ(app::NotificationsManager::Instance->schedulingPasses - passes, c.saved ? 1 : 0);
    if (c.saved) {
      EXPECT_EQ(LocalNotifications::Channels().size(), 5u) << "allowed now: the channels are there";
    }
    Seconds(0.6);
    EXPECT_EQ(PanelOpen(), !c.saved);
    // When nothing was saved the panel is still open; it is closed here so that the next case
    // opens its own.
    if (PanelOpen()) NotificationSettingsPanel::Instance->HandleCloseCrossButton();
    Seconds(0.6);
  }
}

// The trip to the system's settings ends at the next return even when the panel was closed meanwhile,
// so a later return does not save and close a panel opened afresh.
TEST_F(ReminderSettingsTest, ComingBackAfterThePanelWasClosedStillEndsTheTripToTheSystemSettings) {
  auto& host = platform::SimulatedNativePlayer::Shared();
  auto* panel = OpenPanelWithTheSettingsPrompt();
  ASSERT_NE(Prompt(), nullptr);
  ASSERT_TRUE(Prompt()->NextButton->Click());
  // Closes the panel while the trip is still under way, so the return has to be noticed without
  // it.
  panel->HandleCloseCrossButton();
  Seconds(0.6);
  ASSERT_FALSE(PanelOpen());

  engine::Engine::Instance().SendApplicationPause(true);
  engine::Engine::Instance().SendApplicationPause(false);
  Frames(1);
  EXPECT_FALSE(NotificationSettingsPanel::IsAppOsSettingsOpened) << "back in the application";

  // Allowed later by other means; the panel opened again is the user's to close.
  host.notificationPermission = 2;
  // Sampled before the panel is opened again, so neither the opening nor the second return may
  // start a scheduling pass.
  const int passes = app::NotificationsManager::Instance->schedulingPasses;
  OpenPanel();
  // A pause with no trip to the settings behind it. The permission is granted by now, so a flag
  // left over from the first trip would be enough to save and close this panel.
  engine::Engine::Instance().SendApplicationPause(true);
  engine::Engine::Instance().SendApplicationPause(false);
  Seconds(0.6);
  EXPECT_TRUE(PanelOpen());
  EXPECT_EQ(app::NotificationsManager::Instance->schedulingPasses, passes);
}

// The prompt's title is set after its frame is built; a longer language's title must still keep to
// its one line rather than spill out of the card's top.
TEST_F(ReminderSettingsTest, ThePromptsTitleKeepsToOneLineInALongerLanguage) {
  app::Translations texts;
  texts.SetValue("switch_on_notifications_title",
                 "\u0412\u043a\u043b\u044e\u0447\u0438\u0442\u0435 "
                 "\u043d\u0430\u043f\u043e\u043c\u0438\u043d\u0430\u043d"
                 "\u0438\u044f");
  // The texts are replaced before the prompt is shown, so its title is taken from them.
  app::DataService::Instance->translations = texts;
  OpenPanelWithTheSettingsPrompt();
  ASSERT_NE(Prompt(), nullptr);
  auto* title = app::PanelFrame::Title(*Prompt()->gameObject());
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text, texts.Value("switch_on_notifications_title"));
  const auto& card = *title->gameObject()->Parent()->rect;
  const auto& band = *title->gameObject()->rect;
  // The band is stretched inside the card, so its offsets are insets, the right one negative. With
  // a card from -150 to 150 and insets of 20 and -20, the width is 300 - 20 - 20 = 260.
  const float width = card.offsetMax.x - card.offsetMin.x - band.offsetMin.x + band.offsetMax.x;
  const auto size = engine::MeasureText(title->text, title->fontSize, width);
  // One line is somewhat taller than the font size and two lines come to about twice as much, so
  // 1.5 separates them: at size 20 the limit is 30 units.
  EXPECT_LT(size.y, 1.5f * title->fontSize) << "one line of " << width << " units at size " << title->fontSize;
}

// Setting a second reminder for the same phrase has to move the first one, because the id is
// derived from the phrase and not from the time.
TEST_F(ReminderSettingsTest, APhraseReminderComesAfterTheChosenHoursUnderOneId) {
  const std::string phrase = "I am calm and safe.";
  app::PanelsWrapper::Instance->ShowRemindPhrasePanel(phrase);
  Seconds(0.6);
  auto* panel = engine::SceneManager::Find("//RemindPhrasePanel")->GetComponent<app::RemindPhrasePanel>();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->PhraseText->text, phrase);
  // Setting the slider has to update the label too, which pads the hours to two digits.
  panel->ScheduleSlider->SetValue(5);
  EXPECT_EQ(panel->TimerSplashText->text, "05");
  ASSERT_TRUE(panel->ScheduleButton->Click());
  const int id = app::NotificationsManager::PhraseNotificationId(phrase);
  auto schedule = LocalNotifications::All();
  // The first entry is read below, so the test stops if nothing was scheduled.
  ASSERT_EQ(schedule.size(), 1u);
  EXPECT_EQ(schedule[0].id, id);
  EXPECT_EQ(schedule[0].text, phrase);
  EXPECT_EQ(schedule[0].channel, "regularChannel");
  EXPECT_EQ(LocalTime(schedule[0].fireTime), "2026-06-10 15:00") << "five hours, as the panel shows";
  // The confirmation line appears on the panel, which stays open for another choice.
  EXPECT_TRUE(panel->ScheduledText->gameObject()->ActiveSelf());

  panel->ScheduleSlider->SetValue(12);
  EXPECT_EQ(panel->TimerSplashText->text, "12");
  ASSERT_TRUE(panel->ScheduleButton->Click());
  schedule = LocalNotifications::All();
  ASSERT_EQ(schedule.size(), 1u) << "the new reminder replaces the first";
  // Twelve hours counted from 10:00, not from the 15:00 of the reminder it replaces.
  EXPECT_EQ(LocalTime(schedule[0].fireTime), "2026-06-10 22:00");
  EXPECT_EQ(app::RemindPhrasePanel::currentTime, 12);
  panel->HidePanel();
  Seconds(0.6);

  // A second panel, opened after the first was hidden, so the delay it shows cannot come from the
  // old slider.
  app::PanelsWrapper::Instance->ShowRemindPhrasePanel(phrase);
  Seconds(0.6);
  auto* next = engine::SceneManager::Find("//RemindPhrasePanel")->GetComponent<app::RemindPhrasePanel>();
  EXPECT_EQ(next->TimerSplashText->text, "12") << "the last delay is kept";
  // The delay is a static value that outlives the panel, so it is set to 1 again for the tests
  // that follow.
  app::RemindPhrasePanel::currentTime = 1;
}

}  // namespace
