// The mouse wheel over the real catalogue, through the driver: the list under
// the pointer scrolls and glides within its bounds, the pager around it stays.
#include "app_fixture.h"

namespace {

using nlohmann::json;
using testsupport::AppProcess;

constexpr const char* Pages =
    "Canvas/SafeArea/MainPages/PagesContainer/AffirmationsPage/Card/Content/Pager/Viewport/Pages";
const std::string Catalogue = std::string(Pages) + "/CataloguePage/Content/Scroll";

class ScrollingE2ETest : public AppFixture {
 protected:
  std::unique_ptr<AppProcess> ReachTheCatalogue() {
    StartServer();
    auto app = Launch(server.AppUrl(), server.CdnUrl());
    EXPECT_TRUE(Succeeded(app->WaitFor({{"object", "//LanguagesSelectorPanel"}})));
    EXPECT_TRUE(Succeeded(app->Call("selectLanguage", {{"code", "en"}})));
    EXPECT_TRUE(Succeeded(app->WaitFor({{"object", "//WelcomePanel"}})));
    app->Send({{"cmd", "advance"}, {"seconds", 1}});
    EXPECT_TRUE(Succeeded(app->Send({{"cmd", "key"}, {"key", "back"}})));
    EXPECT_TRUE(Succeeded(app->WaitFor({{"gone", "//WelcomePanel"}})));
    return app;
  }
  // A corner of a node's rectangle from its anchors: the top right (offsetMax) along axis 0 or 1.
  static float CornerOf(AppProcess& app, const std::string& path, int axis) {
    const json answer = app.Send({{"cmd", "tree"}, {"path", path}});
    if (!answer.value("ok", false)) return -1e9f;
    return answer.at("tree").at(0).at("rect").at("offsetMax").at(axis).get<float>();
  }
  // The list hangs from its top: how far it is scrolled.
  static float ListAt(AppProcess& app) { return CornerOf(app, Catalogue + "/Column", 1); }
};

TEST_F(ScrollingE2ETest, WheelScrollsTheCatalogueUnderThePointerWithinItsBounds) {
  auto app = ReachTheCatalogue();
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(ListAt(*app), 0) << "the list at its start";

  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "scroll"}, {"path", Catalogue}, {"y", -4}, {"steps", 4}})));
  const float turned = ListAt(*app);
  EXPECT_GT(turned, 100) << "down the list";
  app->Send({{"cmd", "advance"}, {"seconds", 2}});
  const float settled = ListAt(*app);
  EXPECT_GT(settled, turned) << "glides on after the wheel stops";

  // Far past the top: it comes to rest at the start again.
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "scroll"}, {"path", Catalogue}, {"y", 40}, {"steps", 4}})));
  app->Send({{"cmd", "advance"}, {"seconds", 2}});
  EXPECT_NEAR(ListAt(*app), 0, 0.5f);

  // Sideways over the list: the pages do not move.
  const float pagesAt = CornerOf(*app, Pages, 0);
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "scroll"}, {"path", Catalogue}, {"x", 3}})));
  app->Send({{"cmd", "advance"}, {"seconds", 1}});
  EXPECT_EQ(CornerOf(*app, Pages, 0), pagesAt);
  EXPECT_EQ(ListAt(*app), 0);
  EXPECT_EQ(app->Stop(), 0) << app->Log();
}

}  // namespace
