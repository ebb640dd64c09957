#pragma once

#include <string>

namespace platform {

// The running application's mark in its data folder: a lock held while it
// runs, so the delivery command leaves delivery to it and an opening from a
// notification is handed to it instead of starting a second one.
class ApplicationPresence {
 public:
  // Takes the mark for the current data folder; false when another run holds it.
  static bool Hold();
  static void Release();
  static bool Running(const std::string& dataFolder);
};

}  // namespace platform
