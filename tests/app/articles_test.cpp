// The articles: the list of previews on the articles page, the "new" label
// by the date of the last update, the reading panel with its picture fetched
// from the stand-in server, and the fold-out text block.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/content/base_urls.h"
#include "app/content/data_service.h"
#include "app/pages/article_image.h"
#include "app/pages/article_item.h"
#include "app/pages/article_modal.h"
#include "app/pages/article_preview.h"
#include "app/pages/articles_list.h"
#include "app/pages/title_articles.h"
#include "app/scenes/main_scene.h"
#include "app/scenes/panels_wrapper.h"
#include "app/state/app_user_settings_manager.h"
#include "app/ui/panel_frame.h"
#include "engine/audio/audio_system.h"
#include "engine/core/clock.h"
#include "engine/core/input.h"
#include "engine/files/files.h"
#include "engine/render/bitmap.h"
#include "engine/render/text_measure.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"
#include "scene_test_fixture.h"
#include "suite_server.h"

namespace {

namespace fs = std::filesystem;
using app::ArticlePreview;
using namespace std::chrono_literals;

std::string PictureBytes() {
  engine::Bitmap picture(16, 9);
  for (auto& p : picture.pixels) p = 0xFF805030u;
  // The process id in the name keeps test processes running side by side from overwriting or
  // deleting each other's file.
  const fs::path path = fs::temp_directory_path() / ("orvessa-article-" + std::to_string(getpid()) + ".png");
  picture.WritePng(path.string());
  std::string bytes = engine::ReadFile(path.string());
  fs::remove(path);
  return bytes;
}

// Builds an article that depends only on its arguments. The text is one fixed sentence repeated,
// so a test can call this again with the same count and get the very string it expects to see on
// screen.
app::Article MakeArticle(int id, std::string updatedAt = "2026-11-02", int icon = 0, int sentences = 3) {
  app::Article article;
  article.id = id;
  article.title = "Article " + std::to_string(id);
  for (int i = 0; i < sentences; ++i) article.text += "A calm sentence about the practice, read slowly. ";
  article.updated_at = std::move(updatedAt);
  article.icon = icon;
  return article;
}

// Runs the article code against a local server and a data registry owned by the fixture. The
// server is shared by the whole suite, while GoogleTest builds a new fixture object, and so an
// empty registry, for each test.
class ArticlesTest : public apptest::SceneTestFixture {
 protected:
  // Runs once, before the first test of the suite. Pictures exist for icons 0 and 1 only, so a
  // test that waits for a picture must use one of those two.
  static void SetUpTestSuite() {
    server_.Content().Write("assets/articles/article_0.jpg", PictureBytes());
    server_.Content().Write("assets/articles/article_1.jpg", PictureBytes());
    server_.Start();
  }
  static void TearDownTestSuite() { server_.Stop(); }

  // Points two globals at this fixture: the data service at the member registry and the CDN
  // address at the running server. The old address is kept so that TearDown can put it back.
  void SetUp() override {
    SceneTestFixture::SetUp();
    engine::AudioSystem::SetHeadless(true);
    app::DataService::Instance = &registry;
    savedCdn_ = app::BaseUrls::mainBaseUrlCDN;
    app::BaseUrls::mainBaseUrlCDN = server_->CdnUrl();
  }
  // Also runs after a failed assertion, so a clock set by a test never reaches the next one. The
  // base is torn down while Instance still points at the registry; the pointer is cleared
  // afterwards because the registry dies with the fixture.
  void TearDown() override {
    engine::WallClock::ClearOverride();
    SceneTestFixture::TearDown();
    app::DataService::Instance = nullptr;
    app::BaseUrls::mainBaseUrlCDN = savedCdn_;
  }

