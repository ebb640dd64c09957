/*
 * Counts and logs rating requests made while the current platform is Android; on any other
 * platform a request leaves no trace.
 */
#include "platform/rating_dialog.h"

#include "engine/core/log.h"
#include "platform/native_player.h"

namespace platform {
namespace {

int requests = 0;

}  // namespace

void RatingDialog::Request() {
  if (CurrentPlatform() != RuntimePlatform::Android) return;
  ++requests;
  engine::Log::Info("Host call ShowFeedbackDialog");
}

int RatingDialog::Requests() { return requests; }

void RatingDialog::Reset() { requests = 0; }

}  // namespace platform
