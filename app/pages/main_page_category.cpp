/*
 * Fills a card of the main page and keeps its progress bar current. Both setters go through Show,
 * which stores the category's id, fills the visible fields and replaces the tap action. The bar is
 * computed there from ProgressManager, and again whenever one of the two events subscribed in
 * OnEnable fires. The tap action differs by kind: an ordinary card raises an event, while a
 * polling card decides at tap time which overlay panel to open.
 */
#include "app/pages/main_page_category.h"

#include <utility>

#include "app/audio/following_events.h"
#include "app/pages/affirmations_page.h"
#include "app/pages/category_block.h"
#include "app/pages/category_icon.h"
#include "app/state/progress_manager.h"
#include "app/state/receiver_events.h"
#include "app/ui/overlay_host.h"
#include "app/ui/paged_scroll_view.h"
#include "app/ui/panel_frame.h"
#include "app/ui/progress_bar.h"
#include "app/ui/theme.h"

namespace app {
namespace {

constexpr int ProgressPhrasesCount = 50;
// The own phrases page of the main page's pager.
constexpr int OwnPhrasesPage = 2;

int TotalProgress(const std::string& categoryId) {
  auto* progress = ProgressManager::Instance;
  return progress ? progress->getTotalProgressPercentage(categoryId, ProgressPhrasesCount) : 0;
}

}  // namespace

void MainPageCategory::OnEnable() {
  // Enabling can happen repeatedly; the flag keeps one pair of subscriptions, or a single event
  // would recompute the bar several times.
  if (subscribed) return;
  subscribed = true;
  Subscribe(FollowingEvents::OnGamePlayClosed, [this](const Category*) { UpdateCategoryProgress(); });
  Subscribe(ReceiverEvents::OnMainPageProgressNeedToUpdate, [this] { UpdateCategoryProgress(); });
}

void MainPageCategory::SetCategory(const Category& category) {
  // The tap captures its own copy of the category, so it does not rely on the caller's reference
  // staying valid.
  Show(false, category.id, category.icon, category.name,
       [category] { CategoryBlock::OnCategoryOpen.Invoke(category); });
}

void MainPageCategory::SetMyPhraseCategory(const MyPhraseCategoryItem& category) {
  Show(true, category.id, category.icon, category.name, [card = gameObject()] { OpenForYou(card); });
}

void MainPageCategory::Show(bool polling, const std::string& id, int iconIndex, const std::string& name,
                            std::function<void()> onTap) {
  isPollingCategory = polling;
  categoryId = id;
  if (icon) icon->SetIcon(iconIndex);
  if (CategoryName) CategoryName->text = name;
  // Must come after the id and the polling flag are stored, because ProgressPercent reads both.
  UpdateCategoryProgress();
  if (!Button) return;
  // A card can be filled again; without clearing, a tap would run the old action as well as the
  // new one.
  Button->RemoveAllListeners();
  Button->AddListener(std::move(onTap));
}

void MainPageCategory::OpenForYou(engine::GameObject* card) {
  auto* panels = OverlayHost::Instance;
  if (!panels) return;
  // Looked up at the tap rather than when the card was filled, so a category stored in between is
  // found.
  const auto* polling = AffirmationsPage::PollingCategory();
  if (!polling) {
    panels->ShowWelcomePanel(true);
    return;
  }
  if (auto* pager = card->GetComponentInParent<PagedScrollView>()) pager->GoToPage(OwnPhrasesPage);
  panels->ShowMyPhrasesCategoryPanel(*polling);
}

int MainPageCategory::ProgressPercent() const {
  // The card's own id wins. A polling card with an empty id falls back to the current polling
  // category, and an ordinary card without an id shows 0.
  if (!categoryId.empty()) return TotalProgress(categoryId);
  if (!isPollingCategory) return 0;
  const auto* polling = AffirmationsPage::PollingCategory();
  return polling ? TotalProgress(polling->id) : 0;
}

void MainPageCategory::UpdateCategoryProgress() {
  if (progressBar) progressBar->SetCurrentPercent(ProgressPercent());
}

engine::ObjectTemplate MainPageCategory::Template() {
  return engine::ObjectTemplate([] {
    auto root = engine::GameObject::Create("MainPageCategory");
    root->rect = engine::RectTransform{{0, 1}, {0.5f, 1}, {0, 1}, {0, -Height}, {0, 0}};
    auto* background = root->AddComponent<engine::Image>();
    background->color = theme::SurfaceRaised;
    background->cornerRadius = theme::CornerRadius;
    auto* card = root->AddComponent<MainPageCategory>();
    card->Button = root->AddComponent<engine::Button>();
    card->icon =
        CategoryIcon::Create(root.get(), {{0, 1}, {0, 1}, {0, 1}, {16, -68}, {68, -16}}, theme::Accent, theme::Surface);
    // The name gets the band between icon and bar: the icon ends 68 below the top and the bar 36
    // above the bottom, so 76 and 46 leave gaps of 8 and 10 in the height of 168.
    card->CategoryName =
        PanelFrame::AddText(root.get(), "CategoryName", "", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {16, 46}, {-12, -76}},
                            theme::BodySize, theme::TextPrimary);
    card->CategoryName->alignment = engine::TextAlignment::Left;
    card->CategoryName->raycastTarget = false;
    card->progressBar = ProgressBar::Create(root.get(), {{0, 0}, {1, 0}, {0.5f, 0}, {16, 14}, {-14, 36}});
    return root;
  });
}

}  // namespace app
