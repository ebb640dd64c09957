// Sharing and rating in the real main scene: the share panel's picture of the
// screen without its buttons, the desktop's clipboard and pictures folder, the
// share of the application, the rate buttons per platform and the rate-us
// panel that stops the offers once closed.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/account/rate_app.h"
#include "app/account/rate_us_panel.h"
#include "app/account/share_manager.h"
#include "app/account/share_message_panel.h"
#include "app/account/share_notice.h"
#include "app/prefs/prefs_service.h"
#include "app/scenes/main_scene.h"
#include "app/scenes/panels_wrapper.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/host/headless_host.h"
#include "engine/render/bitmap.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "platform/native_player.h"
#include "platform/share_sheet.h"
#include "platform/simulated_native_player.h"
#include "platform/system_browser.h"
#include "scene_test_fixture.h"

namespace {

using apptest::SceneTestFixture;

// Each test gets a freshly loaded main scene, emptied share and browser records, and environment
// variables that point into its own folder. TearDown puts the variables back and sets the platform
// to Other, so no test sees what another one simulated.
class SharingTest : public SceneTestFixture {
 protected:
  void SetUp() override {
    SceneTestFixture::SetUp();
    // The desktop's pictures folder inside the test's own, whatever the machine's user-dirs say.
    pictures_ = folder + "/Pictures-of-the-user";
    // By convention the user-dirs file is looked up under XDG_CONFIG_HOME, so that variable is
    // moved as well as the pictures folder itself. Both must be set before the first share, which
    // is when the folder matters.
    Keep("XDG_CONFIG_HOME", folder + "/config");
    Keep("XDG_PICTURES_DIR", pictures_);
    platform::ShareSheet::Reset();
    platform::SystemBrowser::Reset();
    // NativeTried is static and outlives a test, so a tap made in an earlier test would otherwise
    // still count here.
    app::RateApp::NativeTried = false;
    Load(app::BuildMainScene);
    panels = app::PanelsWrapper::Instance;
    // A fatal failure in SetUp keeps the test body from running, so the tests use panels without
    // checking it again.
    ASSERT_NE(panels, nullptr);
    Frames(1);
  }
  void TearDown() override {
    platform::SetCurrentPlatform(platform::RuntimePlatform::Other);
    // Values are restored in the order they were kept. Keep a name at most once per test: a second
    // entry would hold the first replacement and be written back last.
    for (const auto& [name, value] : savedEnv_) {
      // An empty optional means the variable did not exist before, which differs from existing
      // with an empty value, so it is removed rather than set to "".
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    SceneTestFixture::TearDown();
  }

  void Keep(const std::string& name, const std::string& value) {
    const char* old = getenv(name.c_str());
    // The old value is copied before setenv runs, because the pointer from getenv may no longer be
    // good once the variable changes.
    savedEnv_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    setenv(name.c_str(), value.c_str(), 1);
  }

  // Gives nullptr when the object is missing, already destroyed or without the component, so one
  // call serves both to fetch an open panel and to prove that it has closed.
  template <class T>
  T* Open(const std::string& name) const {
    auto* object = engine::SceneManager::Find("//" + name);
    return object && !object->IsDestroyed() ? object->GetComponent<T>() : nullptr;
  }
  static engine::Vec2 Centre(const engine::GameObject& object) {
    const auto r = engine::Layout::ScreenRectOf(object);
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  static std::vector<std::filesystem::path> FilesIn(const std::string& dir) {
    std::vector<std::filesystem::path> files;
    // Iterating over a folder that does not exist would throw. An empty list lets a test ask
    // before anything was saved. The order of the entries is unspecified, so the tests compare
    // counts only.
    if (!std::filesystem::exists(dir)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) files.push_back(entry.path());
    return files;
  }

  app::PanelsWrapper* panels = nullptr;
  std::string pictures_;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv_;
};

// Close enough to tell one of the theme's colours from another, not a pixel-exact match.
bool Near(std::uint32_t pixel, std::uint32_t other) {
  // The differences of the three colour channels are summed and alpha is left out. Channels off by
  // 4, 4 and 3 make 11 and count as near, while 4, 4 and 4 make 12 and do not.
  auto d = [](int a, int b) { return std::abs(a - b); };
  using engine::Bitmap;
  return d(Bitmap::Red(pixel), Bitmap::Red(other)) + d(Bitmap::Green(pixel), Bitmap::Green(other)) +
             d(Bitmap::Blue(pixel), Bitmap::Blue(other)) <
         12;
}

TEST_F(SharingTest, TheSharedPictureShowsTheReminderTextWithoutTheShareAndCloseButtons) {
  panels->ShowSharePanel({"Good morning", "Today I choose calm."});
  Seconds(0.6);
  auto* panel = Open<app::ShareMessagePanel>("ShareMessagePanel");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->text->text, "Today I choose calm.");
  EXPECT_EQ(app::PanelFrame::Title(*panel->gameObject())->text, "Good morning");
  // The positions and the reference capture are taken before the click, since the panel and its
  // buttons are gone from the scene once the share is done.
  const auto shareAt = Centre(*panel->ShareButton->gameObject());
  const auto closeAt = Centre(*panel->CloseButton->gameObject());
  const auto textAt = Centre(*panel->text->gameObject());
  const auto before = engine::HeadlessHost::Shared().Capture();
  auto pixel = [](const engine::Bitmap& b, engine::Vec2 at) { return b.At(int(at.x), int(at.y)); };

  ASSERT_TRUE(panel->ShareButton->Click());
  Frames(2);

  const auto& shares = platform::ShareSheet::Shared();
  ASSERT_EQ(shares.size(), 1u);
  EXPECT_EQ(shares[0].text, "Today I choose calm.");
  ASSERT_EQ(shares[0].files.size(), 1u);
  EXPECT_EQ(std::filesystem::path(shares[0].files[0]).filename(), "shared img.png");
  EXPECT_EQ(platform::ShareSheet::ClipboardText(), "Today I choose calm.");
  const auto saved = FilesIn(pictures_ + "/Orvessa");
  ASSERT_EQ(saved.size(), 1u) << "the picture lands in the user's pictures folder under the application's name";
  EXPECT_EQ(saved[0].extension(), ".png");

  const auto picture = engine::Bitmap::Decode(saved[0].string());
  // The positions were measured on the screen, so they point at the same spots in the picture only
  // if both have the same size.
  ASSERT_EQ(picture.width, before.width);
  ASSERT_EQ(picture.height, before.height);
  EXPECT_FALSE(Near(pixel(picture, shareAt), pixel(before, shareAt))) << "the share button is not in the picture";
  EXPECT_FALSE(Near(pixel(picture, closeAt), pixel(before, closeAt))) << "nor the close button";
  EXPECT_TRUE(Near(pixel(picture, {20, 20}), pixel(before, {20, 20}))) << "the rest of the screen is as shown";
  // Walks 121 pixels along the row through the text's centre and compares each with a background
  // pixel 60 rows away. A single differing pixel is enough to show that letters were drawn.
  int textPixels = 0;
  for (int dx = -60; dx <= 60; ++dx) {
    textPixels += !Near(picture.At(int(textAt.x) + dx, int(textAt.y)), pixel(picture, {textAt.x, textAt.y - 60}));
  }
  EXPECT_GT(textPixels, 0) << "the reminder's text is drawn in it";

  Seconds(0.6);
  EXPECT_EQ(Open<app::ShareMessagePanel>("ShareMessagePanel"), nullptr) << "the panel closes once shared";
  auto* notice = Open<app::ShareNotice>("ShareNotice");
  ASSERT_NE(notice, nullptr) << "the desktop says where the share went";
  EXPECT_NE(notice->text->text.find(pictures_ + "/Orvessa"), std::string::npos) << notice->text->text;
  // The 0.6 seconds beyond ShownSeconds leave the notice time to go, so the check does not hang on
  // one exact frame.
  Seconds(app::ShareNotice::ShownSeconds + 0.6);
  EXPECT_EQ(Open<app::ShareNotice>("ShareNotice"), nullptr) << "and the notice goes by itself";
}

TEST_F(SharingTest, SharingTheAppPutsTextAndLinkOnTheClipboardAndPhonesOnlyRecordIt) {
  app::ShareManager share;
  share.Share();
  ASSERT_EQ(platform::ShareSheet::Shared().size(), 1u);
  // This refers into the record that Reset empties further down, so it is read only before the
  // platform changes.
  const auto& request = platform::ShareSheet::Shared()[0];
  EXPECT_EQ(request.link, "https://orvessa.app/android");
  EXPECT_EQ(request.subject, "Affirmations on your path through the universe");
  EXPECT_EQ(request.title, request.subject);
  EXPECT_EQ(request.text, "Enjoy with good affirmations collected special for you.");
  EXPECT_EQ(platform::ShareSheet::ClipboardText(),
            "Enjoy with good affirmations collected special for you.\nhttps://orvessa.app/android");
  Frames(1);
  EXPECT_NE(Open<app::ShareNotice>("ShareNotice"), nullptr);
  EXPECT_TRUE(FilesIn(pictures_).empty()) << "nothing to save without files";

  platform::SetCurrentPlatform(platform::RuntimePlatform::Android);
  // The desktop's share is cleared from the record and the clipboard, so the count of 1 and the
  // empty text below can only come from the phone's share.
  platform::ShareSheet::Reset();
  share.Share();
  EXPECT_EQ(platform::ShareSheet::Shared().size(), 1u) << "the phone's sheet is recorded";
  EXPECT_EQ(platform::ShareSheet::ClipboardText(), "") << "and nothing goes to a clipboard";
}

TEST_F(SharingTest, SavedPicturesNeverReplaceOneAnother) {
  const std::string source = folder + "/shared img.png";
  engine::Bitmap(4, 4).WritePng(source);
  // The same source is shared three times under the same name. Were a copy to overwrite the one
  // before, the folder would hold fewer than three files at the end.
  for (int i = 0; i < 3; ++i) {
    const auto outcome = platform::ShareSheet::Share({"", "", "", "text", {source}});
    ASSERT_EQ(outcome.savedFiles.size(), 1u);
  }
  EXPECT_EQ(FilesIn(pictures_ + "/Orvessa").size(), 3u);
  // A missing file does not stop the share: nothing is saved, yet the text is still copied.
  const auto missing = platform::ShareSheet::Share({"", "", "", "text", {folder + "/gone.png"}});
  EXPECT_TRUE(missing.savedFiles.empty()) << "a file that cannot be read is left out";
  EXPECT_TRUE(missing.copiedText);
}

TEST_F(SharingTest, RateTapsOpenTheStoreOnAndroidAndOnlyFromTheSecondTapOnIos) {
  struct Case {
    platform::RuntimePlatform platform;
    const char* name;
    // The counts are running totals. On ios {0, 1, 2} means that the first tap opened no page and
    // each later one opened one more.
    std::vector<std::size_t> storeOpensAfterEachTap;
  };
  const Case cases[] = {
      {platform::RuntimePlatform::Android, "android", {1, 2, 3}},
      {platform::RuntimePlatform::IPhonePlayer, "ios", {0, 1, 2}},
      {platform::RuntimePlatform::Other, "desktop", {1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::SetCurrentPlatform(c.platform);
    platform::SystemBrowser::Reset();
    // The flag is shared by all RateApp objects, so a new object alone would not make the next row
    // begin with a first tap.
    app::RateApp::NativeTried = false;
    app::RateApp rate;
    std::vector<std::size_t> opens;
    for (int tap = 0; tap < 3; ++tap) {
      rate.Rate();
      opens.push_back(platform::SystemBrowser::Opened().size());
    }
    EXPECT_EQ(opens, c.storeOpensAfterEachTap);
    for (const auto& url : platform::SystemBrowser::Opened()) EXPECT_EQ(url, "https://orvessa.app/store");
  }
}

TEST_F(SharingTest, TheNativeRatingRequestReachesOnlyAndroidsHost) {
  // The simulated player outlives the test, so the check takes the growth of its counter: three
  // calls, one for each platform, may raise it by 1 in total.
  const int before = platform::SimulatedNativePlayer::Shared().feedbackDialogsShown;
  for (auto p : {platform::RuntimePlatform::Android, platform::RuntimePlatform::IPhonePlayer,
                 platform::RuntimePlatform::Other}) {
    platform::SetCurrentPlatform(p);
    app::RateApp::RateNative();
  }
  EXPECT_EQ(platform::SimulatedNativePlayer::Shared().feedbackDialogsShown - before, 1);
}

TEST_F(SharingTest, ClosingTheRateUsPanelStopsTheOffers) {
  panels->ShowRateUsPanel();
  Seconds(0.6);
  auto* panel = Open<app::RateUsPanel>("RateUsPanel");
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->RatePart->ActiveSelf());
  EXPECT_FALSE(panel->NegativePart->ActiveSelf());
  EXPECT_FALSE(app::PrefsService::IsRateDoneState());
  ASSERT_TRUE(panel->CloseButton->Click());
  // The mark is in the store as soon as the click returns, before any frame has run to close the
  // panel.
  EXPECT_EQ(Store().GetInt("v7_rateIsDone"), 1);
  Seconds(0.6);
  EXPECT_EQ(Open<app::RateUsPanel>("RateUsPanel"), nullptr);

  // The exit count is raised before the panel is chosen, so twelve successive counts are tried and
  // none may bring the offer back.
  for (int n = 1; n <= 12; ++n) {
    app::PrefsService::UpdateCategoryExitCount();
    panels->ShowAppropriatePanelAfterExit();
    Frames(1);
    EXPECT_EQ(Open<app::RateUsPanel>("RateUsPanel"), nullptr) << "exit " << n;
  }
}

TEST_F(SharingTest, TheUnhappyViewMailsSupportWithAValidAddress) {
  panels->ShowRateUsPanel();
  Seconds(0.6);
  auto* panel = Open<app::RateUsPanel>("RateUsPanel");
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->NegativeButton->Click());
  EXPECT_FALSE(panel->RatePart->ActiveSelf());
  EXPECT_TRUE(panel->NegativePart->ActiveSelf());
  Frames(1);
  ASSERT_TRUE(panel->MailButton->Click());
  // The whole list is compared, so the tap must open exactly one address. The parentheses of the
  // subject have to arrive percent-encoded, as %28 and %29.
  EXPECT_EQ(platform::SystemBrowser::Opened(),
            (std::vector<std::string>{"mailto:support@orvessa.app?subject=Affirmation%28Support%29"}));
  EXPECT_TRUE(panel->RatePart->ActiveSelf());
  EXPECT_FALSE(app::PrefsService::IsRateDoneState()) << "a mail is not a rating";
}

}  // namespace
