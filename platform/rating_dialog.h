#pragma once

namespace platform {

// The phone's own rating dialog. Android's host activity shows its feedback
// dialog ("ShowFeedbackDialog"); iOS and the desktop have none here. The
// simulated Android counts its requests for the driver.
class RatingDialog {
 public:
  static void Request();
  static int Requests();
  static void Reset();
};

}  // namespace platform
