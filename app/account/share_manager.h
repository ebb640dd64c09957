#pragma once

#include <string>

#include "engine/core/component.h"
#include "platform/share_sheet.h"

namespace app {

// On a share button: recommends the application through the share sheet.
class ShareManager : public engine::Component {
 public:
  void Share();

  // The translations "affirmations" and "the_path_of_the_universe", with a space between.
  static std::string GetSubject();
  // The application's download page.
  static std::string GetLink();
  static std::string GetMessage();

  // Hands the request to the share sheet; on the desktop, a short notice then
  // says where the text and the files went.
  static void OpenShareSheet(const platform::ShareRequest& request);
  // The notice's text for what the desktop did; empty when it did nothing.
  static std::string NoticeText(const platform::ShareOutcome& outcome);

 protected:
  void Start() override;
};

}  // namespace app
