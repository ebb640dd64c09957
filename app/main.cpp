// Orvessa: listening to affirmations. Starts the engine on a host and loads
// the start scene.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include "app/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace {

// Printed for the help option and after an unknown one. The text is kept by hand, so a change to
// the options in main needs the same change here.
void Usage() {
  std::puts(
      "usage: orvessa [--headless] [--drive] [--server URL] [--cdn URL] [--data-dir DIR] [--log-file FILE]\n"
      "               [--screenshots DIR] [--platform android|ios] [--stall-timeout SECONDS]\n"
      "  --headless        run without a window (virtual time); stops once the main scene is loaded\n"
      "  --drive           with --headless: read one JSON command per line on standard input\n"
      "  --server URL      application server base URL (default: the build setting)\n"
      "  --cdn URL         CDN base URL (default: the build setting)\n"
      "  --data-dir DIR    persistent data folder (default: $XDG_DATA_HOME/orvessa)\n"
      "  --system-language CODE  the phone language to propose from (default: from LANG)\n"
      "  --log-file FILE   also write the log to this file\n"
      "  --screenshots DIR headless without --drive: write a picture of each screen passed into DIR\n"
      "  --platform NAME   run as that phone (android or ios) on the simulated native player\n"
      "                    (default: the desktop)\n"
      "  --stall-timeout SECONDS  the start's requests give up after this long without a connection\n"
      "                    or a byte (default: 10 s to connect, 20 s without a byte)\n"
      "  --exit-on-main-frame  with a window: quit once the main scene's first frame is shown\n"
      "  --deliver-notifications  show the reminders that are due and quit (no window)\n"
      "  --open-notification ID   start as opened from that notification, or hand it to the\n"
      "                    application already running on the data folder");
}

}  // namespace

// Reads the arguments from left to right, so a repeated option keeps its last value and the first
// mistake ends the run. A bad command line gives exit code 2 and help gives 0; otherwise the code
// comes from app::Run.
int main(int argc, char** argv) {
  app::Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument whatever it looks like: in "--server --headless" the second word
    // becomes the address. Advancing i here keeps the loop from reading the value as an option.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "orvessa: %s needs a value\n", arg.c_str());
        // Leaves the process directly, because a return would only leave the lambda.
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--headless")
      options.headless = true;
    else if (arg == "--drive")
      options.drive = true;
    else if (arg == "--exit-on-main-frame")
      options.exitOnMainFrame = true;
    else if (arg == "--deliver-notifications")
      options.deliverNotifications = true;
    else if (arg == "--open-notification") {
      const std::string text = value();
      char* end = nullptr;
      const long id = std::strtol(text.c_str(), &end, 10);
      // The whole text must be a number from 1 to the largest 32-bit int: "42" passes, while
      // "12x", "abc", "0" and "-5" are refused. Where long has 64 bits, a number too long for it
      // comes back as its limit and fails the range test as well.
      if (end == text.c_str() || *end != '\0' || id <= 0 || id > 2147483647L) {
        std::fprintf(stderr, "orvessa: --open-notification takes a notification id, not %s\n", text.c_str());
        return 2;
      }
      // The range test above makes this narrowing lossless.
      options.openNotification = static_cast<int>(id);
    } else if (arg == "--server")
      options.server = value();
    else if (arg == "--cdn")
      options.cdn = value();
    else if (arg == "--data-dir")
      options.dataDir = value();
    else if (arg == "--log-file")
      options.logFile = value();
    else if (arg == "--system-language")
      options.systemLanguage = value();
    else if (arg == "--screenshots")
      options.screenshotsDir = value();
    else if (arg == "--stall-timeout") {
      const std::string text = value();
      char* end = nullptr;
      options.stallTimeout = std::strtod(text.c_str(), &end);
      // Written as a negated comparison so that "nan", which strtod accepts, is refused too; a
      // plain test for 0 or less would let it through. A fraction such as "2.5" is fine, but
      // "2.5s" fails on the trailing letter.
      if (end == text.c_str() || *end != '\0' || !(options.stallTimeout > 0)) {
        std::fprintf(stderr, "orvessa: --stall-timeout takes a number of seconds above 0, not %s\n", text.c_str());
        return 2;
      }
    } else if (arg == "--platform") {
      // Only the two lower-case names match. Without this option the field keeps the default it
      // has in Options.
      const std::string name = value();
      if (name == "android")
        options.runtimePlatform = platform::RuntimePlatform::Android;
      else if (name == "ios")
        options.runtimePlatform = platform::RuntimePlatform::IPhonePlayer;
      else {
        std::fprintf(stderr, "orvessa: --platform is android or ios, not %s\n", name.c_str());
        return 2;
      }
    } else if (arg == "--help" || arg == "-h") {
      // Acts as soon as it is reached: options after it are not read, but a mistake before it has
      // already ended the run.
      Usage();
      return 0;
    } else {
      // The message goes to standard error, while the usage text that follows goes to standard
      // output, as it does for help.
      std::fprintf(stderr, "orvessa: unknown option %s\n", arg.c_str());
      Usage();
      return 2;
    }
  }
  // Combinations are not checked above: --drive without --headless, for example, is passed on as
  // given.
  return app::Run(options);
}
