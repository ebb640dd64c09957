/*
 * Asks whether the user likes the application and leads on from the answer. The dialog holds two
 * parts in the same place, the question and the reply to a negative answer, and shows one at a
 * time. The rate buttons carry a RateApp that does the rating, while the panel's own listeners
 * record that rating is done and hide the panel. Closing counts as done too, but Later only hides
 * the panel.
 */
#include "app/account/rate_us_panel.h"

#include "app/account/rate_app.h"
#include "app/account/share_manager.h"
#include "app/account/terms_controller.h"
#include "app/prefs/prefs_service.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"

namespace app {
namespace {

constexpr float RateButtonGap = 12;

// Row 0 sits at the bottom edge and higher numbers go up, so row 2 starts at 2 * (ButtonHeight +
// 12).
engine::RectTransform ButtonRow(int fromBottom) {
  const float bottom = fromBottom * (theme::ButtonHeight + RateButtonGap);
  return {{0, 0}, {1, 0}, {0.5f, 0}, {0, bottom}, {0, bottom + theme::ButtonHeight}};
}

// Both parts are stretched over the whole content, so if both were active their texts and buttons
// would overlap.
engine::GameObject* AddPart(engine::GameObject* content, const char* name, const std::string& message, int rows) {
  auto* part = content->AddChild(name);
  part->rect = engine::RectTransform::Stretch();
  // Space kept free under the message. With three rows the top button ends at 3 * ButtonHeight +
  // 24, which leaves 12 units below the text.
  const float buttons = rows * (theme::ButtonHeight + RateButtonGap);
  PanelFrame::AddText(part, "Message", message, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, buttons}, {0, 0}}, theme::BodySize,
                      theme::TextPrimary)
      ->raycastTarget = false;
  return part;
}

engine::Button* AddRateButton(engine::GameObject* part, const char* name, const std::string& label, int row,
                              bool primary) {
  auto* button = PanelFrame::AddButton(part, name, label, ButtonRow(row), primary);
  // Assigned at once, so RateApp finds its button in Start without searching. The button then has
  // two listeners, RateApp's and the one the panel adds.
  button->gameObject()->AddComponent<RateApp>()->myButton = button;
  return button;
}

}  // namespace

// Both parts, CloseButton and MailButton are used without a check and must be set before this
// runs; the other buttons may be null.
void RateUsPanel::Start() {
  RatePart->SetActive(true);
  NegativePart->SetActive(false);
  // Copied into each listener below. Recording comes before hiding, so the state is stored by the
  // time the panel starts to go.
  auto rated = [this] {
    PrefsService::SetRateIsDoneState();
    HidePanel();
  };
  // Drops whatever the close button did before, so that closing runs only the listener that also
  // records the rating as done.
  CloseButton->RemoveAllListeners();
  CloseButton->AddListener(rated);
  // Puts the question back before the mail opens, so the user returns to the first part. The panel
  // stays open and nothing is recorded.
  MailButton->AddListener([this] {
    RatePart->SetActive(true);
    NegativePart->SetActive(false);
    TermsController::OpenSupportMail();
  });
  if (PositiveButton) PositiveButton->AddListener(rated);
  if (RateAnywayButton) RateAnywayButton->AddListener(rated);
  if (NegativeButton) {
    // Only swaps the parts; nothing is stored until a later button is tapped.
    NegativeButton->AddListener([this] {
      RatePart->SetActive(false);
      NegativePart->SetActive(true);
    });
  }
  if (CancelButton) CancelButton->AddListener([this] { HidePanel(); });
}

engine::ObjectTemplate RateUsPanel::Template() {
  return engine::ObjectTemplate([] {
    auto root =
        PanelFrame::Build<RateUsPanel>("RateUsPanel", PanelFrame::Kind::Dialog, PanelFrame::Tr("rate_us", "Rate us"));
    auto* panel = root->GetComponent<RateUsPanel>();
    root->FindChild("Card")->rect->SetSize({400, 420});
    auto* content = PanelFrame::Content(*root);
    panel->CloseButton = PanelFrame::CloseButton(*root);

    panel->RatePart = AddPart(content, "RatePart", PanelFrame::Tr("rate_panel_message", "Do you enjoy Orvessa?"), 3);
    panel->PositiveButton =
        AddRateButton(panel->RatePart, "PositiveButton", PanelFrame::Tr("rate_positive", "Yes, I like it!"), 2, true);
    panel->NegativeButton = PanelFrame::AddButton(panel->RatePart, "NegativeButton",
                                                  PanelFrame::Tr("rate_negative", "Not really"), ButtonRow(1), false);
    panel->ShareButton = PanelFrame::AddButton(panel->RatePart, "ShareButton",
                                               PanelFrame::Tr("share_app", "Share the app"), ButtonRow(0), false);
    // Sharing is left to this component; the panel adds no listener of its own, so a share neither
    // closes it nor records a rating.
    panel->ShareButton->gameObject()->AddComponent<ShareManager>();

    panel->NegativePart = AddPart(content, "NegativePart",
                                  PanelFrame::Tr("rate_negative_message",
                                                 "We are sorry to hear that. Tell us what went wrong, and we will do "
                                                 "our best to make Orvessa better for you."),
                                  3);
    panel->MailButton = PanelFrame::AddButton(panel->NegativePart, "MailButton",
                                              PanelFrame::Tr("send_an_email", "Send an e-mail"), ButtonRow(2));
    // Made like the positive button, so a user who answered no can still rate, and the panel then
    // counts it as done.
    panel->RateAnywayButton = AddRateButton(panel->NegativePart, "RateAnywayButton",
                                            PanelFrame::Tr("rate_negative_anyway", "Rate anyway"), 1, false);
    panel->CancelButton = PanelFrame::AddButton(panel->NegativePart, "CancelButton", PanelFrame::Tr("later", "Later"),
                                                ButtonRow(0), false);
    // Hidden in the template already, so the two parts do not show together before Start runs.
    panel->NegativePart->SetActive(false);
    return root;
  });
}

}  // namespace app
