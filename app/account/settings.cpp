/*
 * Builds the settings page and ties its controls to the settings record, the service that applies
 * it and the repeat count. Template lays the rows out from top to bottom in a scrolled column and
 * keeps pointers to the controls on the page. Start then fills the controls from the record,
 * applies all but the energy tunnel choice, and only after that subscribes the handlers. From
 * there a change goes from a control to its handler and on to the service, SetRepeatCount or
 * SetGraphicsSwitchedOff. Closing the page saves the record, provided that Start has loaded it.
 */
#include "app/account/settings.h"

#include <cmath>
#include <string>

#include "app/app_settings.h"
#include "app/listening/settings_properties_service.h"
#include "app/net/action_log_events.h"
#include "app/net/user_identity.h"
#include "app/pages/background_image_panel.h"
#include "app/pages/music_panel.h"
#include "app/state/app_user_settings_manager.h"
#include "app/state/phrase_play_count_manager.h"
#include "app/ui/overlay_host.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "app/ui/toggler.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_rect.h"

namespace app {
namespace {

constexpr float RowGap = 14;
constexpr float SliderRowHeight = 62;
constexpr float SwitchRowHeight = 40;
constexpr float SwitchWidth = PanelFrame::SwitchWidth;
constexpr float SwitchHeight = PanelFrame::SwitchHeight;

// Turns a flag into a switch position. The handlers turn it back with v >= 0.5f.
float AsValue(bool on) { return on ? 1.0f : 0.0f; }

// Lays rows out from the top of a scrolled column.
class Column {
 public:
  explicit Column(engine::GameObject* parent) : parent_(parent) {}

  // Anchored to the parent's top edge, below which y is negative. The first row of 62 spans -8 to
  // -70 and moves top_ to 8 + 62 + 14 = 84, where the next row starts.
  engine::GameObject* Row(const std::string& name, float height) {
    auto* row = parent_->AddChild(name);
    row->rect = engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, -top_ - height}, {0, -top_}};
    top_ += height + RowGap;
    return row;
  }
  // Includes the RowGap after the last row, so the content ends 14 below it.
  float Height() const { return top_; }

 private:
  engine::GameObject* parent_;
  float top_ = 8;
};

engine::Text* AddLabel(engine::GameObject* row, const std::string& text, engine::RectTransform rect) {
  auto* label = PanelFrame::AddText(row, "Label", text, rect, theme::BodySize - 2, theme::TextPrimary);
  label->alignment = engine::TextAlignment::Left;
  label->raycastTarget = false;
  return label;
}

// A labelled slider over the whole width, with an optional value text at the right of the label.
engine::Slider* AddSliderRow(Column& column, const std::string& name, const std::string& label, float min, float max,
                             bool wholeNumbers, engine::Text** valueText = nullptr) {
  auto* row = column.Row(name + "Row", SliderRowHeight);
  // The label takes the top 26 of the row's 62 and the slider the bottom 30, which leaves 6
  // between them. The label stops 60 short of the right edge, where the value text begins.
  AddLabel(row, label, {{0, 1}, {1, 1}, {0.5f, 1}, {4, -26}, {-60, 0}});
  // Created empty: the caller keeps the pointer and writes the number later. A caller that passes
  // null gets a row without a number.
  if (valueText) {
    *valueText = PanelFrame::AddText(row, "Value", "", {{1, 1}, {1, 1}, {1, 1}, {-60, -26}, {-4, 0}},
                                     theme::BodySize - 2, theme::Accent);
    (*valueText)->alignment = engine::TextAlignment::Right;
    (*valueText)->raycastTarget = false;
  }
  auto* slider = PanelFrame::AddSlider(row, name, {{0, 0}, {1, 0}, {0.5f, 0}, {14, 0}, {-14, 30}}, 13);
  slider->minValue = min;
  slider->maxValue = max;
  slider->wholeNumbers = wholeNumbers;
  return slider;
}

// An on/off switch: a two-position slider that a press flips.
engine::Slider* AddSwitchRow(Column& column, const std::string& name, const std::string& label) {
  auto* row = column.Row(name + "Row", SwitchRowHeight);
  // The label ends SwitchWidth + 16 from the right edge and the switch begins at SwitchWidth + 4,
  // so 12 stay free between them.
  AddLabel(row, label, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {4, 0}, {-SwitchWidth - 16, 0}});
  return PanelFrame::AddSwitch(
      row, name, {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-SwitchWidth - 4, -SwitchHeight / 2}, {-4, SwitchHeight / 2}});
}