  // Goes through a start scene holding the settings manager and then loads the main scene. Tests
  // fill the registry before calling this, so the pages find their articles when they are built.
  static void StartMain() {
    Load(
        [](engine::Scene& scene) {
          scene.AddRoot(engine::GameObject::Create("AppUserSettingsManager"))
              ->AddComponent<app::AppUserSettingsManager>();
        },
        "Start");
    Load(app::BuildMainScene, "Main");
    Frames(2);
  }
  // Needs StartMain first, because it goes through PanelsWrapper::Instance. The returned pointers
  // belong to the page and are good only while that page exists.
  static std::vector<ArticlePreview*> OpenArticlesPage() {
    app::PanelsWrapper::Instance->ShowArticlesPage();
    Frames(2);
    std::vector<ArticlePreview*> previews;
    app::PanelsWrapper::Instance->CurrentPage()->gameObject()->GetComponentsInChildren(previews);
    return previews;
  }
  // Returns null when the overlay layer holds no reading panel, which the tests use to tell closed
  // from open. Fetch the pointer again after each opening.
  static app::ArticleModal* OpenModal() {
    return app::PanelsWrapper::Instance->OverlayLayer()->GetComponentInChildren<app::ArticleModal>();
  }
  // Runs frames until the condition holds. It is tested before the deadline, so one that already
  // holds costs no frame, and one met by the last frame still counts. A timeout returns false
  // instead of failing, which lets a test also assert that something does not happen.
  static bool RunUntil(const std::function<bool()>& condition, int guardSeconds = 10) {
    engine::Engine::Instance().networkWaitMs = 2;
    // Measured on the steady clock, so a test that overrides WallClock does not disturb the
    // timeout.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(guardSeconds);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Frames(1);
    }
    return true;
  }
  // How far the text has been scrolled down from its top, in canvas units.
  static float Scrolled(const app::ArticleModal& modal) { return modal.scroll->content->rect->AnchoredPosition().y; }

  // Lives for the whole suite, so its request log gathers the requests of earlier tests too;
  // counts must be taken as differences.
  static inline apptest::SuiteServer server_;
  app::DataService registry;
  std::string savedCdn_;
};

TEST_F(ArticlesTest, AListShowsEveryArticleOrOnlyTheFirstFew) {
  struct Case {
    bool showAll;
    int previewCount;
    int articles;
    std::size_t shown;
  };
  // Without showAll the result is the smaller of the two numbers: 4 of 10 gives 4, while 3
  // articles with a count of 4 give 3. With showAll the count of 4 is ignored and all 10 appear.
  const Case cases[] = {{false, 4, 10, 4}, {false, 4, 3, 3}, {false, 4, 4, 4}, {true, 4, 10, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.articles) + " articles, count " + std::to_string(c.previewCount) +
                 (c.showAll ? ", all" : ""));
    std::vector<app::Article> articles;
    for (int i = 1; i <= c.articles; ++i) articles.push_back(MakeArticle(i));
    registry.set_articles(articles);
    Load([&](engine::Scene& scene) {
      auto canvas = engine::GameObject::Create("Canvas");
      canvas->rect = engine::RectTransform::Stretch();
      canvas->AddComponent<engine::Canvas>();
      auto* holder = canvas->AddChild("List");
      holder->rect = engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {0, 0}};
      // Stands for content already in the holder before the list fills it; the last check of the
      // loop expects it to be gone.
      holder->AddChild("Leftover");
      auto* list = holder->AddComponent<app::ArticlesList>();
      list->articlePreview = ArticlePreview::Template(app::ArticleModal::Template());
      list->showAll = c.showAll;
      list->previewCount = c.previewCount;
      scene.AddRoot(std::move(canvas));
    });
    Frames(2);
    std::vector<ArticlePreview*> previews;
    engine::SceneManager::Find("Canvas/List")->GetComponentsInChildren(previews);
    // Must be an ASSERT: the loop below indexes the articles by preview, and a surplus preview
    // would read past their end.
    ASSERT_EQ(previews.size(), c.shown);
    for (std::size_t i = 0; i < previews.size(); ++i) EXPECT_EQ(previews[i]->Title->text, articles[i].title);
    EXPECT_EQ(engine::SceneManager::Find("Canvas/List/Leftover"), nullptr) << "what it held is gone";
  }
}

