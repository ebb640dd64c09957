/*
 * Fills the title card with a random quote. Each refresh first sets a famous person's quote from
 * the translations and then, if the loaded reminder texts offer a motivating one, overwrites it
 * with that. A refresh runs at start and again whenever the initial translation is done, so
 * content that arrives late still gets its turn. Either source may be missing; its step then
 * leaves the card as it is.
 */
#include "app/startup/title_page_controller.h"

#include <random>
#include <string>
#include <vector>

#include "app/content/data_service.h"
#include "app/content/translations.h"
#include "app/startup/initial_translation.h"
#include "app/ui/theme.h"

namespace app {
namespace {

std::mt19937& Random() {
  // Seeded once, on first use, and shared by later draws.
  static std::mt19937 generator{std::random_device{}()};
  return generator;
}

std::size_t RandomIndex(std::size_t count) {
  // count must be above zero: count - 1 would otherwise wrap to the largest size_t.
  return std::uniform_int_distribution<std::size_t>(0, count - 1)(Random());
}

std::string Trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

std::vector<std::string> SplitEntries(const std::string& s) {
  std::vector<std::string> out;
  std::size_t begin = 0;
  while (true) {
    const auto end = s.find(';', begin);
    // For the last entry end is npos, and substr cuts the huge count that results to the rest of
    // the string. Empty entries stay: "a; b;" gives "a", "b" and "", so texts and names keep their
    // matching positions.
    out.push_back(Trimmed(s.substr(begin, end - begin)));
    if (end == std::string::npos) return out;
    begin = end + 1;
  }
}

}  // namespace

void TitlePageController::Awake() {
  Subscribe(InitialTranslation::OnInitialTranslationDone, [this] { Refresh(); });
}

void TitlePageController::Start() { Refresh(); }

void TitlePageController::Refresh() {
  SetFallback();
  SetQuote();
}

void TitlePageController::SetFallback() {
  if (!QuoteElement) return;
  const auto quotes = Translations::GetFieldValue("famous_person_quote");
  if (!quotes || quotes->empty()) return;
  const auto texts = SplitEntries(*quotes);
  const auto names = SplitEntries(Translations::GetFieldValue("famous_person_name").value_or(""));
  // SplitEntries returns at least one entry, so the index is valid even for a text without
  // semicolons.
  const std::size_t index = RandomIndex(texts.size());
  // The two texts should hold as many entries; a missing name leaves the author
  // blank.
  QuoteElement->SetParams(texts[index], index < names.size() ? names[index] : std::string());
}

void TitlePageController::SetQuote() {
  if (!QuoteElement || !DataService::Instance) return;
  std::vector<const Notification*> motivating;
  for (const auto& n : DataService::Instance->notifications()) {
    if (n.notification_type_id == 1 || n.notification_type_id == 3) motivating.push_back(&n);
  }
  // Returning here leaves the fallback quote standing.
  if (motivating.empty()) return;
  QuoteElement->SetParams(motivating[RandomIndex(motivating.size())]->text, OwnAuthor);
}

engine::ObjectTemplate TitlePageController::Template() {
  return engine::ObjectTemplate([] {
    auto root = engine::GameObject::Create("TitlePage");
    root->rect = engine::RectTransform::Stretch();
    auto* quote = root->AddComponent<Quote>();

    // An opening quotation mark in the accent colour, above the text.
    auto* mark = root->AddChild("Mark");
    mark->rect = engine::RectTransform{{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {-40, -80}, {40, 0}};
    auto* markText = mark->AddComponent<engine::Text>("\u201C");
    markText->fontSize = 72;
    markText->color = theme::Accent;

    auto* text = root->AddChild("QuoteText");
    // Starts 84 below the top, clear of the 80 high mark, and ends 56 above the bottom, clear of
    // the author line that reaches up to 44.
    text->rect = engine::RectTransform{{0, 0}, {1, 1}, {0.5f, 0.5f}, {theme::Margin, 56}, {-theme::Margin, -84}};
    quote->TextPart = text->AddComponent<engine::Text>();
    quote->TextPart->fontSize = theme::BodySize + 2;
    quote->TextPart->color = theme::TextPrimary;

    auto* author = root->AddChild("Author");
    author->rect = engine::RectTransform{{0, 0}, {1, 0}, {0.5f, 0}, {theme::Margin, 12}, {-theme::Margin, 44}};
    quote->AuthorPart = author->AddComponent<engine::Text>();
    quote->AuthorPart->fontSize = theme::CaptionSize;
    quote->AuthorPart->color = theme::Accent;

    root->AddComponent<TitlePageController>()->QuoteElement = quote;
    return root;
  });
}

}  // namespace app