// The button fills its row, so the row's height is the button's: 4 less than theme::ButtonHeight.
engine::Button* AddButtonRow(Column& column, const std::string& name, const std::string& label) {
  auto* row = column.Row(name + "Row", theme::ButtonHeight - 4);
  return PanelFrame::AddButton(row, name, label, engine::RectTransform::Stretch(), false);
}

void AddHeading(Column& column, const std::string& name, const std::string& text) {
  auto* row = column.Row(name, 26);
  auto* heading =
      PanelFrame::AddText(row, "Text", text, engine::RectTransform::Stretch(), theme::CaptionSize + 1, theme::Accent);
  heading->alignment = engine::TextAlignment::Left;
  heading->raycastTarget = false;
}

}  // namespace

// Looked up anew at each use. It may be null, so callers test it first.
SettingsPropertiesService* Settings::Service() { return SettingsPropertiesService::Instance; }

// LoadValues comes first: it sets `properties`, and handlers that are wired later cannot run while
// the controls are being filled.
void Settings::Start() {
  LoadValues();
  WireControls();
  if (ActionLogEvents::instance) ActionLogEvents::instance->SendAction(ActionType::Open_main_settings);
}

void Settings::LoadValues() {
  properties = &SettingsPropertiesService::properties();
  loaded = true;
  ShowDeviceId();
  if (auto* service = Service()) service->InitBackgroundImage();

  // The repeat count is kept outside the record. With no manager the slider starts at 1, which is
  // MinRepeat.
  auto* counts = PhrasePlayCountManager::Instance;
  const float repeat = static_cast<float>(counts ? counts->GetCommonPhrasePlayCount() : 1);
  // Set without notifying, so filling the controls applies nothing; ApplyValues does that
  // afterwards in one go.
  repeatPhraseSlider->SetValueWithoutNotify(repeat);
  bSlider->SetValueWithoutNotify(properties->background);
  vSlider->SetValueWithoutNotify(properties->voice);
  aSlider->SetValueWithoutNotify(properties->delay);
  thresholdSlider->SetValueWithoutNotify(properties->threshold);
  intensitySlider->SetValueWithoutNotify(properties->intensity);
  sizeSlider->SetValueWithoutNotify(properties->size);
  iterationsSlider->SetValueWithoutNotify(properties->iterations);
  disableAllEffectsToggler->SetValueWithoutNotify(AsValue(properties->isGraphicsSwitchedOff));
  soundFocusToggler->SetValueWithoutNotify(AsValue(properties->isAndroidAudioFocusActive));
  stopListeningToggler->SetValueWithoutNotify(AsValue(properties->isStopListeningActive));
  // The tunnel runs only during a listening and is started by it; the page only shows the choice.
  energyTunnelToggler->SetValueWithoutNotify(AsValue(properties->isEnergyTunnelOn));
  ApplyValues();
}

void Settings::ApplyValues() {
  // Copied first: each setter writes back into the record being read.
  const SettingsProperties values = *properties;
  // Read back from the slider, as the record does not hold the count. The call also fills in the
  // number beside the slider.
  SetRepeatCount(repeatPhraseSlider->value());
  if (pauseText) pauseText->text = std::to_string(static_cast<int>(values.delay));
  // Runs before the service is tested, so the glow sliders are locked or freed even when there is
  // no service.
  SetGraphicsSwitchedOff(values.isGraphicsSwitchedOff);
  auto* service = Service();
  if (!service) return;
  service->SetMusicVolume(values.background);
  service->SetPhrasesVolume(values.voice);
  service->SetVoicesInterval(values.delay);
  service->SetIsAndroidAudioFocusActive(values.isAndroidAudioFocusActive);
  service->SetIsStopListeningActive(values.isStopListeningActive);
  service->SetBloomThreshold(values.threshold);
  service->SetBloomIntensity(values.intensity);
  service->SetBloomBlurSize(values.size);
  // Passes are whole numbers: a stored 2.6 is passed on as 3.
  service->SetBloomBlurIterations(std::round(values.iterations));
}

