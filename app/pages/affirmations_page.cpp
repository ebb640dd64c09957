/*
 * Builds the main page and keeps its two top cards and its scrolled column up to date. Template
 * assembles the tabs, the three pager pages and the catalogue column, and hands the page the
 * objects that change later. InitCategories fills the card row at Start, after a questionnaire
 * result, and when a closed listening leaves another category as the recent one; shownRecentId
 * remembers which one was built. The tile list changes height on its own, so LateUpdate stacks the
 * music teaser and the articles under it and resizes the column.
 */
#include "app/pages/affirmations_page.h"

#include <string>

#include "app/audio/following_events.h"
#include "app/content/data_service.h"
#include "app/onboarding/welcome_panel.h"
#include "app/ownphrases/my_phrases_page.h"
#include "app/pages/categories_manager.h"
#include "app/pages/category_block.h"
#include "app/pages/category_search.h"
#include "app/pages/demo_category.h"
#include "app/pages/favorites_page.h"
#include "app/pages/main_image.h"
#include "app/pages/main_page_category.h"
#include "app/pages/main_page_music.h"
#include "app/pages/scroll_view_controller.h"
#include "app/pages/title_articles.h"
#include "app/prefs/prefs_service.h"
#include "app/state/app_user_settings_manager.h"
#include "app/ui/app_menu.h"
#include "app/ui/paged_scroll_navigation_button.h"
#include "app/ui/paged_scroll_view.h"
#include "app/ui/panel_frame.h"
#include "app/ui/scroll_view_ex.h"
#include "app/ui/theme.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"

