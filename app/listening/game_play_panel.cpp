#include "app/listening/game_play_panel.h"

#include "app/audio/game_play_panel_timer.h"
#include "app/listening/flower_tree_button.h"
#include "app/ui/overlay_host.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"

namespace app {
namespace {

constexpr float RoundSize = 52;
constexpr float PlaySize = 76;
constexpr float TopButtonSize = 46;
constexpr float IconSize = 24;
// Its petals reach past the autoplay disc; breathing, they stay clear of the neighbours' centres.
constexpr float FlowerSize = 124;
// The menus are hidden during a listening; the row keeps clear of the phone's home gesture.
constexpr float RowBottom = 44;

void SetActive(engine::GameObject* object, bool active) {
  if (object) object->SetActive(active);
}

void Open(void (OverlayHost::*show)()) {
  if (auto* panels = OverlayHost::Instance) (panels->*show)();
}

// A round button of the panel; its icons are added by the caller.
engine::Button* AddRound(engine::GameObject* parent, const std::string& name, engine::RectTransform rect, float size,
                         engine::Color color) {
  auto* image = PanelFrame::AddImage(parent, name, rect, color, size / 2);
  return image->gameObject()->AddComponent<engine::Button>();
}

engine::GameObject* AddIcon(engine::Button* button, const std::string& name, const std::string& glyph,
                            engine::Color color, float size = IconSize) {
  auto* icon = PanelFrame::AddText(button->gameObject(), name, glyph, engine::RectTransform::Stretch(), size, color);
  icon->raycastTarget = false;
  icon->wrap = false;
  return icon->gameObject();
}

// A cell of the bottom row, centred at a fraction of the row's width.
engine::RectTransform RowCell(float x, float size) {
  return {{x, 0}, {x, 0}, {0.5f, 0}, {-size / 2, RowBottom}, {size / 2, RowBottom + size}};
}

// Top right, counted from the right edge.
engine::RectTransform TopRight(float right, float width) {
  return {{1, 1}, {1, 1}, {1, 1}, {-right - width, -16 - TopButtonSize}, {-right, -16}};
}

}  // namespace

void GamePlayPanel::Awake() {
  FaderPanel::Awake();
  // The sleep timer speaks to whichever controls are on screen.
  Subscribe(GamePlayPanelTimer::OnSetTimerCount, [this](const std::string& time) { SetTimerCount(time); });
  Subscribe(GamePlayPanelTimer::OnHideTimerCount, [this] { HideTimerCount(); });
  Subscribe(GamePlayPanelTimer::OnPlayButtonNotPlaying, [this] { SetPlayButtonPlayedState(false); });
}

void GamePlayPanel::Start() {
  SetPlayButtonPlayedState(false);
  playStopButton->AddListener([this] { HandlePlayStopClick(); });
  favoritesButton->AddListener([this] { OnFavoriteButtonClick.Invoke(); });
  blackListButton->AddListener([this] { OnBlackListButtonClick.Invoke(); });
  timerButton->AddListener([] { Open(&OverlayHost::ShowTimerPanel); });
  RemindPhraseButton->AddListener([this] {
    if (auto* panels = OverlayHost::Instance) panels->ShowRemindPhrasePanel(currentPhrase);
  });
  SharePhraseButton->AddListener([this] { HandleShareClick(); });
  settingsButton->AddListener([] { Open(&OverlayHost::ShowSettingsPanel); });
  rateUsButton->AddListener([] { Open(&OverlayHost::ShowRateUsPanel); });
}

// Left right after landing, the controls are hidden before their fade-in got
// under way; a fade-out from nothing keeps the object, so it is removed here
// and the next listening gets fresh controls.
void GamePlayPanel::LateUpdate() {
  if (!closing || !fader() || fader()->RunningRoutines() > 0) return;
  engine::GameObject::Destroy(gameObject());
}

void GamePlayPanel::HandlePlayStopClick() {
  (isPlayButtonPlayed ? OnStopButtonClick : OnPlayButtonClick).Invoke();
  SetPlayButtonPlayedState(!isPlayButtonPlayed);
}

void GamePlayPanel::HandleShareClick() { OnShareButtonClick.Invoke(IntentData{"", currentPhrase}); }

void GamePlayPanel::SetPlayButtonPlayedState(bool state) {
  isPlayButtonPlayed = state;
  SetActive(playStopButtonStopState, state);
  SetActive(playStopButtonPlayState, !state);
}

void GamePlayPanel::SetPlayButtonActive(bool state) { SetActive(playStopButton->gameObject(), state); }

void GamePlayPanel::SetFavoriteActiveState(bool state) {
  SetActive(favoriteIconActive, state);
  SetActive(favoriteIcon, !state);
}

void GamePlayPanel::SetBlackListActiveState(bool state) {
  SetActive(blackListIconActive, state);
  SetActive(blackListIcon, !state);
}

void GamePlayPanel::SetIsBlackListVisible(bool isVisible) { SetActive(blackListButton->gameObject(), isVisible); }

void GamePlayPanel::SetMyPhrasesPanel(bool state) {
  SetActive(blackListButton->gameObject(), !state);
  SetActive(favoritesButton->gameObject(), !state);
}

void GamePlayPanel::SetTimerCount(const std::string& time) {
  timerCountText->text = time;
  SetActive(timerCountText->gameObject(), true);
  SetActive(timerLabel, false);
}

void GamePlayPanel::HideTimerCount() {
  SetActive(timerCountText->gameObject(), false);
  SetActive(timerLabel, true);
}

namespace {

void ExpectTextsBelow(const engine::GameObject& object) {
  if (auto* text = object.GetComponent<engine::Text>()) engine::Text::Expect(*text);
  for (const auto& child : object.Children()) ExpectTextsBelow(*child);
}

}  // namespace

void GamePlayPanel::ExpectTexts() {
  // A copy built from the template and dropped: templates build trees without running them.
  ExpectTextsBelow(*Template().Build());
}

engine::ObjectTemplate GamePlayPanel::Template() {
  return engine::ObjectTemplate([] {
    auto root = engine::GameObject::Create("GamePlayPanel");
    root->rect = engine::RectTransform::Stretch();
    root->AddComponent<engine::CanvasGroup>();
    // On the listening screen the back key leaves the listening rather than closing its controls.
    root->AddComponent<Fader>()->handleEscapeClick = false;
    auto* panel = root->AddComponent<GamePlayPanel>();
    // Nothing but the controls takes a press, so the points of the field stay tappable.
    auto* row = root->AddChild("Controls");
    row->rect = engine::RectTransform::Stretch();

    // The turning flower round the autoplay button, under every button of the row.
    // Centred on the button's centre: the emblem turns and breathes about its pivot.
    constexpr float FlowerY = RowBottom + PlaySize / 2;
    FlowerTreeButton::Create(row, {{0.5f, 0},
                                   {0.5f, 0},
                                   {0.5f, 0.5f},
                                   {-FlowerSize / 2, FlowerY - FlowerSize / 2},
                                   {FlowerSize / 2, FlowerY + FlowerSize / 2}});

    panel->RemindPhraseButton =
        AddRound(row, "RemindPhraseButton", RowCell(0.12f, RoundSize), RoundSize, theme::SurfaceRaised);
    AddIcon(panel->RemindPhraseButton, "Icon", "\u23f2", theme::TextPrimary);

    panel->favoritesButton =
        AddRound(row, "FavoritesButton", RowCell(0.31f, RoundSize), RoundSize, theme::SurfaceRaised);
    panel->favoriteIcon = AddIcon(panel->favoritesButton, "FavoriteIcon", "\u2661", theme::TextPrimary, 28);
    panel->favoriteIconActive = AddIcon(panel->favoritesButton, "FavoriteIconActive", "\u2665", theme::Accent, 28);
    panel->favoriteIconActive->SetActive(false);

    panel->playStopButton = AddRound(row, "PlayStopButton", RowCell(0.5f, PlaySize), PlaySize, theme::Accent);
    panel->playStopButtonPlayState = AddIcon(panel->playStopButton, "PlayState", "\u25b6", theme::TextOnAccent, 34);
    panel->playStopButtonStopState = AddIcon(panel->playStopButton, "StopState", "\u25a0", theme::TextOnAccent, 34);
    panel->playStopButtonStopState->SetActive(false);

    panel->blackListButton =
        AddRound(row, "BlackListButton", RowCell(0.69f, RoundSize), RoundSize, theme::SurfaceRaised);
    panel->blackListIcon = AddIcon(panel->blackListButton, "BlackListIcon", "\u2298", theme::TextSecondary, 28);
    panel->blackListIconActive =
        AddIcon(panel->blackListButton, "BlackListIconActive", "\u2298", theme::DangerSoft, 28);
    panel->blackListIconActive->SetActive(false);

    panel->SharePhraseButton =
        AddRound(row, "SharePhraseButton", RowCell(0.88f, RoundSize), RoundSize, theme::SurfaceRaised);
    AddIcon(panel->SharePhraseButton, "Icon", "\u2934", theme::TextPrimary);

    panel->settingsButton =
        AddRound(row, "SettingsButton", TopRight(16, TopButtonSize), TopButtonSize, theme::SurfaceRaised);
    AddIcon(panel->settingsButton, "Icon", "\u2699", theme::TextPrimary);
    panel->rateUsButton = AddRound(row, "RateUsButton", TopRight(16 + TopButtonSize + 10, TopButtonSize), TopButtonSize,
                                   theme::SurfaceRaised);
    AddIcon(panel->rateUsButton, "Icon", "\u2605", theme::Accent);

    constexpr float TimerWidth = 120;
    panel->timerButton = AddRound(row, "TimerButton", TopRight(16 + 2 * (TopButtonSize + 10), TimerWidth),
                                  TopButtonSize, theme::SurfaceRaised);
    auto* label = PanelFrame::AddText(panel->timerButton->gameObject(), "TimerLabel",
                                      "\u23f1 " + PanelFrame::Tr("timer", "Timer"), engine::RectTransform::Stretch(),
                                      theme::CaptionSize + 1, theme::TextPrimary);
    label->raycastTarget = false;
    label->wrap = false;
    panel->timerLabel = label->gameObject();
    panel->timerCountText = PanelFrame::AddText(panel->timerButton->gameObject(), "TimerCountText", "",
                                                engine::RectTransform::Stretch(), theme::BodySize, theme::Accent);
    panel->timerCountText->raycastTarget = false;
    panel->timerCountText->wrap = false;
    panel->timerCountText->gameObject()->SetActive(false);
    return root;
  });
}

}  // namespace app
