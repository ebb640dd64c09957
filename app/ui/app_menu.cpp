/*
 * Builds the bottom menu bar and connects its buttons to the pages. Build draws one cell per table
 * entry, stores each cell's button in the matching AppMenu field and gives the cell a highlight
 * component. Start opens the main page and binds those fields, so Build has to fill them first.
 * Icons are drawn from plain shapes: the base shape takes the highlight colour, and the details
 * keep the bar's colour.
 */
#include "app/ui/app_menu.h"

#include <cmath>
#include <functional>
#include <string>

#include "app/ui/app_menu_active_manager.h"
#include "app/ui/overlay_host.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/core/log.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace app {
namespace {

// Opaque, so that the icons' cut-outs in it read as holes.
const engine::Color BarColor = engine::Color::Rgb(25, 29, 62);
constexpr float IconBox = 28;
constexpr float LabelSize = 12;

// Takes the page to open as a member function pointer, so each button differs only in that
// argument. Without an overlay host the press does nothing.
void Open(void (OverlayHost::*show)()) {
  if (auto* panels = OverlayHost::Instance) (panels->*show)();
}

void Bind(engine::Button* button, std::function<void()> action) {
  if (button) button->AddListener(std::move(action));
}

// Each icon is one shape, the one the highlight colours, with holes cut in
// the bar's colour for its details.

// A four-pointed sparkle: a diamond with a disc cut from each side.
engine::Image* Sparkle(engine::GameObject* box) {
  constexpr float R = 13;  // centre to tip
  // A square turned by 45 degrees has its tips at half its diagonal, so a side of 13 * 1.414,
  // about 18.4, puts them 13 from the centre.
  const float side = R * std::sqrt(2.0f);
  auto* star = PanelFrame::AddShape(box, "Sparkle", {side, side}, {}, AppMenuActiveManager::PlainColor, 0, 45);
  // In the diamond's own frame its sides face the axes.
  const float reach = 0.8f * R * std::sqrt(2.0f);
  // Each disc has a radius of about 10.1 and its centre 14.7 out, so it reaches in to 4.6 from the
  // middle, while the sides lie at 9.2. The corners are about 10.7 from the nearest disc centres,
  // so the tips survive.
  const float cut = 2 * 0.78f * R;
  for (engine::Vec2 towards : {engine::Vec2{1, 0}, engine::Vec2{-1, 0}, engine::Vec2{0, 1}, engine::Vec2{0, -1}}) {
    PanelFrame::AddShape(star->gameObject(), "Cut", {cut, cut}, towards * reach, BarColor, cut / 2);
  }
  return star;
}

// A speech bubble with three dots, as someone typing.
engine::Image* Bubble(engine::GameObject* box) {
  // The corner radius is half the height, which makes the ends fully round.
  auto* bubble = PanelFrame::AddShape(box, "Bubble", {26, 19}, {0, 1}, AppMenuActiveManager::PlainColor, 9.5f);
  for (float x : {-6.5f, 0.0f, 6.5f}) PanelFrame::AddShape(bubble->gameObject(), "Dot", {4, 4}, {x, 0}, BarColor, 2);
  return bubble;
}

// Equaliser bars of different heights.
engine::Image* Equaliser(engine::GameObject* box) {
  constexpr float Width = 24, Height = 22, Bar = 4;
  // Four bars of 4 leave 8 of the width of 24, so each of the three gaps is about 2.67.
  constexpr float Gap = (Width - 4 * Bar) / 3;
  // One solid block is drawn and the spaces are covered over, so that a single image carries the
  // highlight colour.
  auto* bars = PanelFrame::AddShape(box, "Bars", {Width, Height}, {}, AppMenuActiveManager::PlainColor, 1.5f);
  const float heights[] = {12, 22, 16, 9};
  for (int i = 0; i < 4; ++i) {
    const float x = -Width / 2 + Bar / 2 + static_cast<float>(i) * (Bar + Gap);
    // The strip is centred midway between this bar and the one before: for i = 1, x is -3.33 and
    // the gap's centre -6.67. It is 2 taller than the block so that no edge shows.
    if (i > 0) PanelFrame::AddShape(bars->gameObject(), "Gap", {Gap, Height + 2}, {x - (Bar + Gap) / 2, 0}, BarColor);
    const float above = Height - heights[i];
    if (above > 0) {
      // Covers the block above the bar, with a little excess at the sides and top. For the bar of
      // 12, a cover of 11 centred at 6.5 runs from 1, the bar's top, to 12, just past the block's
      // edge at 11.
      PanelFrame::AddShape(bars->gameObject(), "Top", {Bar + 0.5f, above + 1}, {x, Height / 2 - above / 2 + 0.5f},
                           BarColor);
    }
  }
  return bars;
}

// A page with lines of text.
engine::Image* Document(engine::GameObject* box) {
  auto* page = PanelFrame::AddShape(box, "Page", {20, 24}, {}, AppMenuActiveManager::PlainColor, 3.5f);
  PanelFrame::AddShape(page->gameObject(), "Line", {11, 2.2f}, {0, 5}, BarColor, 1.1f);
  PanelFrame::AddShape(page->gameObject(), "Line", {11, 2.2f}, {0, 0.5f}, BarColor, 1.1f);
  // Shifted by -2 so that the shorter line starts at -5.5, level with the left ends of the other
  // two.
  PanelFrame::AddShape(page->gameObject(), "Line", {7, 2.2f}, {-2, -4}, BarColor, 1.1f);
  return page;
}

// A round avatar with a person cut out of it.
engine::Image* Avatar(engine::GameObject* box) {
  auto* avatar = PanelFrame::AddShape(box, "Avatar", {26, 26}, {}, AppMenuActiveManager::PlainColor, 13);
  PanelFrame::AddShape(avatar->gameObject(), "Head", {9, 9}, {0, 3.5f}, BarColor, 4.5f);
  // Only the top of this disc shapes the shoulders: it peaks at -2, just under the head, which
  // ends at -1. The part that hangs below the avatar merges with the bar, being of the same
  // colour.
  PanelFrame::AddShape(avatar->gameObject(), "Shoulders", {18, 18}, {0, -11}, BarColor, 9);
  return avatar;
}

// One row of the menu's table: the object's name, the page it stands for, the key and fallback
// text for the label, the function that draws the icon and the AppMenu field that receives the
// button.
struct Entry {
  const char* name;
  AppMenuItem item;
  const char* key;
  const char* fallback;
  engine::Image* (*icon)(engine::GameObject*);
  engine::Button* AppMenu::*button;
};

}  // namespace

