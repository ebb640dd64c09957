#pragma once

#include "engine/core/component.h"
#include "engine/ui/button.h"

namespace app {

// On a rate button: the phone's own rating request where it is worth trying
// first (once per process on iOS), else the application's store page.
class RateApp : public engine::Component {
 public:
  engine::Button* myButton = nullptr;
  // The native request has been made in this process.
  static inline bool NativeTried = false;

  static bool IsRuntimeMobile();
  void Rate();
  // True, doing nothing else, when the store page is the way: the native
  // request already tried, on Android, off the phones. Otherwise (iOS, the
  // first time) makes the native request and yields false.
  static bool TryToShowNative();
  // The phone's rating request, on the phones.
  static void RateNative();
  static void OpenStorePage();

 protected:
  void Start() override;
};

}  // namespace app