namespace app {
namespace {

constexpr float TabsHeight = 44;
constexpr float CardsGap = 12;

// Offsets count upward from the parent's top edge, so distances down turn negative: Row(10, 20)
// spans from -30 to -10 over the full width.
engine::RectTransform Row(float top, float height) {
  return {{0, 1}, {1, 1}, {0.5f, 1}, {0, -top - height}, {0, -top}};
}

engine::GameObject* Transparent(engine::GameObject* parent, const std::string& name, engine::RectTransform rect) {
  auto* object = parent->AddChild(name);
  object->rect = rect;
  // With alpha 0 the image paints nothing, yet it gives the object an area of its own for touches
  // to land on.
  object->AddComponent<engine::Image>()->color = engine::Color{0, 0, 0, 0};
  return object;
}

// Tabs: pager / strip view / visible area / strip / tabs, as the tabs expect.
void AddTabs(engine::GameObject* pagerObject, const char* const (&labels)[3][2]) {
  auto* stripView = pagerObject->AddChild("Tabs");
  stripView->rect = Row(0, TabsHeight);
  auto* visible = stripView->AddChild("Visible");
  visible->rect = engine::RectTransform::Stretch();
  visible->AddComponent<engine::RectMask>();
  // The strip as wide as its visible area, a third for each tab: a tab never hangs over the edge
  // and the strip does not shift when another tab is chosen.
  auto* strip = visible->AddChild("Strip");
  strip->rect = engine::RectTransform{{0, 0}, {1, 1}, {0, 0.5f}, {0, 0}, {0, 0}};
  for (int i = 0; i < 3; ++i) {
    // Tab 1 runs from 1/3 to 2/3 of the strip. The 4 units taken off each side leave 8 between
    // neighbours and a tab 36 high, so a radius of 18 rounds its ends fully.
    const float from = static_cast<float>(i) / 3;
    const float to = static_cast<float>(i + 1) / 3;
    auto* tab = PanelFrame::AddImage(strip, std::string("Tab") + std::to_string(i),
                                     {{from, 0}, {to, 1}, {0.5f, 0.5f}, {4, 4}, {-4, -4}},
                                     PagedScrollNavigationButton::OtherColor, (TabsHeight - 8) / 2);
    tab->gameObject()->AddComponent<engine::Button>();
    tab->gameObject()->AddComponent<PagedScrollNavigationButton>();
    auto* label = PanelFrame::AddText(tab->gameObject(), "Label", PanelFrame::Tr(labels[i][0], labels[i][1]),
                                      engine::RectTransform::Stretch(), theme::CaptionSize + 1, theme::TextPrimary);
    label->wrap = false;
    label->raycastTarget = false;
  }
}

}  // namespace

void AffirmationsPage::Awake() {
  FaderPanel::Awake();
  Instance = this;
}

void AffirmationsPage::OnDestroy() {
  // A newer page may have taken Instance in its Awake already; it must not be cleared by the older
  // one going away.
  if (Instance == this) Instance = nullptr;
}

void AffirmationsPage::Start() {
  InitCategories();
  Subscribe(WelcomePanel::OnPollingResultReady, [this] { InitCategories(); });
  // The listening closed may have been of another category, which is now the recent one.
  Subscribe(FollowingEvents::OnGamePlayClosed, [this](const Category*) {
    const Category* recent = RecentCategory();
    // Compared by id, with an empty string for no category, so closing a listening of the category
    // already shown leaves the cards alone.
    if ((recent ? recent->id : std::string()) != shownRecentId) InitCategories();
  });
  AppMenu::onPageChange.Invoke(AppMenuItem::Affirmations);
}

const Category* AffirmationsPage::RecentCategory() {
  const auto* registry = DataService::Instance;
  if (!registry) return nullptr;
  // A stored id that the registry no longer holds is treated like no stored id: the search goes on
  // to the first default category.
  if (const auto id = PrefsService::GetLastOpenedCategoryId()) {
    for (const auto& category : registry->categories()) {
      if (category.id == *id) return &category;
    }
  }
  for (const auto& category : registry->categories()) {
    if (category.default_category) return &category;
  }
  return nullptr;
}

const MyPhraseCategoryItem* AffirmationsPage::PollingCategory() {
  const auto* settings = AppUserSettingsManager::Instance;
  return settings ? settings->data.pollingUserPhrasesCategory() : nullptr;
}

void AffirmationsPage::InitCategories() {
  if (!mainPageCategoryContainer || !mainPageCategoryTemplate) return;
  // The row is emptied first because this method runs again on later events; otherwise each run
  // would add another pair of cards.
  for (const auto& child : mainPageCategoryContainer->Children()) engine::GameObject::Destroy(child.get());

  MyPhraseCategoryItem forYou;
  if (const auto* polling = PollingCategory()) {
    forYou = *polling;
  } else {
    // Used until the questionnaire's category exists: a fixed icon and a translated name, set on a
    // local item that is not stored in the settings.
    forYou.icon = 13;
    forYou.name = PanelFrame::Tr("for_you", "For you");
  }
  auto* forYouCard = mainPageCategoryTemplate.Instantiate<MainPageCategory>(mainPageCategoryContainer);
  if (forYouCard) forYouCard->SetMyPhraseCategory(forYou);

  const Category* recent = RecentCategory();
  // Recorded before the early return, so that a page without a recent card remembers the empty id
  // and the listener in Start can tell when a category appears.
  shownRecentId = recent ? recent->id : std::string();
  if (!recent) return;
  auto* recentCard = mainPageCategoryTemplate.Instantiate<MainPageCategory>(mainPageCategoryContainer);
  if (!recentCard) return;
  recentCard->SetCategory(*recent);
  // Side by side: the "For you" card on the left half, the recent one on the right.
  if (auto& rect = recentCard->gameObject()->rect) {
    rect->anchorMin.x = 0.5f;
    rect->anchorMax.x = 1;
    rect->offsetMin.x = CardsGap / 2;
  }
  // CardsGap is split between the two facing edges, 12 / 2 = 6 units from each. Without a recent
  // card the method has returned before this, and the "For you" card keeps the right edge its
  // template gave it.
  if (forYouCard && forYouCard->gameObject()->rect) forYouCard->gameObject()->rect->offsetMax.x = -CardsGap / 2;
}

void AffirmationsPage::LateUpdate() {
  if (!catalogueColumn || !catalogueColumn->rect) return;
  const auto* catalogue = CategoriesManager::Instance;
  // A running distance from the column's top, passed from block to block. With catalogueTop at 600
  // and a list 400 high, the teaser goes 1000 plus one margin down; its own height and another
  // margin then give the place of the articles.
  float height = catalogueTop + (catalogue ? catalogue->ListHeight() : 0) + theme::Margin;
  if (musicTeaser && musicTeaser->rect) {
    const engine::Vec2 at{0, -height};
    if (musicTeaser->rect->AnchoredPosition() != at) musicTeaser->rect->SetAnchoredPosition(at);
    height += MainPageMusic::Height + theme::Margin;
  }
  if (articles && articles->gameObject()->rect) {
    const engine::Vec2 at{0, -height};
    auto& rect = *articles->gameObject()->rect;
    if (rect.AnchoredPosition() != at) rect.SetAnchoredPosition(at);
    const float block = articles->Height();
    if (rect.SizeDelta().y != block) rect.SetSize({0, block});
    // An articles block of height 0 adds no margin either, so the column does not end in a doubled
    // gap.
    if (block > 0) height += block + theme::Margin;
  }
  // Written only on a difference, as are the positions above: this runs in a frame's late step,
  // and an unchanged page is to stay at rest.
  if (catalogueColumn->rect->SizeDelta().y != height) catalogueColumn->rect->SetSize({0, height});
}

engine::ObjectTemplate AffirmationsPage::Template() {
  return engine::ObjectTemplate([] {
    auto root = PanelFrame::Build<AffirmationsPage>("AffirmationsPage", PanelFrame::Kind::Page,
                                                    PanelFrame::Tr("affirmations", "Affirmations"));
    auto* page = root->GetComponent<AffirmationsPage>();
    page->mainPageCategoryTemplate = MainPageCategory::Template();

    auto* pagerObject = Transparent(PanelFrame::Content(*root), "Pager", engine::RectTransform::Stretch());
    // In the order in which the pages are added below: catalogue, favourites, own phrases.
    // Reordering one list calls for the same change in the other.
    static const char* const Labels[3][2] = {
        {"categories", "Categories"}, {"favorites", "Favourites"}, {"my_own_phrases", "My phrases"}};
    AddTabs(pagerObject, Labels);
    auto* viewport = pagerObject->AddChild("Viewport");
    // Starts 44 + 12 = 56 units down, clear of the tabs, and its mask cuts off the pages lying to
    // the side.
    viewport->rect = engine::RectTransform{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, -TabsHeight - 12}};
    viewport->AddComponent<engine::RectMask>();
    auto* view = pagerObject->AddComponent<ScrollViewEx>();
    view->horizontal = true;
    view->vertical = false;
    view->viewport = viewport;
    page->pager = pagerObject->AddComponent<PagedScrollView>();
    auto* pages = viewport->AddChild("Pages");
    pages->rect = engine::RectTransform{{0, 0}, {1, 1}, {0, 1}, {0, 0}, {0, 0}};
    view->content = pages;
    // Each page is a holder directly under Pages with a Content that fills it. Callers get the
    // inner object, so what they add does not become a further child of Pages.
    const auto addPage = [pages](const std::string& name) {
      auto* holder = pages->AddChild(name);
      holder->rect = engine::RectTransform::Stretch();
      auto* content = holder->AddChild("Content");
      content->rect = engine::RectTransform::Stretch();
      return content;
    };

    // The catalogue page: picture, cards, search and the tiles in one column.
    auto* catalogue = addPage("CataloguePage");
    auto* scrollObject = Transparent(catalogue, "Scroll", engine::RectTransform::Stretch());
    scrollObject->AddComponent<engine::RectMask>();
    auto* scroll = scrollObject->AddComponent<engine::ScrollRect>();
    scroll->horizontal = false;
    auto* column = scrollObject->AddChild("Column");
    // The height of 1 is only a start; LateUpdate sets the real one from what the column holds.
    column->rect = engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, -1}, {0, 0}};
    scroll->content = column;
    page->catalogueColumn = column;

