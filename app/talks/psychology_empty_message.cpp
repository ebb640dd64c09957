/*
 * Shows or hides the message once, at Start; a missing data service counts as no talks.
 */
#include "app/talks/psychology_empty_message.h"

#include "app/content/data_service.h"

namespace app {

void PsychologyEmptyMessage::Start() {
  if (!message) return;
  const auto* data = DataService::Instance;
  message->SetActive(!data || data->psychology().empty());
}

}  // namespace app
