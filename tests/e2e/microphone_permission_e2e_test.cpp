// The microphone permission on Android as a new user meets it in the phrase
// edit panel: not asked, the request panel instead of the record toolbar, a
// denial that keeps it there, and a grant, answered through the driver, that
// shows the toolbar at once.
#include "app_fixture.h"

namespace {

using nlohmann::json;
using testsupport::AppProcess;

// Walks a new user to the phrase edit panel, then moves the permission from not asked to asked,
// denied, asked again and granted, checking at the settled stages which of two objects in the
// recording block is present. A tap raises each request and a driver command answers it, so every
// answer has to follow its tap.
constexpr const char* Microphone = "android.permission.RECORD_AUDIO";
constexpr const char* Recording = "Canvas/SafeArea/PanelsWrapper/MyPhrasesEditPanel/Card/Content/RecordingBlock/";

class MicrophonePermissionE2ETest : public AppFixture {};

// With no answer the command only queries the state. A json false is not null, so a denial is
// still sent, as grant false.
json Permission(AppProcess& app, const json& answer = nullptr) {
  json command = {{"cmd", "permission"}, {"name", Microphone}};
  if (!answer.is_null()) command["grant"] = answer;
  return app.Send(command);
}

TEST_F(MicrophonePermissionE2ETest, AskedFromTheEditPanelDeniedThenGranted) {
  StartServer();
  auto app = Launch(server.AppUrl(), server.CdnUrl(), {"--platform", "android"});
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//LanguagesSelectorPanel"}})));
  ASSERT_TRUE(Succeeded(app->Call("selectLanguage", {{"code", "en"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//WelcomePanel"}})));
  // The back key is sent only after a second of virtual time, once the welcome panel is up.
  app->Send({{"cmd", "advance"}, {"seconds", 1}});
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "key"}, {"key", "back"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"gone", "//WelcomePanel"}})));
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"text", "My phrases"}})));
  app->Send({{"cmd", "advance"}, {"seconds", 1}});
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"name", "AddPanelButton"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//MyPhrasesAddPanel"}})));
  app->Send({{"cmd", "advance"}, {"seconds", 0.6}});
  ASSERT_TRUE(Succeeded(
      app->Send({{"cmd", "tap"}, {"path", "Canvas/SafeArea/PanelsWrapper/MyPhrasesAddPanel/Card/Content/Phrase"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//MyPhrasesEditPanel"}})));
  app->Send({{"cmd", "advance"}, {"seconds", 0.6}});

  // Read before any tap, this shows that opening the panel does not itself raise a request.
  EXPECT_EQ(Permission(*app).value("state", ""), "not asked");
  const std::string request = std::string(Recording) + "PermissionRequestPanel";
  const std::string toolbar = std::string(Recording) + "RecordToolbar";
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", request}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"gone", toolbar}})));

  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"path", request + "/MikePermission"}})));
  auto state = Permission(*app);
  EXPECT_EQ(state.value("state", ""), "asked");
  EXPECT_EQ(state.value("requests", 0), 1);

  EXPECT_EQ(Permission(*app, false).value("state", ""), "denied");
  // The request panel was already there before the denial, so the waits below could pass on the
  // old state; two frames give the app time to react first.
  app->Send({{"cmd", "frames"}, {"n", 2}});
  EXPECT_TRUE(Succeeded(app->WaitFor({{"object", request}}, 1))) << "still asking after a denial";
  EXPECT_TRUE(Succeeded(app->WaitFor({{"gone", toolbar}}, 1)));

  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"path", request + "/MikePermission"}})));
  // The count goes from 1 to 2, which proves that the tap after a denial raised a new request.
  EXPECT_EQ(Permission(*app).value("requests", 0), 2) << "asked again";
  EXPECT_EQ(Permission(*app, true).value("state", ""), "granted");
  // No advance command comes between the grant and this wait, and the panel is not reopened.
  EXPECT_TRUE(Succeeded(app->WaitFor({{"object", toolbar}}))) << "the toolbar at once";
  EXPECT_TRUE(Succeeded(app->WaitFor({{"gone", request}})));
}

}  // namespace