    // Distance of the next element from the column's top, raised by each element's height and the
    // gap after it: the picture takes 132 and 16, so the cards start at 148.
    float top = 0;
    MainImage::Create(column, Row(top, 132));
    // Left of the picture's sun or moon; a longer language's heading is made to fit there.
    constexpr float HeadingInset = 18;
    constexpr float HeadingHeight = 58;
    auto* greeting = PanelFrame::AddText(
        column, "Heading", PanelFrame::Tr("main_page_title_affirmations", "Affirmations for every day"),
        {{0, 1}, {1, 1}, {0.5f, 1}, {HeadingInset, -top - 12 - HeadingHeight}, {-MainImage::BodyBand, -top - 12}},
        theme::BodySize + 2, theme::TextPrimary);
    greeting->alignment = engine::TextAlignment::Left;
    greeting->raycastTarget = false;
    // The room is worked out from the screen's width because the heading's rect is relative to its
    // parent and has no width of its own at this point.
    PanelFrame::FitText(greeting,
                        {theme::ScreenWidth - 2 * theme::Margin - HeadingInset - MainImage::BodyBand, HeadingHeight});
    top += 132 + 16;
    auto* cards = column->AddChild("MainPageCategories");
    cards->rect = Row(top, MainPageCategory::Height);
    page->mainPageCategoryContainer = cards;
    top += MainPageCategory::Height + CardsGap;
    // The recent category once more, with what to do next: continue it, or start.
    auto demo = DemoCategory::Template().Build();
    // The card is built before it is placed, as its height is read from its own rect; Row then
    // replaces that rect with one of the same height.
    const float demoHeight = demo->rect ? demo->rect->SizeDelta().y : 0;
    demo->rect = Row(top, demoHeight);
    column->AddChild(std::move(demo));
    top += demoHeight + 22;
    PanelFrame::AddText(column, "AllCategories", PanelFrame::Tr("all_categories", "All categories"), Row(top, 28),
                        theme::BodySize, theme::TextPrimary)
        ->alignment = engine::TextAlignment::Left;
    top += 28 + 10;
    CategorySearch::Create(column, Row(top, 48));
    top += 48 + 16;
    auto* tiles = column->AddChild("CategoriesContainer");
    tiles->rect = Row(top, 0);
    // Where the tiles begin, kept for LateUpdate, which adds the list's current height to it. The
    // tiles' row itself starts with height 0.
    page->catalogueTop = top;
    // Shares its top with the tiles, as the message stands in their place, and starts hidden.
    auto* nothingFound = PanelFrame::AddText(column, "NothingFound", PanelFrame::Tr("nothing_found", "Nothing found"),
                                             Row(top, 44), theme::BodySize, theme::TextSecondary);
    nothingFound->raycastTarget = false;
    nothingFound->gameObject()->SetActive(false);

    auto* culling = scrollObject->AddComponent<ScrollViewController>();
    culling->scrollView = scroll;
    culling->ContentBlock = column;
    auto* manager = catalogue->AddComponent<CategoriesManager>();
    manager->CategoriesContainer = tiles;
    manager->CategoryTemplate = CategoryBlock::Template();
    manager->CategoriesScrollView = culling;
    manager->NothingFound = nothingFound->gameObject();

    // Below the tiles, so the catalogue keeps its place on the first screen; placed as the list grows.
    page->musicTeaser = MainPageMusic::Create(column, Row(top, MainPageMusic::Height))->gameObject();
    // Created with no height at the tiles' top; LateUpdate moves it below the teaser and gives it
    // the height it reports.
    page->articles = TitleArticles::Create(column, Row(top, 0));

    FavoritesPage::Create(addPage("FavoritesPage"));

    MyPhrasesPage::Create(addPage("MyPhrasesPage"));
    return root;
  });
}

}  // namespace app
