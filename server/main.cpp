/*
 * Runs the server process from its options to its exit status. Bad options end it with status 2
 * and a startup exception with status 1. Otherwise the main thread only starts the listeners,
 * prints their ports and sleeps in sigwait until a stop signal leads to an orderly Stop.
 */
#include <csignal>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "orvessa_server.h"
#include "server_options.h"

namespace {

constexpr int ExitBadOptions = 2;
constexpr int ExitFailure = 1;

}  // namespace

int main(int argc, char** argv) {
  server::ServerOptions options;
  try {
    options = server::ServerOptions::Parse(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& error) {
    std::cerr << "orvessa-server: " << error.what() << "\n"
              << "Try 'orvessa-server --help'." << std::endl;
    return ExitBadOptions;
  }
  if (options.showHelp) {
    std::cout << server::ServerOptions::Usage();
    return 0;
  }

  // A client hanging up mid-answer must not kill the server.
  std::signal(SIGPIPE, SIG_IGN);
  // Blocked before any thread starts so that only the sigwait below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  try {
    server::OrvessaServer orvessa(options);
    // The callback runs on a listener's own thread, which Stop joins, so it must not call Stop
    // itself. The signal wakes the sigwait below and the main thread does the stopping.
    orvessa.Start([] {
      std::cerr << "orvessa-server: a listener stopped unexpectedly" << std::endl;
      kill(getpid(), SIGTERM);
    });
    std::printf("orvessa-server listening app=%d cdn=%d\n", orvessa.AppPort(), orvessa.CdnPort());
    // A piped stdout is buffered, so without the flush a parent process waiting for the ports
    // would not see them.
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    if (options.verbose) {
      std::cerr << "orvessa-server: stopping on signal " << received << std::endl;
    }
    orvessa.Stop();
  } catch (const std::exception& error) {
    std::cerr << "orvessa-server: " << error.what() << std::endl;
    return ExitFailure;
  }
  return 0;
}
