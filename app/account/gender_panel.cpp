/*
 * Offers two buttons and turns the first tap into a stored gender. Start ties each button to its
 * value, and HandleGenderChange stores it, tells the listeners and hides the panel, in that order.
 * The chosen flag is never reset, so one panel object accepts a single choice.
 */
#include "app/account/gender_panel.h"

#include "app/listening/settings_properties_service.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"

namespace app {
namespace {

constexpr float CardHeight = 340;
constexpr float ButtonGap = 12;

// Rows count upwards from the bottom edge: row 0 starts at 0, row 1 at ButtonHeight + 12.
engine::RectTransform GenderRow(int row) {
  const float top = (theme::ButtonHeight + ButtonGap) * static_cast<float>(row);
  return {{0, 0}, {1, 0}, {0.5f, 0}, {0, top}, {0, top + theme::ButtonHeight}};
}

}  // namespace

void GenderPanel::Start() {
  const std::pair<engine::Button*, const char*> choices[] = {{maleButton, Male}, {femaleButton, Female}};
  for (const auto& [button, gender] : choices) {
    if (!button) continue;
    // The lambda owns a copy of the string, so it does not depend on the local array after Start
    // returns.
    button->AddListener([this, choice = std::string(gender)] { HandleGenderChange(choice); });
  }
}

void GenderPanel::HandleGenderChange(const std::string& gender) {
  // A second tap while the panel fades out would save again for nothing.
  if (chosen) return;
  chosen = true;
  // Stored before the event, so a handler that reads the setting already finds the new gender.
  SettingsPropertiesService::SetGender(gender);
  OnGenderChanged.Invoke(gender);
  HidePanel();
}

engine::ObjectTemplate GenderPanel::Template() {
  return engine::ObjectTemplate([] {
    auto root = PanelFrame::Build<GenderPanel>("GenderPanel", PanelFrame::Kind::Dialog,
                                               PanelFrame::Tr("set_gender", "Set gender"));
    auto* panel = root->GetComponent<GenderPanel>();
    // Replaces the size the frame gave the card with one that fits the description and two button
    // rows.
    root->FindChild("Card")->rect->SetSize({400, CardHeight});
    auto* content = PanelFrame::Content(*root);
    PanelFrame::AddText(content, "Description",
                        PanelFrame::Tr("precise_gender", "Tell us your gender so that the phrases fit you better"),
                        {{0, 1}, {1, 1}, {0.5f, 1}, {0, -72}, {0, 0}}, theme::BodySize, theme::TextSecondary);
    // Bottom to top: male above female.
    panel->femaleButton =
        PanelFrame::AddButton(content, "FemaleButton", PanelFrame::Tr("answer_gender_female", "Female"), GenderRow(0));
    panel->maleButton =
        PanelFrame::AddButton(content, "MaleButton", PanelFrame::Tr("answer_gender_male", "Male"), GenderRow(1));
    return root;
  });
}

}  // namespace app
