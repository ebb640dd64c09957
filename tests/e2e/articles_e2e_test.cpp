// The articles as a user reads them: the list on the articles page with
// "new" on the recent ones, one article opened with its picture and scrolled,
// and the next one opened at its top.
#include <string>

#include "app_fixture.h"

namespace {

using nlohmann::json;
using testsupport::AppProcess;

constexpr const char* Modal = "Canvas/SafeArea/PanelsWrapper/ArticleModal";
const std::string ScrollView = std::string(Modal) + "/Card/Content/ScrollView";

// Returns the first node found, or a null value when the driver refuses, so callers test is_object
// before they trust the contents.
json Tree(AppProcess& app, const std::string& path) {
  const json answer = app.Send({{"cmd", "tree"}, {"path", path}});
  return answer.value("ok", false) ? answer.at("tree").at(0) : json();
}

bool HasChild(const json& node, const std::string& name) {
  if (!node.is_object()) return false;
  for (const auto& c : node.at("children")) {
    if (c.at("name") == name) return true;
  }
  return false;
}

// How far the article's text has been moved up from its top.
double Scrolled(AppProcess& app) {
  // A missing node gives -1, which fails both the check for more than 500 and the check for
  // exactly 0.
  const json content = Tree(app, ScrollView + "/scroll");
  return content.is_object() ? content.at("rect").at("offsetMax").at(1).get<double>() : -1;
}

class ArticlesE2ETest : public AppFixture {};

TEST_F(ArticlesE2ETest, TheListMarksTheRecentArticlesAndEachOpenedArticleStartsAtItsTop) {
  StartServer();
  CompleteFirstStart();
  // The asserts inside CompleteFirstStart end only that helper, so without this line the test
  // would carry on after a failed first start.
  ASSERT_FALSE(HasFailure());
  auto app = Launch();
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//WelcomePanel"}}, 20)));
  app->Send({{"cmd", "advance"}, {"seconds", 1}});
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "key"}, {"key", "back"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"gone", "//WelcomePanel"}})));
  // The sample articles were last updated between 12 October and 20 December.
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "clock"}, {"local", "2026-12-25T12:00:00"}})));
  // The list is opened after the clock is set, so the articles are judged against 25 December:
  // those of 18 and 20 December are 7 and 5 days old.
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"text", "Articles"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//ArticlePreview-6"}})));
  app->Send({{"cmd", "advance"}, {"seconds", 1}});
  for (int id = 1; id <= 6; ++id) {
    SCOPED_TRACE(id);
    const json preview = Tree(*app, "//ArticlePreview-" + std::to_string(id));
    // Needed before the label check, because HasChild returns false for a missing preview and
    // articles 1 to 4 would then pass unseen.
    ASSERT_TRUE(preview.is_object());
    EXPECT_EQ(HasChild(preview, "newLabel"), id >= 5) << "updated on 18 and 20 December";
  }

  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"name", "ArticlePreview-1"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", Modal}})));
  app->Send({{"cmd", "advance"}, {"seconds", 1}});
  EXPECT_EQ(Tree(*app, ScrollView + "/scroll/Header").value("text", ""),
            "What affirmations are and why people use them");
  // The picture must come from the application's own data folder, which shows that the file was
  // stored there.
  EXPECT_EQ(Tree(*app, ScrollView + "/scroll/ArticleImage").value("picture", ""),
            (DataDir() / "articleImage" / "article_0.jpg").string());
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "scroll"}, {"path", ScrollView}, {"y", -40}, {"steps", 20}})));
  // Two seconds let the scrolling settle before the offset is read.
  app->Send({{"cmd", "advance"}, {"seconds", 2}});
  EXPECT_GT(Scrolled(*app), 500) << "scrolled well down";

  // The article is closed while well scrolled, so an offset carried over to the next one would
  // show up below.
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "key"}, {"key", "back"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"gone", "//ArticleModal"}})));
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"name", "ArticlePreview-3"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", Modal}})));
  app->Send({{"cmd", "advance"}, {"seconds", 1}});
  // The new header proves the content was exchanged, so the offset after it belongs to article 3
  // and not to the one closed before.
  EXPECT_EQ(Tree(*app, ScrollView + "/scroll/Header").value("text", ""), "Why listening can work better than reading");
  EXPECT_DOUBLE_EQ(Scrolled(*app), 0) << "the next article starts at its top";
  ASSERT_EQ(app->Stop(), 0) << app->Log();
}

}  // namespace