TEST_F(ArticlesTest, NewForLessThanEightWholeDaysAfterTheUpdate) {
  const auto updated = ArticlePreview::ParseUpdatedAt("2026-12-01T10:00:00Z");
  ASSERT_TRUE(updated.has_value());
  struct Case {
    const char* name;
    std::chrono::system_clock::duration since;
    bool isNew;
  };
  // The limit lies exactly at 8 times 24 hours: 7 days 23 hours is still new, 8 days to the second
  // is not. A negative age, from an update in the future, counts as new.
  const Case cases[] = {
      {"7 days 23 hours", 7 * 24h + 23h, true},     {"exactly 8 days", 8 * 24h, false},
      {"8 days and a second", 8 * 24h + 1s, false}, {"just now", 0s, true},
      {"a date still to come", -3 * 24h, true},
  };
  app::Article article = MakeArticle(1, "2026-12-01T10:00:00Z");
  Load([](engine::Scene& scene) {
    auto canvas = engine::GameObject::Create("Canvas");
    canvas->rect = engine::RectTransform::Stretch();
    canvas->AddComponent<engine::Canvas>();
    ArticlePreview::Template(app::ArticleModal::Template()).Instantiate(canvas.get());
    scene.AddRoot(std::move(canvas));
  });
  auto* preview = engine::SceneManager::Find("Canvas/ArticlePreview")->GetComponent<ArticlePreview>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ArticlePreview::IsNew(*updated, *updated + c.since), c.isNew);
    // The clock has to be set before SetData, since the label is expected to match the moment at
    // which the preview is filled. The line above checks the same rule with the time passed in
    // directly.
    engine::WallClock::SetNow(*updated + c.since);
    preview->SetData(article);
    EXPECT_EQ(preview->newLabel->ActiveSelf(), c.isNew);
  }
}

TEST_F(ArticlesTest, UpdateDatesAreReadAsDatesOrDatesWithTimes) {
  using std::chrono::sys_days;
  using namespace std::chrono;
  // Builds the expected moment from calendar fields through sys_days, which counts in UTC, so the
  // comparison does not depend on the device's time zone.
  const auto utc = [](int y, unsigned m, unsigned d, int h = 0, int mi = 0, int s = 0) {
    return system_clock::time_point{sys_days{year{y} / month{m} / day{d}}.time_since_epoch() + hours{h} + minutes{mi} +
                                    seconds{s}};
  };
  EXPECT_EQ(ArticlePreview::ParseUpdatedAt("2026-11-02T08:30:15Z"), utc(2026, 11, 2, 8, 30, 15));
  EXPECT_EQ(ArticlePreview::ParseUpdatedAt("2026-11-02T08:30Z"), utc(2026, 11, 2, 8, 30));
  // A space may stand in place of the T, and the fraction is dropped: 59.250 seconds is read as
  // 59. The date itself exists only because 2024 is a leap year.
  EXPECT_EQ(ArticlePreview::ParseUpdatedAt("2024-02-29 23:59:59.250Z"), utc(2024, 2, 29, 23, 59, 59));
  // Without a zone, the device's local time: a day apart stays a day apart.
  const auto first = ArticlePreview::ParseUpdatedAt("2026-11-02");
  // The first value is a bare date and this one spells out midnight. A difference of exactly 24
  // hours shows that a bare date means the start of its day.
  const auto second = ArticlePreview::ParseUpdatedAt("2026-11-03T00:00:00");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*second - *first, 24h);
  // Each entry breaks one rule: a month or day that does not exist, 29 February outside a leap
  // year, a one-digit day, hour 24, an hour without minutes, trailing words, or another field
  // order. The result is empty, not a nearby date.
  for (const char* unreadable : {"", "yesterday", "2026-13-01", "2026-02-30", "2025-02-29", "2026-11-2",
                                 "2026-11-02T24:00", "2026-11-02T08", "2026-11-02 08:30:00 and more", "02.11.2026"}) {
    EXPECT_FALSE(ArticlePreview::ParseUpdatedAt(unreadable).has_value()) << unreadable;
  }
}

