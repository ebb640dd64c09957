/*
 * Shows a phrase on a card and shares it as text with a picture of the screen. ShowPanel stores
 * the data, which the share routine reads later. A press on the share button hides both buttons,
 * waits for the end of the frame, writes the picture, closes the panel and opens the share sheet.
 * OnEnable brings the buttons back for the next showing.
 */
#include "app/account/share_message_panel.h"

#include <exception>

#include "app/account/share_manager.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/core/awaitables.h"
#include "engine/core/log.h"
#include "engine/files/files.h"
#include "engine/host/headless_host.h"
#include "engine/ui/image.h"

namespace app {

void ShareMessagePanel::ShowPanel(const IntentData& data) {
  intentData = data;
  if (text) text->text = data.data;
  // A reminder's own title heads the panel; a phrase from a listening keeps the panel's.
  if (!data.title.empty()) PanelFrame::SetTitle(PanelFrame::Title(*gameObject()), data.title);
  Show();
}

// A share leaves both buttons inactive, so without this the panel would come back with no way to
// share or close.
void ShareMessagePanel::OnEnable() { SetButtonsVisible(true); }

void ShareMessagePanel::Start() {
  if (CloseButton) {
    // Earlier listeners are dropped, so a press runs HidePanel alone.
    CloseButton->RemoveAllListeners();
    CloseButton->AddListener([this] { HidePanel(); });
  }
  if (ShareButton) {
    ShareButton->AddListener([this] {
      // Must come before the routine, which captures the screen at the end of the frame.
      SetButtonsVisible(false);
      StartRoutine(TakeScreenshotAndShare());
    });
  }
}

void ShareMessagePanel::SetButtonsVisible(bool visible) {
  if (ShareButton) ShareButton->gameObject()->SetActive(visible);
  if (CloseButton) CloseButton->gameObject()->SetActive(visible);
}

std::string ShareMessagePanel::SharedImagePath() {
  return engine::JoinPath(engine::JoinPath(engine::PersistentDataPath(), "cache"), "shared img.png");
}

engine::Routine ShareMessagePanel::TakeScreenshotAndShare() {
  // The frame is whole once its last step has run: the buttons hidden above are already gone from it.
  co_await engine::EndOfFrame();
  const std::string path = SharedImagePath();
  std::vector<std::string> files;
  // If writing fails, `files` stays empty and the text is shared without a picture.
  try {
    engine::HeadlessHost::Shared().Capture().WritePng(path);
    engine::Log::Info("Shared picture written to " + path);
    files.push_back(path);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("The picture to share cannot be written: ") + e.what());
  }
  // The panel may close now because the picture has already been taken; the routine still reads
  // intentData after this.
  HidePanel();
  ShareManager::OpenShareSheet({"", "", "", intentData.data, files});
}

engine::ObjectTemplate ShareMessagePanel::Template() {
  return engine::ObjectTemplate([] {
    auto root = PanelFrame::Build<ShareMessagePanel>("ShareMessagePanel", PanelFrame::Kind::Dialog,
                                                     PanelFrame::Tr("share_phrase", "Share phrase"));
    auto* panel = root->GetComponent<ShareMessagePanel>();
    auto* card = root->FindChild("Card");
    card->rect->SetSize({400, 420});
    // The card is the picture that is shared: opaque, so nothing behind it shows through the text.
    card->GetComponent<engine::Image>()->color.a = 1;
    auto* content = PanelFrame::Content(*root);
    // The text's lower edge is raised by the button's height plus 16, so a gap of 16 stays above
    // the share button.
    panel->text =
        PanelFrame::AddText(content, "Text", "", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, theme::ButtonHeight + 16}, {0, 0}},
                            theme::BodySize + 2, theme::TextPrimary);
    panel->text->raycastTarget = false;
    panel->ShareButton =
        PanelFrame::AddButton(content, "ShareButton", PanelFrame::Tr("share_phrase", "Share phrase"),
                              {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {-120, 0}, {120, theme::ButtonHeight}});
    panel->CloseButton = PanelFrame::CloseButton(*root);
    return root;
  });
}

}  // namespace app
