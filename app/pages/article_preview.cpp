/*
 * Shows an article as a card with picture, title and a mark for recent ones, and opens the reading
 * panel on a tap. SetData fills the card and reads the article's date through ParseUpdatedAt,
 * which decides both the mark and whether the card can be opened. HandleClick then creates an
 * ArticleModal in the overlay layer and hands it the article. Digits and Take are the parser's two
 * steps, sharing one position in the text.
 */
#include "app/pages/article_preview.h"

#include <cctype>
#include <ctime>

#include "app/net/action_log_events.h"
#include "app/pages/article_modal.h"
#include "app/ui/overlay_host.h"
#include "app/ui/panel_frame.h"
#include "app/ui/text_fit.h"
#include "app/ui/theme.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"

namespace app {
namespace {

// Reads exactly `count` digits at `at`, moving past them.
std::optional<int> Digits(std::string_view text, std::size_t& at, int count) {
  if (at + static_cast<std::size_t>(count) > text.size()) return std::nullopt;
  int value = 0;
  for (int i = 0; i < count; ++i) {
    const char c = text[at + static_cast<std::size_t>(i)];
    // The cast matters: isdigit is undefined for negative values, which a plain char may hold for
    // bytes outside ASCII.
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  at += static_cast<std::size_t>(count);
  return value;
}

bool Take(std::string_view text, std::size_t& at, char c) {
  // On a mismatch the position stays put, so the same call serves for required separators and for
  // optional parts such as the seconds.
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

}  // namespace

// Takes a date alone or with a time after 'T' or a space; seconds, their fraction and a closing
// 'Z' are optional. Anything else gives nullopt.
std::optional<ArticlePreview::TimePoint> ArticlePreview::ParseUpdatedAt(std::string_view text) {
  using namespace std::chrono;
  std::size_t at = 0;
  const auto y = Digits(text, at, 4);
  if (!y || !Take(text, at, '-')) return std::nullopt;
  const auto m = Digits(text, at, 2);
  if (!m || !Take(text, at, '-')) return std::nullopt;
  const auto d = Digits(text, at, 2);
  if (!d) return std::nullopt;
  const year_month_day date{year{*y}, month{static_cast<unsigned>(*m)}, day{static_cast<unsigned>(*d)}};
  // Rejects days the calendar lacks: 2023-02-29 fails, 2024-02-29 passes.
  if (!date.ok()) return std::nullopt;

  int hour = 0, minute = 0, second = 0;
  if (at < text.size() && (text[at] == 'T' || text[at] == ' ')) {
    ++at;
    const auto h = Digits(text, at, 2);
    if (!h || !Take(text, at, ':')) return std::nullopt;
    const auto mi = Digits(text, at, 2);
    if (!mi) return std::nullopt;
    hour = *h;
    minute = *mi;
    if (Take(text, at, ':')) {
      const auto s = Digits(text, at, 2);
      if (!s) return std::nullopt;
      second = *s;
      if (Take(text, at, '.')) {
        // The fraction is checked but not kept: 10:20:30.75 counts as 10:20:30, while a point with
        // no digit after it makes the text unreadable.
        const std::size_t from = at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
        if (at == from) return std::nullopt;
      }
    }
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  }

  const auto sinceMidnight = hours{hour} + minutes{minute} + seconds{second};
  if (Take(text, at, 'Z')) {
    // Nothing may follow the 'Z'. The check further down does the same for local times, so an
    // offset such as +02:00 is rejected, not ignored.
    if (at != text.size()) return std::nullopt;
    // With a 'Z' the time is UTC, so days since the epoch plus the time of day is the whole
    // result, with no time zone involved.
    return TimePoint{sys_days{date}.time_since_epoch() + sinceMidnight};
  }
  if (at != text.size()) return std::nullopt;
  // Local time, as the device's clock shows it.
  std::tm local{};
  // std::tm counts years from 1900 and months from 0: March 2024 becomes 124 and 2.
  local.tm_year = *y - 1900;
  local.tm_mon = *m - 1;
  local.tm_mday = *d;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // Lets mktime find out whether daylight saving applied on that date; a fixed 0 could put summer
  // times an hour off.
  local.tm_isdst = -1;
  const std::time_t when = std::mktime(&local);
  if (when == static_cast<std::time_t>(-1)) return std::nullopt;
  return system_clock::from_time_t(when);
}

bool ArticlePreview::IsNew(TimePoint updatedAt, TimePoint now) {
  // Exactly NewForDays times 24 hours is no longer new. A date still ahead gives a negative age
  // and so counts as new.
  return now - updatedAt < std::chrono::hours(24 * NewForDays);
}

void ArticlePreview::SetData(const Article& article) {
  currentArticle = article;
  // Everything from an earlier article is undone before the date is read, so the early return
  // below leaves a card with title and picture but without mark, listener or the opens flag.
  opens = false;
  if (Title) Title->text = article.title;
  if (iconImage) iconImage->SetImage(article.icon);
  if (newLabel) newLabel->SetActive(false);
  // Without this, filling the same card twice would open two panels on one tap.
  if (button) button->RemoveAllListeners();
  const auto updatedAt = ParseUpdatedAt(article.updated_at);
  if (!updatedAt) {
    engine::Log::Error("The article " + std::to_string(article.id) + " has an unreadable date: " + article.updated_at);
    return;
  }
  if (newLabel) newLabel->SetActive(IsNew(*updatedAt, engine::WallClock::Now()));
  if (button) button->AddListener([this] { HandleClick(); });
  opens = true;
}

void ArticlePreview::HandleClick() {
  if (!currentArticle || !articleModalTemplate) return;
  auto* host = OverlayHost::Instance;
  if (!host) return;
  auto* modal = articleModalTemplate.Instantiate<ArticleModal>(host->OverlayLayer());
  if (!modal) return;
  // Filled before Show, so the panel does not appear empty; OnArticleOpen is called last, with the
  // panel already shown.
  modal->SetArticle(*currentArticle);
  if (auto* log = ActionLogEvents::instance) {
    log->SendAction(ActionType::Open_article, std::to_string(currentArticle->id));
  }
  modal->Show();
  if (OnArticleOpen) OnArticleOpen(*modal);
}

engine::ObjectTemplate ArticlePreview::Template(engine::ObjectTemplate modal) {
  // The template is captured by value, since the builder runs after this call has returned.
  return engine::ObjectTemplate([modal] {
    auto root = engine::GameObject::Create("ArticlePreview");
    root->rect = engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, -112}, {0, 0}};
    auto* card = root->AddComponent<engine::Image>();
    card->color = theme::Surface;
    card->cornerRadius = theme::CornerRadius;
    auto* preview = root->AddComponent<ArticlePreview>();
    preview->button = root->AddComponent<engine::Button>();
    preview->articleModalTemplate = modal;

    // The picture is 168 - 12 = 156 by 88 units, close to 16:9, and the title begins at 182, 14
    // units after it.
    auto* picture = PanelFrame::AddImage(
        root.get(), "iconImage", {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {12, -44}, {168, 44}}, theme::SurfaceRaised, 12);
    picture->raycastTarget = false;
    picture->preserveAspect = true;
    preview->iconImage = picture->gameObject()->AddComponent<ArticleImage>();
    preview->iconImage->iconImage = picture;
    preview->iconImage->icons = ArticleImage::ContentIcons();

    preview->Title = PanelFrame::AddText(root.get(), "Title", "", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {182, 10}, {-14, -10}},
                                         theme::BodySize - 2, theme::TextPrimary);
    preview->Title->alignment = engine::TextAlignment::Left;
    preview->Title->raycastTarget = false;
    // Titles of the list read alike: wrapped at one size, made smaller only when lines run out.
    preview->Title->gameObject()->AddComponent<TextFit>()->oneLineShrink = 0;

    auto* label =
        PanelFrame::AddImage(root.get(), "newLabel", {{0, 1}, {0, 1}, {0, 1}, {18, -30}, {66, -10}}, theme::Accent, 10);
    label->raycastTarget = false;
    PanelFrame::AddText(label->gameObject(), "Text", theme::NewMarkText, engine::RectTransform::Stretch(), 12,
                        theme::TextOnAccent)
        ->raycastTarget = false;
    preview->newLabel = label->gameObject();
    preview->newLabel->SetActive(false);
    return root;
  });
}

}  // namespace app