TEST_F(ArticlesTest, OpeningAnArticleShowsItsTextAndPictureAndASecondStartsAtItsTop) {
  // The first text has 120 sentences so that it must scroll. The second article has a date that
  // cannot be parsed, and the third is opened after the first to check where it starts.
  registry.set_articles(
      {MakeArticle(1, "2026-11-02", 0, 120), MakeArticle(2, "not a date", 1), MakeArticle(3, "2026-11-20", 1, 80)});
  StartMain();
  const auto previews = OpenArticlesPage();
  ASSERT_EQ(previews.size(), 3u);

  // An unreadable date shows the title and picture but does not open.
  EXPECT_EQ(previews[1]->Title->text, "Article 2");
  EXPECT_FALSE(previews[1]->Opens());
  // Passes if the click is refused, and also if it is accepted but no panel appears. Only a click
  // that really opens the panel fails.
  EXPECT_FALSE(previews[1]->button->Click() && OpenModal());
  ASSERT_TRUE(RunUntil([&] { return !previews[1]->iconImage->iconImage->source.empty(); }));

  ASSERT_TRUE(previews[0]->button->Click());
  auto* modal = OpenModal();
  ASSERT_NE(modal, nullptr);
  EXPECT_EQ(modal->Header->text, "Article 1");
  // The date given here differs from the article's own, which does no harm: the text depends on
  // the sentence count alone.
  EXPECT_EQ(modal->ArticleText->text, MakeArticle(1, "", 0, 120).text);
  ASSERT_TRUE(RunUntil([&] { return !modal->ArticleImage->iconImage->source.empty(); }));
  EXPECT_EQ(modal->ArticleImage->iconImage->source, folder + "/articleImage/article_0.jpg");
  Seconds(0.6);
  const float view = modal->scroll->ViewBounds().height;
  EXPECT_GT(modal->scroll->content->rect->SizeDelta().y, view * 3) << "a long article runs well past the screen";

  // Scrolled down with the wheel, then closed.
  const engine::Rect viewport = engine::Layout::ScreenRectOf(*modal->scroll->gameObject());
  // Each wheel step gets its own frame and is aimed at the middle of the viewport, so that the
  // scroll area under the pointer receives it.
  for (int i = 0; i < 20; ++i) {
    engine::Input::Scroll({viewport.x + viewport.width / 2, viewport.y + viewport.height / 2}, {0, -3});
    Frames(1);
  }
  Seconds(1);
  // Being more than a full view down makes a position carried over to the next article plain to
  // see.
  EXPECT_GT(Scrolled(*modal), view) << "the text moved up";
  modal->HidePanel();
  Seconds(0.6);
  EXPECT_EQ(OpenModal(), nullptr);

  ASSERT_TRUE(previews[2]->button->Click());
  // The earlier pointer is not used again, as that panel has left the overlay layer.
  modal = OpenModal();
  ASSERT_NE(modal, nullptr);
  Seconds(0.6);
  EXPECT_EQ(modal->Header->text, "Article 3");
  EXPECT_FLOAT_EQ(Scrolled(*modal), 0) << "the second article starts at its top";

  // Filled again while scrolled, the same panel goes back to the top too.
  modal->scroll->content->rect->SetAnchoredPosition({0, 500});
  modal->SetArticle(MakeArticle(1, "2026-11-02", 0, 120));
  EXPECT_FLOAT_EQ(Scrolled(*modal), 0);
}

// The list takes the page's width as the other pages' lists do, and a long title keeps inside its card.
TEST_F(ArticlesTest, PreviewsSpanThePageAndALongTitleKeepsInsideItsCard) {
  // A long Cyrillic title that has to wrap, shown beside the short "Article 2" so that both kinds
  // go through the same checks.
  auto article = MakeArticle(1);
  article.title =
      "\u041a\u043e\u0433\u0434\u0430 \u0430\u0444\u0444\u0438\u0440\u043c\u0430\u0446\u0438\u044f "
      "\u043a\u0430\u0436\u0435\u0442\u0441\u044f \u043d\u0435\u043f\u0440\u0430\u0432\u0434\u043e\u0439 "
      "\u0438 \u0447\u0442\u043e \u0441 \u044d\u0442\u0438\u043c \u0434\u0435\u043b\u0430\u0442\u044c";
  registry.set_articles({article, MakeArticle(2)});
  StartMain();
  const auto previews = OpenArticlesPage();
  ASSERT_EQ(previews.size(), 2u);
  Frames(1);
  // Compares with the content area inside the panel's frame, not with the whole page object.
  const auto page = engine::Layout::CanvasRectOf(
      *app::PanelFrame::Content(*app::PanelsWrapper::Instance->CurrentPage()->gameObject()));
  for (const auto* preview : previews) {
    const auto card = engine::Layout::CanvasRectOf(*preview->gameObject());
    EXPECT_FLOAT_EQ(card.x, page.x) << preview->Title->text;
    EXPECT_FLOAT_EQ(card.width, page.width) << preview->Title->text;
    const auto area = engine::Layout::CanvasRectOf(*preview->Title->gameObject());
    // Measures the title wrapped to its own label's width at the font size the label has now, then
    // requires the height of all lines to fit.
    const auto size = engine::MeasureText(preview->Title->text, preview->Title->fontSize, area.width);
    EXPECT_LE(size.y, area.height) << preview->Title->text << " at " << preview->Title->fontSize;
  }
}

