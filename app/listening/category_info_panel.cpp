/*
 * Shows one category before listening starts: a random phrase, its size, progress, voice and pin
 * state, with buttons that act on it. Template builds the object tree and stores the widget
 * pointers, Start attaches the listeners, and InitPanel fills the widgets for a category. They
 * share currentCategory, which the listeners read at the time of the click, so showing another
 * category needs no new binding. Voice choices go to PrefsService and pins to the user settings,
 * while starting and opening the phrase list are passed on through events.
 */
#include "app/listening/category_info_panel.h"

#include <algorithm>
#include <random>

#include "app/listening/following.h"
#include "app/listening/listening_panels.h"
#include "app/listening/voice_block.h"
#include "app/listening/voice_selector.h"
#include "app/pages/categories_manager.h"
#include "app/pages/category_icons.h"
#include "app/prefs/prefs_service.h"
#include "app/state/app_user_settings_manager.h"
#include "app/state/progress_manager.h"
#include "app/ui/overlay_host.h"
#include "app/ui/panel_frame.h"
#include "app/ui/progress_bar.h"
#include "app/ui/theme.h"
#include "engine/core/awaitables.h"
#include "engine/ui/image.h"

namespace app {
namespace {

constexpr int ProgressPhrasesCount = 50;

// One generator for the whole run, seeded at first use, so successive openings continue one
// sequence instead of seeding again.
std::mt19937& Random() {
  static std::mt19937 random{std::random_device{}()};
  return random;
}

// Without a progress manager the panel shows 0 percent rather than failing.
int TotalProgress(const std::string& categoryId) {
  auto* progress = ProgressManager::Instance;
  return progress ? progress->getTotalProgressPercentage(categoryId, ProgressPhrasesCount) : 0;
}

}  // namespace

// May be called again for another category: each widget is overwritten, and the phrase is cleared
// first so that a category without phrases does not keep the previous one's.
void CategoryInfoPanel::InitPanel(const Category& category) {
  // Stored before the rest because ShowVoice and UpdatePinLook work from currentCategory, not from
  // the argument.
  currentCategory = category;
  PanelFrame::SetTitle(categoryName, category.name);
  if (categoryIcons) categoryIcons->SetCurrentIconIndex(category.icon);
  if (phrase) {
    phrase->text.clear();
    if (!category.phrases.empty()) {
      // Both bounds are inclusive: 12 phrases give 0 to 11. The empty test above is required, as
      // size() - 1 would wrap round for an empty list.
      std::uniform_int_distribution<std::size_t> pick(0, category.phrases.size() - 1);
      phrase->text = category.phrases[pick(Random())];
    }
  }
  ShowVoice(PrefsService::GetCategoryVoice(category.id, category.default_voice));
  const int percent = TotalProgress(category.id);
  if (phrasesCountText) {
    phrasesCountText->text =
        FormatField(PanelFrame::Tr("phrases_count", "Phrases count: {0}"), std::to_string(category.phrases.size()));
  }
  if (progressText) {
    progressText->text =
        FormatField(PanelFrame::Tr("current_progress", "The category progress is {0}%"), std::to_string(percent));
  }
  if (progressBar) progressBar->SetCurrentPercent(percent);
  UpdatePinLook();
}

// Changes the card only and saves nothing. The id is looked up among the voices of
// currentCategory, so that has to be set first.
void CategoryInfoPanel::ShowVoice(const std::string& voiceId) {
  if (!selectedVoice) return;
  const auto& voices = currentCategory.voices;
  const auto voice = std::find_if(voices.begin(), voices.end(), [&voiceId](const Voice& v) { return v.id == voiceId; });
  // A voice the category does not list is still the one played; the card just stays empty.
  selectedVoice->gameObject()->SetActive(voice != voices.end());
  if (voice != voices.end()) selectedVoice->InitVoiceObject(*voice);
}

void CategoryInfoPanel::Start() {
  BindStart();
  if (phrasesButton) {
    phrasesButton->AddListener([this] { OnPhrasesManagerOpen.Invoke(currentCategory); });
  }
  if (voiceSelectorButton) voiceSelectorButton->AddListener([this] { OpenVoiceChoice(); });
  if (selectedVoice && selectedVoice->Button) selectedVoice->Button->AddListener([this] { OpenVoiceChoice(); });
  if (settingsButton) {
    settingsButton->AddListener([] {
      if (auto* panels = OverlayHost::Instance) panels->ShowSettingsPanel();
    });
  }
  if (pinCategoryButton) pinCategoryButton->AddListener([this] { TogglePin(); });
}

// Kept apart from Start because RebindStartLater attaches the same listener again after each
// start.
void CategoryInfoPanel::BindStart() {
  if (startButton) startButton->AddListener([this] { RunStart(); });
}

// Guards against a double click: the listener goes at once and returns after StartGuardSeconds, so
// a second click in between starts nothing. The button needs no null test, since this runs only
// from its own listener.
void CategoryInfoPanel::RunStart() {
  startButton->RemoveAllListeners();
  StartRoutine(RebindStartLater());
  HidePanel();
  // Set before the event, so that its handlers already find the category state in place.
  Following::panelState.UseCategories();
  OnFullCategoryClick.Invoke(currentCategory);
}

// Adds exactly one listener back, because RunStart removed the old one; without that removal each
// start would add another and one click would run it several times.
engine::Routine CategoryInfoPanel::RebindStartLater() {
  co_await engine::WaitSeconds(StartGuardSeconds);
  BindStart();
}

// Pinned ids keep the order of pinning: with {a, b}, toggling a leaves {b}, and toggling it again
// gives {b, a}.
void CategoryInfoPanel::TogglePin() {
  auto* manager = AppUserSettingsManager::Instance;
  if (!manager) return;
  // A reference into the manager's data, so the edit below is what SaveUserData and the pin look
  // then see.
  auto& pinned = manager->data.pinned_categories;
  const auto at = std::find(pinned.begin(), pinned.end(), currentCategory.id);
  if (at != pinned.end()) {
    pinned.erase(at);
  } else {
    pinned.push_back(currentCategory.id);
  }
  manager->SaveUserData(true);
  UpdatePinLook();
  if (auto* catalogue = CategoriesManager::Instance) catalogue->BuildCategoriesList();
}

void CategoryInfoPanel::UpdatePinLook() {
  if (!pinCategoryButton) return;
  // Found by the name Template gives it; if the two names differ, the pin silently keeps its old
  // look.
  auto* icon = pinCategoryButton->gameObject()->FindChild("Icon");
  auto* image = icon ? icon->GetComponent<engine::Image>() : nullptr;
  if (!image) return;
  const auto* manager = AppUserSettingsManager::Instance;
  // No settings manager counts as not pinned.
  const bool pinned =
      manager && std::find(manager->data.pinned_categories.begin(), manager->data.pinned_categories.end(),
                           currentCategory.id) != manager->data.pinned_categories.end();
  image->color = engine::Color{1, 1, 1, pinned ? PinnedAlpha : UnpinnedAlpha};
  for (const auto& child : icon->Children()) {
    if (auto* part = child->GetComponent<engine::Image>()) part->color = image->color;
  }
}

// Opens the selector with the category's voices and returns it, or null when the panels or the
// selector are not available.
VoiceSelector* CategoryInfoPanel::OpenVoiceChoice() {
  auto* panels = ListeningPanels::Instance;
  if (!panels) return nullptr;
  auto* selector = panels->ShowVoicesSelector({}, false);
  if (!selector) return nullptr;
  selector->BuildCategoryVoicesList(currentCategory);
  // The id is copied for the handler, so the choice is saved for the category the selector was
  // opened for, even if InitPanel changes currentCategory meanwhile. The handler also holds plain
  // pointers to this panel and the selector, and both must still exist when it runs.
  const std::string categoryId = currentCategory.id;
  selector->OnVoiceSelected = [this, selector, categoryId](const Voice& voice) {
    PrefsService::SetCategoryVoice(categoryId, voice.id);
    ShowVoice(voice.id);
    selector->HidePanel();
  };
  return selector;
}

// Builds the tree and fills the pointers the methods above use. The returned root holds the
// components, so those pointers are good as long as the tree is.
engine::ObjectTemplate CategoryInfoPanel::Template() {
  return engine::ObjectTemplate([] {
    auto root = PanelFrame::Build<CategoryInfoPanel>("CategoryInfoPanel", PanelFrame::Kind::Sheet, "");
    auto* panel = root->GetComponent<CategoryInfoPanel>();
    panel->categoryName = PanelFrame::Title(*root);
    auto* content = PanelFrame::Content(*root);
    // Rows from the top of the content, y down: top and height.
    const auto row = [](float top, float height, float inset = 0) {
      // Offsets are negative because they count down from the top edge: row(120, 150) runs from
      // -120 to -270, which leaves 20 before the next row at 290. Rows do not push each other, so
      // a changed height means moving the tops below it.
      return engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {inset, -top - height}, {-inset, -top}};
    };

    panel->categoryIcons = CategoryIcons::Create(content, {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {-48, -100}, {48, -4}},
                                                 theme::Accent, theme::SurfaceRaised);

    auto* quote = PanelFrame::AddImage(content, "PhraseCard", row(120, 150), theme::Surface, theme::CornerRadius);
    quote->raycastTarget = false;
    PanelFrame::AddText(quote->gameObject(), "Mark", "\u201c", {{0, 1}, {0, 1}, {0, 1}, {14, -52}, {54, -4}}, 48,
                        theme::Accent)
        ->raycastTarget = false;
    panel->phrase =
        PanelFrame::AddText(quote->gameObject(), "Phrase", "", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {28, 16}, {-28, -30}},
                            theme::BodySize + 2, theme::TextPrimary);
    panel->phrase->raycastTarget = false;

    panel->phrasesCountText =
        PanelFrame::AddText(content, "PhrasesCount", "", row(290, 26), theme::CaptionSize + 1, theme::TextSecondary);
    panel->phrasesCountText->alignment = engine::TextAlignment::Left;
    panel->progressText =
        PanelFrame::AddText(content, "ProgressText", "", row(318, 26), theme::CaptionSize + 1, theme::TextSecondary);
    panel->progressText->alignment = engine::TextAlignment::Left;
    panel->progressBar = ProgressBar::Create(content, row(348, 22));

    PanelFrame::AddText(content, "VoiceHeading", PanelFrame::Tr("choose_voice", "Choose a voice"), row(392, 24),
                        theme::CaptionSize, theme::TextSecondary)
        ->alignment = engine::TextAlignment::Left;
    auto* voiceRow = content->AddChild("VoiceRow");
    // Starts at 420 and the actions at 508, so VoiceBlock::Height must stay within 88 to avoid an
    // overlap.
    voiceRow->rect = row(420, VoiceBlock::Height);
    panel->selectedVoice = VoiceBlock::Create(voiceRow, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-64, 0}});
    panel->voiceSelectorButton =
        PanelFrame::AddButton(voiceRow, "VoiceSelectorButton", "\u203a",
                              {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-VoiceBlock::Height + 8, -28}, {0, 28}}, false);

    // Phrase list, pin and settings side by side, the start button below them.
    constexpr float ActionsTop = 508;
    auto* actions = content->AddChild("Actions");
    actions->rect = row(ActionsTop, theme::ButtonHeight);
    // The right inset leaves room for two square buttons with gaps of 12. Were ButtonHeight 48,
    // this one would end at -120, the pin would span -108 to -60 and the settings button -48 to 0.
    panel->phrasesButton =
        PanelFrame::AddButton(actions, "PhrasesButton", PanelFrame::Tr("phrases", "Phrases"),
                              {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-2 * (theme::ButtonHeight + 12), 0}}, false);
    auto* pin = PanelFrame::AddImage(
        actions, "PinCategoryButton",
        {{1, 0}, {1, 1}, {1, 0.5f}, {-2 * theme::ButtonHeight - 12, 0}, {-theme::ButtonHeight - 12, 0}},
        theme::SurfaceRaised, theme::ButtonHeight / 2);
    panel->pinCategoryButton = pin->gameObject()->AddComponent<engine::Button>();
    // The pin's head is the "Icon" image; its needle follows the head's look.
    auto* pinIcon =
        PanelFrame::AddShape(pin->gameObject(), "Icon", {16, 16}, {3, 5}, engine::Color{1, 1, 1, UnpinnedAlpha}, 8);
    PanelFrame::AddShape(pinIcon->gameObject(), "Needle", {3, 13}, {-5, -9}, engine::Color{1, 1, 1, UnpinnedAlpha},
                         1.5f, -30);

    auto* settings =
        PanelFrame::AddImage(actions, "SettingsButton", {{1, 0}, {1, 1}, {1, 0.5f}, {-theme::ButtonHeight, 0}, {0, 0}},
                             theme::SurfaceRaised, theme::ButtonHeight / 2);
    panel->settingsButton = settings->gameObject()->AddComponent<engine::Button>();
    // A gear: a disc with teeth and a hole.
    auto* gear = settings->gameObject()->AddChild("Gear");
    gear->rect = engine::RectTransform::Stretch();
    // Four bars turned by 0, 45, 90 and 135 degrees make eight teeth: each is 28 long and passes
    // under a disc of 20, showing 4 at either end.
    for (int i = 0; i < 4; ++i) {
      PanelFrame::AddShape(gear, "Tooth", {6, 28}, {}, theme::TextPrimary, 2, 45.0f * static_cast<float>(i));
    }
    PanelFrame::AddShape(gear, "Disc", {20, 20}, {}, theme::TextPrimary, 10);
    // Painted in the button's own background colour to look like an opening, so the two colours
    // have to change together.
    PanelFrame::AddShape(gear, "Hole", {8, 8}, {}, theme::SurfaceRaised, 4);

    // Hangs from the bottom of the content, unlike the rows above, so its distance to the actions
    // depends on the sheet's height.
    panel->startButton =
        PanelFrame::AddButton(content, "StartButton", PanelFrame::Tr("start_listening", "Start listening"),
                              {{0, 0}, {1, 0}, {0.5f, 0}, {0, 8}, {0, 8 + theme::ButtonHeight + 8}});
    return root;
  });
}

}  // namespace app
