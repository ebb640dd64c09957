/*
 * Puts together the text that recommends the application and passes it to the platform's share
 * sheet. A press on the button beside the component runs Share, while other code can call
 * OpenShareSheet with a request of its own.
 */
#include "app/account/share_manager.h"

#include "app/app_settings.h"
#include "app/ui/overlay_host.h"
#include "app/ui/panel_frame.h"
#include "engine/ui/button.h"

namespace app {

void ShareManager::Start() {
  if (auto* button = GetComponent<engine::Button>()) button->AddListener([this] { Share(); });
}

void ShareManager::Share() {
  const std::string subject = GetSubject();
  // The subject fills two fields of the request; the empty braces mean that no files go with it.
  OpenShareSheet({GetLink(), subject, subject, GetMessage(), {}});
}

std::string ShareManager::GetSubject() {
  return PanelFrame::Tr("affirmations", "Affirmations") + " " +
         PanelFrame::Tr("the_path_of_the_universe", "on your path through the universe");
}

std::string ShareManager::GetLink() { return std::string(settings::WebSiteBase) + "/android"; }

std::string ShareManager::GetMessage() { return "Enjoy with good affirmations collected special for you."; }

void ShareManager::OpenShareSheet(const platform::ShareRequest& request) {
  const auto notice = NoticeText(platform::ShareSheet::Share(request));
  if (notice.empty()) return;
  if (auto* panels = OverlayHost::Instance) panels->ShowShareNotice(notice);
}

// Both parts may apply: copied text and two files in "Pics" give "Copied to the clipboard.", then
// "The pictures are saved in Pics" on a second line.
std::string ShareManager::NoticeText(const platform::ShareOutcome& outcome) {
  std::string notice;
  if (outcome.copiedText) notice = "Copied to the clipboard.";
  if (!outcome.savedFiles.empty()) {
    if (!notice.empty()) notice += "\n";
    notice +=
        (outcome.savedFiles.size() == 1 ? "The picture is saved in " : "The pictures are saved in ") + outcome.folder;
  }
  return notice;
}

}  // namespace app