TEST_F(ArticlesTest, TheMainPageShowsTheFirstThreeAndItsButtonOpensTheArticlesPage) {
  std::vector<app::Article> articles;
  // Five articles, so that showing three is a real cut and not just everything there is.
  for (int i = 1; i <= 5; ++i) articles.push_back(MakeArticle(i));
  registry.set_articles(articles);
  StartMain();
  app::PanelsWrapper::Instance->ShowAffirmationsPage();
  Frames(3);
  auto* page = app::PanelsWrapper::Instance->CurrentPage();
  ASSERT_NE(page, nullptr);
  auto* block = page->gameObject()->GetComponentInChildren<app::TitleArticles>();
  ASSERT_NE(block, nullptr);
  std::vector<ArticlePreview*> previews;
  // Searches below the block only, so previews elsewhere on the page cannot change the count.
  block->gameObject()->GetComponentsInChildren(previews);
  ASSERT_EQ(previews.size(), 3u);
  EXPECT_EQ(previews[2]->Title->text, "Article 3");

  ASSERT_TRUE(block->GoToPageButton->Click());
  Frames(2);
  EXPECT_EQ(app::PanelsWrapper::Instance->CurrentPage()->gameObject()->Name(), "ArticlesPage");
}

TEST_F(ArticlesTest, AnArticlePictureIsFetchedOnceIntoItsFolder) {
  Load([](engine::Scene& scene) {
    auto canvas = engine::GameObject::Create("Canvas");
    canvas->rect = engine::RectTransform::Stretch();
    canvas->AddComponent<engine::Canvas>();
    for (const char* name : {"First", "Second"}) {
      auto* object = canvas->AddChild(name);
      auto* image = object->AddComponent<app::ArticleImage>();
      image->iconImage = object->AddComponent<engine::Image>();
      // A dark shade to start from. Red has to rise from 0.2 to 1 once the picture is in, or the
      // picture would be drawn tinted.
      image->iconImage->color = {0.2f, 0.2f, 0.3f, 1};
      image->icons = app::ArticleImage::ContentIcons();
    }
    scene.AddRoot(std::move(canvas));
  });
  const auto image = [](const char* name) {
    return engine::SceneManager::Find(std::string("Canvas/") + name)->GetComponent<app::ArticleImage>();
  };
  // Counts the log lines that name this picture; each comparison adds 0 or 1.
  const auto requests = [] {
    std::size_t n = 0;
    for (const auto& line : server_->RequestLogLines())
      n += line.find("/assets/articles/article_1.jpg") != std::string::npos;
    return n;
  };
  // Earlier tests may have asked for the same picture, so only the growth from here on counts.
  const std::size_t before = requests();
  image("First")->SetImage(1);
  ASSERT_TRUE(RunUntil([&] { return !image("First")->iconImage->source.empty(); }));
  EXPECT_EQ(image("First")->iconImage->source, folder + "/articleImage/article_1.jpg");
  EXPECT_FLOAT_EQ(image("First")->iconImage->color.r, 1) << "the placeholder's shade is gone";
  image("Second")->SetImage(1);
  ASSERT_TRUE(RunUntil([&] { return !image("Second")->iconImage->source.empty(); }));
  // Exactly one request for two showings. This also relies on the folder not holding the picture
  // when the test begins, or the count would be 0.
  EXPECT_EQ(requests() - before, 1u) << "the second showing reads the cached file";

  // The count is one past the last valid index, the smallest number that is out of range. The
  // picture already shown has to stay.
  image("First")->SetImage(app::ArticleImage::ContentIconCount);
  Frames(2);
  EXPECT_EQ(image("First")->iconImage->source, folder + "/articleImage/article_1.jpg") << "out of range: unchanged";
}

