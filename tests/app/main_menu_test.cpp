// The bottom and side menus in the real main scene, pressed through the
// engine's event system: the page opened at start-up, the highlight that
// follows the announced page, and the side menu's shortcuts.
#include <functional>
#include <string>
#include <vector>

#include "app/scenes/main_scene.h"
#include "app/scenes/panels_wrapper.h"
#include "app/ui/app_menu.h"
#include "app/ui/app_menu_active_manager.h"
#include "app/ui/main_menu_controller.h"
#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "scene_test_fixture.h"

namespace {

using app::AppMenuItem;
using apptest::SceneTestFixture;
using engine::GameObject;

// These are the object names under the bottom bar, used to build lookup paths. They also equal the
// English labels, which the start-up test spells out separately.
constexpr const char* EntryNames[] = {"Affirmations", "Mentor", "Music", "Articles", "Profile"};

// Loads the real main scene for each test and records the page announcements. Tests call Start
// themselves, since some need to alter the scene before its first frame.
class MainMenuTest : public SceneTestFixture {
 protected:
  void SetUp() override {
    SceneTestFixture::SetUp();
    // The event system is a single shared instance, so state from an earlier test would otherwise
    // carry over into this one.
    engine::EventSystem::Instance().Reset();
  }
  void TearDown() override {
    engine::Input::EndFrame();
    SceneTestFixture::TearDown();
  }

  // Loads the main scene; change runs once it is built, before anything in it starts.
  void Start(const std::function<void()>& change = {}) {
    Load(app::BuildMainScene);
    panels = app::PanelsWrapper::Instance;
    ASSERT_NE(panels, nullptr);
    // Subscribed before the first frame runs, so announcements made while the scene starts are
    // recorded too.
    announced = app::AppMenu::onPageChange.Subscribe([this](AppMenuItem item) { announcements.push_back(item); });
    if (change) change();
    Frames(1);
  }

  // The lookup must reach inactive objects as well, since the closed drawer and its entries are
  // read through it.
  static GameObject* Find(const std::string& path) { return engine::SceneManager::Find("Canvas/SafeArea/" + path); }
  static GameObject* Entry(const std::string& name) { return Find("BottomMenu/Bar/" + name); }
  static GameObject* SideItem(const std::string& name) { return Find("SideMenu/Drawer/Card/" + name); }
  static GameObject* Drawer() { return Find("SideMenu/Drawer"); }
  static app::MainMenuController* SideMenu() { return Find("SideMenu")->GetComponent<app::MainMenuController>(); }

  // A press and release at the centre of the object, as the host reports a tap.
  static void Tap(const GameObject* object) {
    // The tap goes to a screen position, not to the object, so the target must be laid out and
    // visible first. A rectangle at x 10 with width 40 is pressed at x 30. Press and release are
    // both queued before the one frame that handles them.
    const engine::Rect r = engine::Layout::ScreenRectOf(*object);
    const engine::Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
    engine::Input::PointerDown(centre);
    engine::Input::PointerUp(centre);
    Frames(1);
  }

  // The entry whose icon is lit, and whether every other icon is white.
  static std::string Lit() {
    std::string lit;
    for (const char* name : EntryNames) {
      const auto* highlight = Entry(name)->GetComponent<app::AppMenuActiveManager>();
      if (highlight->icon->color == app::AppMenuActiveManager::ActiveColor) {
        // No lit icon gives an empty string and two give a joined name such as "Mentor and Music",
        // so comparing with one name also proves that no second entry is lit.
        lit += lit.empty() ? name : std::string(" and ") + name;
      } else if (highlight->icon->color != app::AppMenuActiveManager::PlainColor) {
        return std::string(name) + " neither lit nor white";
      }
    }
    return lit;
  }
  std::vector<std::string> Pages() const {
    std::vector<std::string> names;
    for (const auto& child : panels->PagesContainer->Children()) {
      // A destroyed page can still be listed among the children, so it is skipped to count the
      // live ones.
      if (!child->IsDestroyed()) names.push_back(child->Name());
    }
    return names;
  }
  static float Alpha(const GameObject* o) { return o->GetComponent<engine::CanvasGroup>()->alpha; }
  std::string TopOverlay() const {
    const auto& overlays = panels->gameObject()->Children();
    // The last child counts as the top one. If it is already destroyed the result is empty,
    // without a look at the child below it.
    return overlays.empty() || overlays.back()->IsDestroyed() ? "" : overlays.back()->Name();
  }

