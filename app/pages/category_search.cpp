/*
 * Builds the search field and decides which names match its text. A change in the field updates
 * the close button and is announced through onSearchValueChanged, which CategoriesManager listens
 * to; the close button takes the same path with an empty query. For matching, both texts are
 * decoded from UTF-8, lowered letter by letter and encoded again, then compared as plain bytes.
 */
#include "app/pages/category_search.h"

#include <optional>

#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace app {
namespace {

// Maps one code point to one, independent of the locale. Letters outside the Latin, Greek and
// Cyrillic ranges below come back unchanged.
char32_t LowerLetter(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  // 0xD7 is the multiplication sign, which sits among the capitals.
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
  // The points left out have no partner beside them and stay as they are; the small form of 0x178,
  // for example, is 0xFF.
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x138 && c != 0x149 && c != 0x178 && c != 0x17F) {
    // Latin Extended-A pairs a capital with the next code point, the odd ones
    // between 0x139 and 0x148 and from 0x179 on the other way round.
    const bool oddCapitals = (c >= 0x139 && c <= 0x148) || c >= 0x179;
    // 0x100 is an even capital and gives 0x101; 0x141 lies in the odd stretch and gives 0x142.
    const bool capital = oddCapitals ? (c % 2 == 1) : (c % 2 == 0);
    return capital ? c + 1 : c;
  }
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  // These sixteen Cyrillic capitals lie before the main alphabet and their small forms after it,
  // so the step is 80: 0x401 gives 0x451.
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

// The code point of the sequence at i, moving i past it; none, and i unmoved, for a broken sequence.
std::optional<char32_t> Decode(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    ++i;
    return b;
  }
  // The lead byte tells how many bytes follow; -1 marks a byte that cannot start a sequence.
  const int extra = b >= 0xF8 ? -1 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  // The last byte of the sequence must still lie within the text, or the loop below would read
  // past its end.
  if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) return std::nullopt;
  // Keeps the lead's payload: five bits with one byte to follow, four with two, three with three.
  // C3 89 gives 3, then 3 * 64 + 9 = 0xC9.
  char32_t c = b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const auto next = static_cast<unsigned char>(s[i + k]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (next & 0x3F);
  }
  // Moved only after all bytes have passed, so a failure leaves i on the lead byte for ToLowerText
  // to copy.
  i += 1 + extra;
  return c;
}

void Encode(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // 0xE9 becomes C3 A9: the upper bits go into the lead byte, the lower six into the next.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string CategorySearch::ToLowerText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Each pass moves i on, either in Decode or by the single byte copied, so broken text cannot
  // stall the loop.
  for (std::size_t i = 0; i < text.size();) {
    if (const auto c = Decode(text, i)) {
      Encode(LowerLetter(*c), out);
    } else {
      // A stray byte is kept as it was.
      out += text[i++];
    }
  }
  return out;
}

bool CategorySearch::Matches(std::string_view name, std::string_view query) {
  if (query.empty()) return true;
  // Finds the query anywhere in the name, whatever the case: "ÉT" matches "Été". Accents still
  // count, so "ete" does not.
  return ToLowerText(name).find(ToLowerText(query)) != std::string::npos;
}

void CategorySearch::Start() {
  if (searchField) {
    Subscribe(searchField->onValueChanged, [this](const std::string& query) {
      ShowCloseButtonFor(query);
      Announce(query);
    });
  }
  if (closeButton) closeButton->AddListener([this] { Clear(); });
  // Fits the button to any text the field already holds, without announcing it.
  ShowCloseButtonFor(searchField ? searchField->text() : "");
}

void CategorySearch::Clear() {
  // The field raises no change here, so the button and the listeners are told by the two calls
  // below, once each.
  if (searchField) searchField->SetTextWithoutNotify("");
  ShowCloseButtonFor("");
  Announce("");
}

// An empty field has nothing to clear.
void CategorySearch::ShowCloseButtonFor(const std::string& query) {
  if (closeButton) closeButton->gameObject()->SetActive(!query.empty());
}

void CategorySearch::Announce(const std::string& query) { onSearchValueChanged.Invoke(query); }

CategorySearch* CategorySearch::Create(engine::GameObject* parent, engine::RectTransform rect) {
  constexpr float Height = 48;
  auto* field = PanelFrame::AddImage(parent, "CategorySearch", rect, theme::Surface, Height / 2);
  auto* object = field->gameObject();
  auto* search = object->AddComponent<CategorySearch>();

  // A magnifier: a ring with a short handle.
  auto* lens = PanelFrame::AddShape(object, "Magnifier", {18, 18}, {}, theme::TextSecondary, 9);
  *lens->gameObject()->rect = engine::RectTransform{{0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {16, -7}, {34, 11}};
  // A hole of 12 in a disc of 18 leaves a ring 3 wide, as thick as the handle.
  PanelFrame::AddShape(lens->gameObject(), "Hole", {12, 12}, {}, theme::Surface, 6);
  PanelFrame::AddShape(lens->gameObject(), "Handle", {3, 9}, {8, -8}, theme::TextSecondary, 1.5f, 45);

  auto* input = object->AddChild("SearchField");
  // Leaves 46 on the left for the magnifier, which ends at 34, and 52 on the right for the close
  // button, which takes up to 44.
  input->rect = engine::RectTransform{{0, 0}, {1, 1}, {0.5f, 0.5f}, {46, 4}, {-52, -4}};
  auto* text =
      PanelFrame::AddText(input, "Text", "", engine::RectTransform::Stretch(), theme::BodySize, theme::TextPrimary);
  text->alignment = engine::TextAlignment::Left;
  text->wrap = false;
  text->raycastTarget = false;
  auto* hint = PanelFrame::AddText(input, "Placeholder", PanelFrame::Tr("search", "Search"),
                                   engine::RectTransform::Stretch(), theme::BodySize, theme::TextSecondary);
  hint->alignment = engine::TextAlignment::Left;
  hint->wrap = false;
  hint->raycastTarget = false;
  // An invisible image gives the input an area to tap, since neither of its texts is a raycast
  // target.
  auto* image = input->AddComponent<engine::Image>();
  image->color = engine::Color{0, 0, 0, 0};
  search->searchField = input->AddComponent<engine::InputField>();
  search->searchField->textComponent = text;
  search->searchField->placeholder = hint->gameObject();

  auto* close = PanelFrame::AddImage(object, "CloseButton", {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-44, -18}, {-8, 18}},
                                     theme::SurfaceRaised, 18);
  search->closeButton = close->gameObject()->AddComponent<engine::Button>();
  // Agrees with the empty field; Start and later changes set it from the text.
  close->gameObject()->SetActive(false);
  PanelFrame::AddText(close->gameObject(), "Text", "\u00d7", engine::RectTransform::Stretch(), theme::BodySize,
                      theme::TextSecondary)
      ->raycastTarget = false;
  return search;
}

}  // namespace app