// The main page's block of articles lies under the whole catalogue: its pictures wait until it is scrolled near.
TEST_F(ArticlesTest, APictureFarBelowTheScreenIsFetchedOnlyWhenItComesNear) {
  Load([](engine::Scene& scene) {
    auto canvas = engine::GameObject::Create("Canvas");
    canvas->rect = engine::RectTransform::Stretch();
    canvas->AddComponent<engine::Canvas>();
    for (const char* name : {"Near", "Far"}) {
      auto* object = canvas->AddChild(name);
      object->rect = engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, -100}, {0, 0}};
      auto* image = object->AddComponent<app::ArticleImage>();
      image->iconImage = object->AddComponent<engine::Image>();
      image->icons = app::ArticleImage::ContentIcons();
    }
    scene.AddRoot(std::move(canvas));
  });
  auto* far = engine::SceneManager::Find("Canvas/Far");
  // Moved away before SetImage is called, so the picture is never asked for while its object is
  // near the screen.
  far->rect->SetAnchoredPosition({0, -20000});
  const auto image = [](const char* name) {
    return engine::SceneManager::Find(std::string("Canvas/") + name)->GetComponent<app::ArticleImage>();
  };
  image("Near")->SetImage(1);
  image("Far")->SetImage(1);
  // Near and Far use the same icon. Near's arrival proves that the server and the loading work, so
  // Far staying empty can only be due to its position.
  ASSERT_TRUE(RunUntil([&] { return !image("Near")->iconImage->source.empty(); }));
  // Expected to time out, so this line takes its full second. The guard is cut from 10 seconds to
  // 1 to keep the test short.
  EXPECT_FALSE(RunUntil([&] { return !image("Far")->iconImage->source.empty(); }, 1)) << "not while far below";
  // SetImage is not called a second time: the picture asked for earlier has to load by itself once
  // the object comes near.
  far->rect->SetAnchoredPosition({0, -300});
  EXPECT_TRUE(RunUntil([&] { return !image("Far")->iconImage->source.empty(); })) << "once near";
}

TEST_F(ArticlesTest, AFoldOutTextGrowsToItsHeightOverNineTenthsOfASecondAndFoldsBack) {
  Load([](engine::Scene& scene) {
    auto canvas = engine::GameObject::Create("Canvas");
    canvas->rect = engine::RectTransform::Stretch();
    canvas->AddComponent<engine::Canvas>();
    app::ArticleItem::Template().Instantiate(canvas.get());
    scene.AddRoot(std::move(canvas));
  });
  auto* item = engine::SceneManager::Find("Canvas/ArticleItem")->GetComponent<app::ArticleItem>();
  item->SetArticle("Why it works", MakeArticle(1, "", 0, 12).text);
  Frames(1);
  // Read after a frame has run; it is both the starting height and the one the item must return
  // to.
  const float folded = item->initialHeight;
  ASSERT_GT(folded, 0);
  const auto height = [&] { return item->gameObject()->rect->SizeDelta().y; };
  const auto turn = [&] { return item->ToggleButton->gameObject()->transform.rotation.z; };

  ASSERT_TRUE(item->ToggleButton->Click());
  EXPECT_TRUE(item->isOpened) << "at once";
  EXPECT_FLOAT_EQ(turn(), 180);
  // Read right after the click, while the item itself is still growing: the text already has its
  // full height, and the target is worked out from it.
  const float textHeight = item->ArticleText->gameObject()->rect->SizeDelta().y;
  ASSERT_GT(textHeight, 100);
  // The opened text slides under the title by TitleOverlap, so that part is not counted twice.
  // With a folded height of 100, a text of 400 and an overlap of 20, the target would be 480.
  const float open = textHeight + folded - app::ArticleItem::TitleOverlap;
  // Half of the 0.9 seconds, so the height must lie strictly between the two ends.
  Seconds(0.45);
  EXPECT_GT(height(), folded);
  EXPECT_LT(height(), open);
  // Brings the total to 0.95 seconds, just past the end of the movement, so the height has to be
  // final and the animation over.
  Seconds(0.5);
  EXPECT_FLOAT_EQ(height(), open) << "ends on the target exactly";
  EXPECT_FALSE(item->Animating());

  // Folding back mirrors the opening: the flag and the button's turn change at once, and the
  // height follows within the second allowed below.
  ASSERT_TRUE(item->ToggleButton->Click());
  EXPECT_FALSE(item->isOpened);
  EXPECT_FLOAT_EQ(turn(), 0);
  Seconds(1);
  EXPECT_FLOAT_EQ(height(), folded);
}

}  // namespace