void Settings::WireControls() {
  changeMelodyButton->AddListener([this] { OpenFromTemplate(MusicPanelTemplate); });
  changeImageButton->AddListener([this] { OpenFromTemplate(BackgroundImagePanelTemplate); });
  // The overlay host opens this panel itself, so no template is needed. Without a host the press
  // does nothing.
  changeGanderButton->AddListener([] {
    if (auto* panels = OverlayHost::Instance) panels->ShowGenderPanel();
  });
  // Each control goes through the service, which finds the current record itself.
  const auto withService = [](auto apply) {
    // Wraps a setter as a slider handler. The service is not captured but looked up at each
    // change; a change made while there is none is dropped.
    return [apply](float value) {
      if (auto* service = Service()) apply(*service, value);
    };
  };
  Subscribe(bSlider->onValueChanged, withService([](auto& s, float v) { s.SetMusicVolume(v); }));
  Subscribe(vSlider->onValueChanged, withService([](auto& s, float v) { s.SetPhrasesVolume(v); }));
  // Not wrapped in withService, because the seconds beside the slider must follow it even without
  // a service.
  Subscribe(aSlider->onValueChanged, [this](float value) {
    if (pauseText) pauseText->text = std::to_string(static_cast<int>(value));
    if (auto* service = Service()) service->SetVoicesInterval(value);
  });
  Subscribe(thresholdSlider->onValueChanged, withService([](auto& s, float v) { s.SetBloomThreshold(v); }));
  Subscribe(intensitySlider->onValueChanged, withService([](auto& s, float v) { s.SetBloomIntensity(v); }));
  Subscribe(sizeSlider->onValueChanged, withService([](auto& s, float v) { s.SetBloomBlurSize(v); }));
  Subscribe(iterationsSlider->onValueChanged,
            withService([](auto& s, float v) { s.SetBloomBlurIterations(std::round(v)); }));
  Subscribe(energyTunnelToggler->onValueChanged,
            withService([](auto& s, float v) { s.SetOnOfEnergyTunnel(v >= 0.5f); }));
  Subscribe(soundFocusToggler->onValueChanged,
            withService([](auto& s, float v) { s.SetIsAndroidAudioFocusActive(v >= 0.5f); }));
  Subscribe(stopListeningToggler->onValueChanged,
            withService([](auto& s, float v) { s.SetIsStopListeningActive(v >= 0.5f); }));
  // The last two controls go to methods of the page, because they also update what it shows: the
  // locked sliders and the repeat number.
  Subscribe(disableAllEffectsToggler->onValueChanged, [this](float value) { SetGraphicsSwitchedOff(value >= 0.5f); });
  Subscribe(repeatPhraseSlider->onValueChanged, [this](float value) { SetRepeatCount(value); });
}

// Writes two lines, and a third with the user's id once the user record holds one; an empty id is
// left out.
void Settings::ShowDeviceId() {
  if (!DeviceId) return;
  std::string text = "DeviceId: " + UserIdentity::GetUniqDeviceId() + "\nApp version: " + settings::AppVersion;
  if (auto* user = AppUserSettingsManager::Instance; user && !user->data.inner_user_id.empty()) {
    text += "\nYou are registered with id: " + user->data.inner_user_id;
  }
  DeviceId->text = text;
}

// Rounds to the nearest whole count, so 2.6 gives 3 where a plain cast would give 2. The text is
// updated even without a manager.
void Settings::SetRepeatCount(float value) {
  const int count = static_cast<int>(std::lround(value));
  if (auto* counts = PhrasePlayCountManager::Instance) counts->SetCommonPhraseCount(count);
  repeatPhraseTimesText->text = std::to_string(count);
}

// Called at load and at each flip of the switch. The flag goes straight into the record, which
// OnPanelClose later saves. The glow sliders keep their values while they are locked, so they show
// the same ones when the effects return.
void Settings::SetGraphicsSwitchedOff(bool off) {
  if (properties) properties->isGraphicsSwitchedOff = off;
  for (auto* slider : GlowSliders()) {
    slider->interactable = !off;
    // Template adds the group. A slider without one is still locked but keeps its opacity.
    if (auto* group = slider->GetComponent<engine::CanvasGroup>()) group->alpha = off ? DisabledAlpha : 1.0f;
  }
  if (auto* service = Service(); service && service->glow()) service->glow()->SetEnabled(!off);
}

// The one list of sliders that follow the effects switch. Callers do not test the pointers for
// null, so all four must be assigned before it is used.
std::vector<engine::Slider*> Settings::GlowSliders() const {
  return {thresholdSlider, intensitySlider, sizeSlider, iterationsSlider};
}

// Does nothing without an overlay host or with an empty template. The new panel goes on the
// overlay layer and is shown only if its object has a FaderPanel.
void Settings::OpenFromTemplate(const engine::ObjectTemplate& panelTemplate) const {
  auto* panels = OverlayHost::Instance;
  if (!panels || !panelTemplate) return;
  auto* object = FaderPanel::InstantiatePanel(panelTemplate, panels->OverlayLayer());
  if (auto* panel = object->GetComponent<FaderPanel>()) panel->Show();
}