  app::PanelsWrapper* panels = nullptr;
  std::vector<AppMenuItem> announcements;
  // Declared after the list its callback writes to, so it is destroyed before that list.
  engine::Subscription announced;
};

TEST_F(MainMenuTest, StartUpShowsTheMainPageWithItsEntryLit) {
  Start();
  Seconds(0.5);
  ASSERT_NE(panels->CurrentPage(), nullptr);
  EXPECT_EQ(Pages(), std::vector<std::string>{"AffirmationsPage"});
  EXPECT_TRUE(panels->CurrentPage()->gameObject()->ActiveInHierarchy());
  EXPECT_EQ(Alpha(panels->CurrentPage()->gameObject()), 1);
  EXPECT_EQ(Lit(), "Affirmations");

  std::vector<std::string> labels;
  for (const char* name : EntryNames) labels.push_back(Entry(name)->Find("Label")->GetComponent<engine::Text>()->text);
  EXPECT_EQ(labels, (std::vector<std::string>{"Affirmations", "Mentor", "Music", "Articles", "Profile"}))
      << "the English fallbacks without translations";
}

TEST_F(MainMenuTest, PressingMusicTwiceCrossFadesTwoMusicPagesAndKeepsMusicLit) {
  Start();
  Seconds(0.5);
  Tap(Entry("Music"));
  Seconds(0.5);
  EXPECT_EQ(Pages(), std::vector<std::string>{"MusicPage"});
  EXPECT_EQ(Lit(), "Music");

  Tap(Entry("Music"));
  // Halfway through the half second that the other checks allow for a page change, so both pages
  // are still present.
  Seconds(0.25);
  ASSERT_EQ(Pages(), (std::vector<std::string>{"MusicPage", "MusicPage"}));
  // The children are in order of creation: index 0 is the outgoing page and index 1 the new one.
  const auto& pages = panels->PagesContainer->Children();
  EXPECT_LT(Alpha(pages[0].get()), 1) << "the first fades out";
  EXPECT_GT(Alpha(pages[1].get()), 0) << "as the second fades in";
  // Completes the half second since the tap, after which the first page must be gone.
  Seconds(0.25);
  EXPECT_EQ(Pages(), std::vector<std::string>{"MusicPage"});
  EXPECT_EQ(Lit(), "Music");
}

TEST_F(MainMenuTest, EveryEntryOpensItsPageAndTheHighlightFollowsTheAnnouncement) {
  Start();
  Seconds(0.5);
  struct Case {
    const char* entry;
    const char* page;
    AppMenuItem item;
    // Announced in the frame of the press, before the page starts.
    std::vector<AppMenuItem> byTheButton;
  };
  // Affirmations comes last because it is the page open at start-up; here it is opened from Music,
  // so every row is a real change of page. It is also the one entry whose button announces the
  // page itself.
  const Case cases[] = {
      {"Mentor", "VirtualMentorPage", AppMenuItem::Mentor, {}},
      {"Articles", "ArticlesPage", AppMenuItem::Articles, {}},
      {"Profile", "ProfilePage", AppMenuItem::Profile, {}},
      {"Music", "MusicPage", AppMenuItem::Music, {}},
      {"Affirmations", "AffirmationsPage", AppMenuItem::Affirmations, {AppMenuItem::Affirmations}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    // Drops what start-up or the previous row announced, so the next check sees this press alone.
    announcements.clear();
    Tap(Entry(c.entry));
    // Tap has run a single frame so far, too early for the page's own announcement, which is
    // checked after the wait.
    EXPECT_EQ(announcements, c.byTheButton);
    Seconds(0.5);
    EXPECT_EQ(Pages(), std::vector<std::string>{c.page});
    EXPECT_EQ(announcements.back(), c.item) << "the page announced itself";
    EXPECT_EQ(Lit(), c.entry);
  }
}

TEST_F(MainMenuTest, SideMenuShortcutsOpenTheirPanelsAndTheDrawerGivesWay) {
  Start();
  Seconds(0.5);
  EXPECT_FALSE(Drawer()->ActiveSelf());
  EXPECT_TRUE(SideItem("AboutApp")->ActiveSelf()) << "the about entry is shown once the menu starts";
  struct Case {
    const char* item;
    const char* panel;
  };
  const Case cases[] = {
      {"Settings", "Settings"},
      {"AboutApp", "AboutAppPanel"},
      {"Assistant", "AiPanel"},
      {"RateUs", "RateUsPanel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    Tap(Find("SideMenu/MenuButton"));
    // The entries are tapped by position, so the drawer must have finished opening first.
    Seconds(0.5);
    ASSERT_TRUE(Drawer()->ActiveSelf());
    EXPECT_EQ(Alpha(Drawer()), 1);
    Tap(SideItem(c.item));
    Seconds(0.5);
    // Wrapped in a string because comparing two char pointers would compare addresses, not text.
    if (std::string(c.panel) == "AiPanel") {
      // With no gender stored the gender panel opens over the advice panel.
      ASSERT_EQ(TopOverlay(), "GenderPanel");
      // Closing the top panel and waiting for it to go makes the advice panel the last child,
      // which the check below then finds.
      panels->gameObject()->Children().back()->GetComponent<app::FaderPanel>()->HidePanel();
      Seconds(0.5);
    }
    EXPECT_EQ(TopOverlay(), c.panel);
    EXPECT_FALSE(Drawer()->ActiveSelf());
    // Each round closes its panel so that the next starts with the menu button uncovered and no
    // overlay left over.
    panels->gameObject()->Children().back()->GetComponent<app::FaderPanel>()->HidePanel();
    Seconds(0.5);
  }

  // The back key closes the open drawer and goes no further.
  Tap(Find("SideMenu/MenuButton"));
  Seconds(0.5);
  // No panel is open at this point, so the drawer is what the key has to close.
  PressBack();
  Seconds(0.5);
  EXPECT_FALSE(Drawer()->ActiveSelf());
  EXPECT_EQ(TopOverlay(), "");
}

TEST_F(MainMenuTest, MissingSideMenuButtonsAreSkipped) {
  // The fields are cleared before the first frame, so the menu meets the missing references while
  // it starts. RateUsButton stays bound for comparison.
  Start([] {
    auto* menu = SideMenu();
    menu->SettingsButton = menu->AboutAppButton = menu->AssistantButton = nullptr;
    menu->AboutApp = nullptr;
  });
  Seconds(0.5);
  // The start-up of an intact menu turns this entry on, as the shortcut test checks; without the
  // reference it keeps its inactive state.
  EXPECT_FALSE(SideItem("AboutApp")->ActiveSelf()) << "no entry to show";
  Tap(Find("SideMenu/MenuButton"));
  Seconds(0.5);
  Tap(SideItem("Settings"));
  Seconds(0.5);
  EXPECT_EQ(TopOverlay(), "") << "an unbound shortcut opens nothing";
  Tap(Find("SideMenu/MenuButton"));
  Seconds(0.5);
  // The shortcut that is still bound must work, which shows that missing neighbours do not stop
  // the menu from wiring the rest.
  Tap(SideItem("RateUs"));
  Seconds(0.5);
  EXPECT_EQ(TopOverlay(), "RateUsPanel");
}

}  // namespace
