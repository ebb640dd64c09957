/*
 * Builds the side menu in code and connects its rows to the overlay panels. Build creates the menu
 * button, a drawer with its own fader, and one row per entry of a table, storing each row's button
 * in the controller. Start later adds the listener that opens the matching panel. A row press
 * therefore runs two listeners in order: the first fades the drawer out, the second asks
 * OverlayHost for the panel.
 */
#include "app/ui/main_menu_controller.h"

#include <string>

#include "app/ui/fader.h"
#include "app/ui/overlay_host.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/core/log.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace app {
namespace {

constexpr float MenuButtonSize = 44;
constexpr float DrawerWidth = 300;
// The drawer's card runs past the right edge, so only its left corners are round.
constexpr float Overhang = 24;
constexpr float RowHeight = 56;
constexpr float RowGap = 10;
constexpr float FirstRowTop = 116;
// Opaque, so that the icons' cut-outs in it read as holes.
const engine::Color CardColor = engine::Color::Rgb(22, 26, 56);
// Info paints the inside of its ring in this colour, so the rows must use the same one for the
// ring to look hollow.
const engine::Color RowColor = engine::Color::Rgb(38, 43, 86);

// Calls the given member function on the current host, or does nothing when there is no host.
void ShowPanel(void (OverlayHost::*show)()) {
  if (auto* panels = OverlayHost::Instance) (panels->*show)();
}

void BindPanel(engine::Button* button, void (OverlayHost::*show)()) {
  // Only the member pointer is captured. The host is looked up at each press, so it may appear or
  // change after binding.
  if (button) button->AddListener([show] { ShowPanel(show); });
}

// Three bars, the usual sign of a menu.
void MenuBars(engine::GameObject* parent) {
  for (float y : {6.0f, 0.0f, -6.0f})
    PanelFrame::AddShape(parent, "Bar", {18, 2.5f}, {0, y}, theme::TextPrimary, 1.25f);
}

// Three sliders with their knobs at different places.
void Sliders(engine::GameObject* box) {
  const engine::Vec2 knobs[] = {{-4, 6}, {4, 0}, {-1, -6}};
  // Each knob shares its track's y. Its x stays within 6.5 of the centre, so a knob of radius 3.5
  // never passes the end of a track 20 wide.
  for (const auto& knob : knobs) {
    PanelFrame::AddShape(box, "Track", {20, 2.4f}, {0, knob.y}, theme::TextSecondary, 1.2f);
    PanelFrame::AddShape(box, "Knob", {7, 7}, knob, theme::Accent, 3.5f);
  }
}

// An "i" in a ring.
void Info(engine::GameObject* box) {
  // The disc of 18 over the one of 22 leaves an outline 2 wide.
  PanelFrame::AddShape(box, "Ring", {22, 22}, {}, theme::Accent, 11);
  PanelFrame::AddShape(box, "Inside", {18, 18}, {}, RowColor, 9);
  PanelFrame::AddShape(box, "Dot", {3, 3}, {0, 5}, theme::Accent, 1.5f);
  PanelFrame::AddShape(box, "Stem", {3, 8}, {0, -2}, theme::Accent, 1.5f);
}

// A twinkle of eight rays, the long ones upright.
void Twinkle(engine::GameObject* box) {
  PanelFrame::AddShape(box, "Ray", {3.5f, 22}, {}, theme::Accent, 1.75f);
  // The last argument is the rotation in degrees. Four bars crossing at the centre make the eight
  // rays.
  PanelFrame::AddShape(box, "Ray", {3.5f, 22}, {}, theme::Accent, 1.75f, 90);
  PanelFrame::AddShape(box, "Ray", {2.5f, 13}, {}, theme::Accent, 1.25f, 45);
  PanelFrame::AddShape(box, "Ray", {2.5f, 13}, {}, theme::Accent, 1.25f, -45);
}

// A heart: a diamond with a disc on each upper side.
void Heart(engine::GameObject* box) {
  constexpr float Side = 12;
  // 12 / 2 / 1.414 is about 4.24, the offset in x and y from the diamond's centre to the middle of
  // an upper side. The lobes sit there, lowered by the same 1 as the diamond, and their diameter
  // equals the side, so the outlines meet at the corners.
  constexpr float Half = 4.24f;  // half the side over the square root of two
  PanelFrame::AddShape(box, "Point", {Side, Side}, {0, -1}, theme::Accent, 0, 45);
  PanelFrame::AddShape(box, "Lobe", {Side, Side}, {-Half, Half - 1}, theme::Accent, Side / 2);
  PanelFrame::AddShape(box, "Lobe", {Side, Side}, {Half, Half - 1}, theme::Accent, Side / 2);
}

// One shortcut: its object name, translation key and fallback label, the function that draws its
// icon, and the controller field that receives its button.
struct Row {
  const char* name;
  const char* key;
  const char* fallback;
  void (*icon)(engine::GameObject*);
  engine::Button* MainMenuController::*button;
};

}  // namespace

