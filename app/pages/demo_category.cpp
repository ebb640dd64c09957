/*
 * Fills a card with the category that AffirmationsPage reports as recent and keeps it up to date.
 * Start draws it once and subscribes: a closed listening redraws through Show, while a progress
 * notice moves only the bar. The id last drawn, categoryId, ties these paths together: Show
 * rewrites the icon, name and count when it changes, the bar is computed from it, and the button
 * opens a category only while it still matches. Template builds the object tree and fills in the
 * pointers the other methods use.
 */
#include "app/pages/demo_category.h"

#include "app/audio/following_events.h"
#include "app/pages/affirmations_page.h"
#include "app/pages/category_block.h"
#include "app/pages/category_icon.h"
#include "app/prefs/prefs_service.h"
#include "app/state/progress_manager.h"
#include "app/state/receiver_events.h"
#include "app/ui/panel_frame.h"
#include "app/ui/progress_bar.h"
#include "app/ui/theme.h"
#include "engine/ui/image.h"

namespace app {

void DemoCategory::Start() {
  Show();
  // Refreshed like the other cards of the page, so two cards of one category never disagree; a closed
  // listening may also have made another category the recent one.
  Subscribe(FollowingEvents::OnGamePlayClosed, [this](const Category*) { Show(); });
  Subscribe(ReceiverEvents::OnMainPageProgressNeedToUpdate, [this] { UpdateCategoryProgress(); });
  if (ContinueButton) {
    ContinueButton->AddListener([this] {
      // Looked up at the tap rather than kept from the last drawing. If the recent category has
      // changed since the card was drawn, the ids differ and the tap does nothing, so the button
      // never opens a category other than the one shown.
      if (const Category* recent = AffirmationsPage::RecentCategory(); recent && recent->id == categoryId) {
        CategoryBlock::OnCategoryOpen.Invoke(*recent);
      }
    });
  }
}

void DemoCategory::Show() {
  if (Title) {
    Title->text = PrefsService::GetLastOpenedCategoryId()
                      ? PanelFrame::Tr("you_recently_listened_to", "You recently listened to")
                      : PanelFrame::Tr("lets_start", "Let's start");
  }
  const Category* recent = AffirmationsPage::RecentCategory();
  // The heading is already set by now; without a recent category the rest of the card stays as it
  // was.
  if (!recent) return;
  if (recent->id != categoryId) {
    if (icon) icon->SetIcon(recent->icon);
    if (CategoryName) CategoryName->text = recent->name;
    if (PhrasesCount) {
      // Worded as on the category's info panel, so the two read alike.
      PhrasesCount->text = PanelFrame::FormatField(PanelFrame::Tr("phrases_count", "Phrases count: {0}"),
                                                   std::to_string(recent->phrases.size()));
    }
    // Has to come before UpdateCategoryProgress, which reads it; otherwise the bar would show the
    // previous category's progress.
    categoryId = recent->id;
  }
  UpdateCategoryProgress();
}

void DemoCategory::UpdateCategoryProgress() {
  auto* progress = ProgressManager::Instance;
  // The id is empty until a category has been drawn, and a progress notice can arrive before that.
  if (!progressBar || categoryId.empty()) return;
  progressBar->SetCurrentPercent(progress ? progress->getTotalProgressPercentage(categoryId, 50) : 0);
}

engine::ObjectTemplate DemoCategory::Template() {
  return engine::ObjectTemplate([] {
    auto root = engine::GameObject::Create("DemoCategory");
    root->rect = engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, -200}, {0, 0}};
    auto* background = root->AddComponent<engine::Image>();
    background->color = theme::SurfaceRaised;
    background->cornerRadius = theme::CornerRadius;
    auto* card = root->AddComponent<DemoCategory>();
    card->Title = PanelFrame::AddText(root.get(), "Title", "", {{0, 1}, {1, 1}, {0.5f, 1}, {20, -44}, {-20, -14}},
                                      theme::CaptionSize, theme::TextSecondary);
    card->Title->alignment = engine::TextAlignment::Left;
    card->icon = CategoryIcon::Create(root.get(), {{0, 1}, {0, 1}, {0, 1}, {20, -112}, {72, -60}}, theme::Accent,
                                      theme::Surface);
    card->CategoryName =
        PanelFrame::AddText(root.get(), "CategoryName", "", {{0, 1}, {1, 1}, {0.5f, 1}, {88, -90}, {-20, -60}},
                            theme::BodySize, theme::TextPrimary);
    card->CategoryName->alignment = engine::TextAlignment::Left;
    card->PhrasesCount =
        PanelFrame::AddText(root.get(), "PhrasesCount", "", {{0, 1}, {1, 1}, {0.5f, 1}, {88, -114}, {-20, -92}},
                            theme::CaptionSize, theme::TextSecondary);
    card->PhrasesCount->alignment = engine::TextAlignment::Left;
    // The bar and the button share the bottom strip: the bar ends at 54% of the width, the button
    // starts 8 units past 56%. Their middles lie at 35 and 36 units above the edge, so they look
    // level.
    card->progressBar = ProgressBar::Create(root.get(), {{0, 0}, {0.54f, 0}, {0.5f, 0}, {20, 24}, {0, 46}});
    card->ContinueButton =
        PanelFrame::AddButton(root.get(), "ContinueButton", PanelFrame::Tr("continue_string", "Continue"),
                              {{0.56f, 0}, {1, 0}, {0.5f, 0}, {8, 14}, {-16, 14 + 44}});
    return root;
  });
}

}  // namespace app