AppMenu* AppMenu::Build(engine::GameObject& band) {
  // A faint rim of moonlight around the bar.
  engine::Color rim = theme::Glow;
  rim.a = 0.12f;
  PanelFrame::AddImage(&band, "Glow", engine::RectTransform{{0, 0}, {1, 1}, {0.5f, 0.5f}, {8, 6}, {-8, -2}}, rim, 26)
      ->raycastTarget = false;
  auto* bar = PanelFrame::AddImage(
      &band, "Bar", engine::RectTransform{{0, 0}, {1, 1}, {0.5f, 0.5f}, {10, 8}, {-10, -4}}, BarColor, 24);

  auto* menu = band.AddComponent<AppMenu>();
  const Entry entries[] = {
      {"Affirmations", AppMenuItem::Affirmations, "affirmations", "Affirmations", Sparkle, &AppMenu::Affirmations},
      {"Mentor", AppMenuItem::Mentor, "mentor", "Mentor", Bubble, &AppMenu::Mentor},
      {"Music", AppMenuItem::Music, "music", "Music", Equaliser, &AppMenu::Music},
      {"Articles", AppMenuItem::Articles, "articles", "Articles", Document, &AppMenu::Articles},
      {"Profile", AppMenuItem::Profile, "profile", "Profile", Avatar, &AppMenu::Profile},
  };
  constexpr int Count = sizeof(entries) / sizeof(entries[0]);
  for (int i = 0; i < Count; ++i) {
    const Entry& entry = entries[i];
    // Cells are placed by fractions of the bar's width, so they follow any width; of five, the
    // third spans 0.4 to 0.6.
    const float from = static_cast<float>(i) / Count;
    const float to = static_cast<float>(i + 1) / Count;
    // Transparent, so the whole cell takes the press.
    auto* cell = PanelFrame::AddImage(bar->gameObject(), entry.name,
                                      engine::RectTransform{{from, 0}, {to, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}},
                                      engine::Color{0, 0, 0, 0});
    // Writes through the member pointer into the field that Start later binds.
    menu->*entry.button = cell->gameObject()->AddComponent<engine::Button>();

    auto* box = cell->gameObject()->AddChild("Icon");
    // Raised by 9 from the cell's middle to make room for the label along the bottom.
    box->rect = engine::RectTransform::Centered({IconBox, IconBox}, {0, 9});
    auto* highlight = cell->gameObject()->AddComponent<AppMenuActiveManager>();
    highlight->activePanelName = entry.item;
    // This is the icon's base shape alone, so a change of highlight leaves the cut-outs in the
    // bar's colour.
    highlight->icon = entry.icon(box);

    auto* label = PanelFrame::AddText(cell->gameObject(), "Label", PanelFrame::Tr(entry.key, entry.fallback),
                                      engine::RectTransform{{0, 0}, {1, 0}, {0.5f, 0}, {2, 7}, {-2, 25}}, LabelSize,
                                      theme::TextSecondary);
    label->wrap = false;
    // The label must not take the press from the cell beneath it.
    label->raycastTarget = false;
  }
  return menu;
}

void AppMenu::Start() {
  if (auto* panels = OverlayHost::Instance) {
    panels->ShowAffirmationsPage();
  } else {
    engine::Log::Error("The bottom menu finds no panel manager to open the main page");
  }
  // This button also announces its page itself, so the highlight returns here even when the page
  // has already started and does not announce itself again.
  Bind(Affirmations, [] {
    Open(&OverlayHost::ShowAffirmationsPage);
    onPageChange.Invoke(AppMenuItem::Affirmations);
  });
  // No announcement is made here: the mentor page, for one, sends it from its own Start.
  Bind(Mentor, [] { Open(&OverlayHost::ShowVirtualMentorPage); });
  Bind(Music, [] { Open(&OverlayHost::ShowMusicPage); });
  Bind(Articles, [] { Open(&OverlayHost::ShowArticlesPage); });
  Bind(Profile, [] { Open(&OverlayHost::ShowProfilePage); });
}

}  // namespace app