MainMenuController* MainMenuController::Build(engine::GameObject& area) {
  auto* controller = area.AddComponent<MainMenuController>();

  auto* open = PanelFrame::AddImage(
      &area, "MenuButton",
      engine::RectTransform{{1, 1}, {1, 1}, {1, 1}, {-MenuButtonSize - 14, -MenuButtonSize - 14}, {-14, -14}},
      theme::SurfaceRaised, MenuButtonSize / 2);
  MenuBars(open->gameObject());
  auto* openButton = open->gameObject()->AddComponent<engine::Button>();

  auto* drawer = area.AddChild("Drawer");
  drawer->rect = engine::RectTransform::Stretch();
  drawer->AddComponent<engine::CanvasGroup>();
  auto* fader = drawer->AddComponent<Fader>();
  // Must start inactive: FadeIn returns at once for an active object, so the menu button would
  // otherwise do nothing.
  drawer->SetActive(false);
  openButton->AddListener([fader] { fader->FadeIn(); });
  // With the default argument the fade ends by deactivating the drawer, which lets the next FadeIn
  // run.
  auto close = [fader] { fader->FadeOut(); };

  // Added before the card, so it lies beneath it.
  auto* backdrop = PanelFrame::AddImage(drawer, "Backdrop", engine::RectTransform::Stretch(), theme::Scrim);
  backdrop->gameObject()->AddComponent<engine::Button>()->AddListener(close);

  // The card is 324 wide, from 300 inside the right edge to 24 beyond it. Right-hand insets of its
  // children add Overhang to stay on screen.
  auto* card = PanelFrame::AddImage(
      drawer, "Card", engine::RectTransform{{1, 0}, {1, 1}, {1, 0.5f}, {-DrawerWidth, 12}, {Overhang, -12}}, CardColor,
      theme::CornerRadius + 6);

  auto* moon = card->gameObject()->AddChild("Moon");
  moon->rect = engine::RectTransform{{0, 1}, {0, 1}, {0.5f, 0.5f}, {42, -54}, {42, -54}};
  auto* glow = PanelFrame::AddShape(moon, "Glow", {42, 42}, {}, theme::Glow, 21);
  glow->color.a = 0.14f;
  PanelFrame::AddShape(moon, "Disc", {22, 22}, {}, theme::Accent, 11);
  auto* title = PanelFrame::AddText(card->gameObject(), "Title", "Orvessa",
                                    engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {72, -78}, {-Overhang - 16, -30}},
                                    theme::TitleSize - 4, theme::TextPrimary);
  title->alignment = engine::TextAlignment::Left;
  title->wrap = false;
  title->raycastTarget = false;
  engine::Color line = theme::Glow;
  line.a = 0.18f;
  PanelFrame::AddImage(
      card->gameObject(), "Divider",
      engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {20, -FirstRowTop + 18}, {-Overhang - 20, -FirstRowTop + 19}},
      line)
      ->raycastTarget = false;

  const Row rows[] = {
      {"Settings", "settings", "Settings", Sliders, &MainMenuController::SettingsButton},
      {"AboutApp", "about_app", "About the app", Info, &MainMenuController::AboutAppButton},
      {"Assistant", "ask_me", "Ask me", Twinkle, &MainMenuController::AssistantButton},
      {"RateUs", "rate_us", "Rate us", Heart, &MainMenuController::RateUsButton},
  };
  float top = FirstRowTop;
  for (const Row& row : rows) {
    // Tops step by 56 + 10: the rows start at 116, 182, 248 and 314 below the card's top.
    auto* item = PanelFrame::AddImage(
        card->gameObject(), row.name,
        engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {16, -top - RowHeight}, {-Overhang - 16, -top}}, RowColor,
        RowHeight / 2 - 8);
    top += RowHeight + RowGap;
    auto* box = item->gameObject()->AddChild("Icon");
    // A box of 24 by 24, centred vertically. It ends at 42, and the label starts at 58.
    box->rect = engine::RectTransform{{0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {18, -12}, {42, 12}};
    row.icon(box);
    auto* label = PanelFrame::AddText(item->gameObject(), "Label", PanelFrame::Tr(row.key, row.fallback),
                                      engine::RectTransform{{0, 0}, {1, 1}, {0.5f, 0.5f}, {58, 0}, {-12, 0}},
                                      theme::BodySize - 2, theme::TextPrimary);
    label->alignment = engine::TextAlignment::Left;
    label->wrap = false;
    // The label takes no presses, leaving them to the row.
    label->raycastTarget = false;
    auto* button = item->gameObject()->AddComponent<engine::Button>();
    // Before the shortcut's own listener: the drawer gives way to the panel it opens.
    button->AddListener(close);
    // Written through the member pointer, so Start finds the button under its own field.
    controller->*row.button = button;
  }
  // Shown by the menu when it starts.
  controller->AboutApp = controller->AboutAppButton->gameObject();
  controller->AboutApp->SetActive(false);
  return controller;
}

void MainMenuController::Start() {
  BindPanel(SettingsButton, &OverlayHost::ShowSettingsPanel);
  BindPanel(AboutAppButton, &OverlayHost::ShowAboutAppPanel);
  BindPanel(AssistantButton, &OverlayHost::ShowAiPanel);
  // BindPanel already tolerates a missing button; this branch exists to log that the rating entry
  // is absent.
  if (RateUsButton) {
    BindPanel(RateUsButton, &OverlayHost::ShowRateUsPanel);
  } else {
    engine::Log::Error("The side menu has no rating button");
  }
  if (AboutApp) AboutApp->SetActive(true);
}

}  // namespace app