// If the panel closes before Start has loaded the values, nothing was edited here and nothing is
// saved.
void Settings::OnPanelClose() {
  if (!loaded) return;
  SettingsPropertiesService::SaveProperties();
}

engine::ObjectTemplate Settings::Template() {
  return engine::ObjectTemplate([] {
    auto root =
        PanelFrame::Build<Settings>("Settings", PanelFrame::Kind::Sheet, PanelFrame::Tr("settings", "Settings"));
    auto* page = root->GetComponent<Settings>();
    // Both templates must be set for the change buttons to work, as OpenFromTemplate returns early
    // on an empty one.
    page->MusicPanelTemplate = MusicPanel::Template();
    page->BackgroundImagePanelTemplate = BackgroundImagePanel::Template();

    auto* list = PanelFrame::AddVerticalScroll(PanelFrame::Content(*root), "ScrollView",
                                               engine::RectTransform::Stretch(), "Controls")
                     ->content;

    // Rows stand in the order of the calls below, each under the one before; to move a row, move
    // its call.
    Column column(list);
    page->bSlider = AddSliderRow(column, "bSlider", PanelFrame::Tr("background_volume", "Music volume"), 0, 1, false);
    page->vSlider = AddSliderRow(column, "vSlider", PanelFrame::Tr("voice_volume", "Voice volume"), 0, 1, false);
    page->aSlider = AddSliderRow(column, "aSlider", PanelFrame::Tr("delay_between_phrases", "Pause between phrases"),
                                 MinPause, MaxPause, true, &page->pauseText);
    page->repeatPhraseSlider =
        AddSliderRow(column, "repeatPhraseSlider", PanelFrame::Tr("repeat_each_phrase", "Repeat each phrase"),
                     MinRepeat, MaxRepeat, true, &page->repeatPhraseTimesText);
    page->stopListeningToggler =
        AddSwitchRow(column, "stopListeningToggler", PanelFrame::Tr("stop_listening_toggler", "Stop listening"));
    page->soundFocusToggler =
        AddSwitchRow(column, "soundFocusToggler", PanelFrame::Tr("pause_during_call", "Pause during calls"));
    page->changeMelodyButton =
        AddButtonRow(column, "changeMelodyButton", PanelFrame::Tr("change_melody", "Change melody"));
    page->changeImageButton =
        AddButtonRow(column, "changeImageButton", PanelFrame::Tr("change_background", "Change background"));
    page->changeGanderButton = AddButtonRow(column, "changeGanderButton", PanelFrame::Tr("set_gender", "Set gender"));

    AddHeading(column, "GraphicsHeading", PanelFrame::Tr("graphics_settings", "Graphics settings"));
    page->energyTunnelToggler =
        AddSwitchRow(column, "energyTunnelToggler", PanelFrame::Tr("energy_tunnel", "Energy tunnel"));
    page->disableAllEffectsToggler = AddSwitchRow(column, "disableAllEffectsToggler",
                                                  PanelFrame::Tr("switch_off_all_effects", "Switch off all effects"));
    page->thresholdSlider =
        AddSliderRow(column, "thresholdSlider", PanelFrame::Tr("threshold", "Threshold"), 0, 1, false);
    page->intensitySlider =
        AddSliderRow(column, "intensitySlider", PanelFrame::Tr("intensity", "Intensity"), 0, 2, false);
    page->sizeSlider = AddSliderRow(column, "sizeSlider", PanelFrame::Tr("size", "Size"), 0, 3, false);
    page->iterationsSlider =
        AddSliderRow(column, "iterationsSlider", PanelFrame::Tr("blur_iterations", "Blur passes"), 1, 8, true);
    // Has to follow the last of the four assignments: GlowSliders returns the pointers as they
    // stand, and a null one would be dereferenced here.
    for (auto* slider : page->GlowSliders()) slider->gameObject()->AddComponent<engine::CanvasGroup>();

    // Stays empty until Start calls ShowDeviceId, which writes up to three lines into it.
    auto* idRow = column.Row("DeviceIdRow", 66);
    page->DeviceId = PanelFrame::AddText(idRow, "DeviceId", "", engine::RectTransform::Stretch(),
                                         theme::CaptionSize - 2, theme::TextSecondary);
    page->DeviceId->alignment = engine::TextAlignment::Left;
    // Must follow the last Row call: a row added later would not be counted in the height of the
    // scrolled content.
    list->rect->SetSize({0, column.Height()});
    return root;
  });
}

}  // namespace app
