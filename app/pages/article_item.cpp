/*
 * Folds an article's text out below its title and back in. Start notes the folded height and binds
 * the toggle; each tap measures the text, works out the target height and starts a routine that
 * moves the block's bottom edge there. The block's mask hides whatever lies beyond that edge.
 */
#include "app/pages/article_item.h"

#include <algorithm>

#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/core/awaitables.h"
#include "engine/core/clock.h"
#include "engine/render/text_measure.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_mask.h"

namespace app {

void ArticleItem::SetArticle(const std::string& title, const std::string& text) {
  if (Title) Title->text = title;
  if (ArticleText) ArticleText->text = text;
}

void ArticleItem::Start() {
  // Read before the first toggle, so it is the folded height that later calculations start from
  // and return to.
  initialHeight = Height();
  if (ToggleButton) ToggleButton->AddListener([this] { ToggleOpening(); });
}

float ArticleItem::Height() const { return gameObject()->rect ? gameObject()->rect->SizeDelta().y : 0; }

// Grows or shrinks from the top edge, which stays where it is.
void ArticleItem::SetHeight(float height) {
  // Needs a rect; ToggleOpening returns early without one, so the routine is not started then.
  auto& rect = *gameObject()->rect;
  rect.offsetMin.y = rect.offsetMax.y - height;
}

void ArticleItem::ToggleOpening() {
  if (!gameObject()->rect) return;
  float textHeight = 0;
  if (ArticleText) {
    // Measured on each tap from the laid-out width, since the number of wrapped lines depends on
    // it.
    const float width = engine::Layout::CanvasRectOf(*ArticleText->gameObject()).width;
    textHeight = engine::MeasureText(ArticleText->text, ArticleText->fontSize, width).y;
    // The text starts where the open block adds its height, below the title.
    if (auto& rect = ArticleText->gameObject()->rect) {
      rect->offsetMax.y = -(initialHeight - TitleOverlap);
      rect->offsetMin.y = rect->offsetMax.y - textHeight;
    }
  }
  // Folded at 72 with a text 200 high, the open block is 200 + 72 - 40 = 232. The text begins at
  // 72 - 40 = 32 and ends at 232, exactly on the block's lower edge.
  const float target = isOpened ? initialHeight : textHeight + initialHeight - TitleOverlap;
  if (ToggleButton) ToggleButton->gameObject()->transform.rotation.z = isOpened ? 0.0f : 180.0f;
  isOpened = !isOpened;
  // Two routines would pull the height towards different targets. The new one starts from the
  // current height, so a tap halfway turns the movement round without a jump.
  if (animation) StopRoutine(animation);
  animation = StartRoutine(AnimateHeight(target));
}

// Eased: each frame moves the share s = 3t² − 2t³ of the way left, so the last step lands on the target.
engine::Routine ArticleItem::AnimateHeight(float target) {
  double t = 0;
  while (true) {
    co_await engine::NextFrame();
    t = std::clamp(t + engine::Time::deltaTime() / Duration, 0.0, 1.0);
    // At t = 0.5 the share is 0.75 - 0.25 = 0.5 of what is left; at t = 1 it is 1.
    const auto s = static_cast<float>(3 * t * t - 2 * t * t * t);
    const float current = Height();
    SetHeight(current + s * (target - current));
    if (t >= 1) break;
  }
  // Clears the handle so that Animating() turns false and the next tap finds nothing to stop.
  animation = {};
}

engine::ObjectTemplate ArticleItem::Template() {
  return engine::ObjectTemplate([] {
    auto root = engine::GameObject::Create("ArticleItem");
    root->rect = engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, -72}, {0, 0}};
    auto* card = root->AddComponent<engine::Image>();
    card->color = theme::Surface;
    card->cornerRadius = theme::CornerRadius;
    root->AddComponent<engine::RectMask>();
    auto* item = root->AddComponent<ArticleItem>();

    item->Title = PanelFrame::AddText(root.get(), "Title", "", {{0, 1}, {1, 1}, {0.5f, 1}, {18, -72}, {-64, 0}},
                                      theme::BodySize, theme::TextPrimary);
    item->Title->alignment = engine::TextAlignment::Left;
    item->Title->raycastTarget = false;
    auto* toggle = PanelFrame::AddImage(
        root.get(), "ToggleButton", {{1, 1}, {1, 1}, {0.5f, 0.5f}, {-56, -60}, {-12, -16}}, theme::SurfaceRaised, 22);
    PanelFrame::AddText(toggle->gameObject(), "Chevron", "\u2304", engine::RectTransform::Stretch(), theme::BodySize,
                        theme::Accent)
        ->raycastTarget = false;
    item->ToggleButton = toggle->gameObject()->AddComponent<engine::Button>();
    // Below the title; sized to its text when it first folds out, hidden by the block's mask while folded.
    item->ArticleText = PanelFrame::AddText(root.get(), "ArticleText", "",
                                            {{0, 1}, {1, 1}, {0.5f, 1}, {18, -4000}, {-18, -(72 - TitleOverlap / 2)}},
                                            theme::BodySize - 2, theme::TextSecondary);
    item->ArticleText->alignment = engine::TextAlignment::Left;
    item->ArticleText->raycastTarget = false;
    return root;
  });
}

}  // namespace app
