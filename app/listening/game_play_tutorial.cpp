/*
 * Builds and runs a dialog of help pages that opens a single time. Template makes the pages,
 * stacked in one area with a fader each, and stores them in reading order; ShowTutorialPage then
 * opens the first one or destroys the object, depending on a stored preference. After that the
 * buttons drive it: Next fades one page out and the following one in, and the last page's button
 * closes the panel. currentPage, counted from 0, ties the page list to the counter text.
 */
#include "app/listening/game_play_tutorial.h"

#include <string>

#include "app/prefs/prefs_service.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/ui/canvas_group.h"

namespace app {
namespace {

constexpr int PageCount = 6;
constexpr float ButtonWidth = 160;

}  // namespace

void GamePlayTutorial::ShowTutorialPage() {
  // The test is whether a value is stored, not which one, so the 1 written below serves as a mark.
  if (!PrefsService::TutorialShowState.IsAvailable()) {
    currentPage = 0;
    Show();
    // All pages fill the same area, so each is hidden before the first one shows; otherwise their
    // texts would overlap.
    for (auto* page : pages) page->HideForce();
    if (!pages.empty()) pages.front()->ShowForce();
    SetPaginationText();
  } else {
    engine::GameObject::Destroy(gameObject());
  }
  PrefsService::TutorialShowState.Set(1);
}

void GamePlayTutorial::NextPage() {
  const auto count = static_cast<int>(pages.size());
  if (currentPage >= 0 && currentPage < count) pages[currentPage]->FadeOut();
  ++currentPage;
  // A call on the last page, index 5 of 6, fades it out and moves currentPage to 6; returning here
  // keeps that index away from the list.
  if (currentPage < 0 || currentPage >= count) return;
  pages[currentPage]->FadeIn();
  SetPaginationText();
  // The counter still reads 5/6 on the fifth page and disappears on the sixth.
  if (currentPage == count - 1 && pagination) pagination->gameObject()->SetActive(false);
}

void GamePlayTutorial::SetPaginationText() {
  if (!pagination) return;
  pagination->text = std::to_string(currentPage + 1) + "/" + std::to_string(pages.size());
}

engine::ObjectTemplate GamePlayTutorial::Template() {
  return engine::ObjectTemplate([] {
    auto root = PanelFrame::Build<GamePlayTutorial>("GamePlayTutorial", PanelFrame::Kind::Dialog,
                                                    PanelFrame::Tr("how_to_use", "How to use"));
    auto* panel = root->GetComponent<GamePlayTutorial>();
    root->FindChild("Card")->rect->SetSize({400, 360});
    auto* content = PanelFrame::Content(*root);
    // A new page needs both a higher PageCount and a text here: an entry left out would be a null
    // pointer.
    const char* fallbacks[PageCount] = {
        "Each glowing point is a phrase. The light moves from point to point, and the voice speaks each one.",
        "Tap any point to hear its phrase right away.",
        "Tap the heart to add a phrase to your favourites.",
        "Exclude a phrase you don't like, and it will be skipped from now on.",
        "Turn on autoplay, and the phrases keep playing even when your screen is locked.",
        "Set a timer so that listening stops by itself, for example when you fall asleep.",
    };
    const engine::RectTransform buttonRect{
        {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {-ButtonWidth / 2, 0}, {ButtonWidth / 2, theme::ButtonHeight}};
    for (int i = 0; i < PageCount; ++i) {
      auto* page = content->AddChild("Page" + std::to_string(i));
      page->rect = engine::RectTransform::Stretch();
      page->AddComponent<engine::CanvasGroup>();
      auto* fader = page->AddComponent<Fader>();
      // The back key closes the whole tutorial, not one page of it.
      fader->handleEscapeClick = false;
      // The order of these calls is the order in which NextPage walks through the pages.
      panel->pages.push_back(fader);
      const std::string key = "tutorial_text_p" + std::to_string(i + 1);
      PanelFrame::AddText(page, "Text", PanelFrame::Tr(key, fallbacks[i]),
                          {{0, 0}, {1, 1}, {0.5f, 0.5f}, {8, theme::ButtonHeight + 40}, {-8, -8}}, theme::BodySize + 2,
                          theme::TextPrimary);
      if (i + 1 < PageCount) {
        PanelFrame::AddButton(page, "NextButton", PanelFrame::Tr("next", "Next"), buttonRect)->AddListener([panel] {
          panel->NextPage();
        });
      } else {
        PanelFrame::AddButton(page, "CloseButton", PanelFrame::Tr("close_tutorial", "Got it"), buttonRect)
            ->AddListener([panel] { panel->HidePanel(); });
      }
    }
    // A sibling of the pages, so it does not fade with them. It ends 32 above the button, and the
    // page text starts at 40.
    panel->pagination =
        PanelFrame::AddText(content, "Pagination", "",
                            {{0, 0}, {1, 0}, {0.5f, 0}, {0, theme::ButtonHeight + 8}, {0, theme::ButtonHeight + 32}},
                            theme::CaptionSize, theme::TextSecondary);
    return root;
  });
}

}  // namespace app
