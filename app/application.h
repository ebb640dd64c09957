#pragma once

#include <string>

#include "platform/native_player.h"

namespace app {

struct Options {
  bool headless = false;
  bool drive = false;
  std::string server;
  std::string cdn;
  std::string dataDir;
  std::string logFile;
  std::string systemLanguage;
  // Headless runs without the driver write a picture of each screen here.
  std::string screenshotsDir;
  // `--stall-timeout SECONDS`: how long the start's requests wait for a
  // connection or a byte before they count as failed (0: the built-in limits).
  double stallTimeout = 0;
  // `--platform android|ios`: run the phone paths on the simulated native player.
  platform::RuntimePlatform runtimePlatform = platform::RuntimePlatform::Other;
  // `--exit-on-main-frame`: with a window, quit once it has shown the main
  // scene's first frame (how long a start in a window takes, for benchmarks).
  bool exitOnMainFrame = false;
  // `--deliver-notifications`: show the reminders that are due and quit, with
  // no window, fonts or audio (a timer runs it while the application does not).
  bool deliverNotifications = false;
  // `--open-notification ID`: start as opened from that notification, or hand
  // it to the application already running on the data folder.
  int openNotification = 0;
};

// Sets up the stores, the servers and the scenes, then runs a host until
// the application quits. Returns the process exit code.
int Run(const Options& options);

}  // namespace app
