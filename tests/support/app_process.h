#pragma once

#include <sys/types.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// Runs the real application as a child process under its automation driver
// ("--headless --drive"): one JSON command per line on its standard input, one
// JSON answer per line on its standard output. Its log goes to a file that the
// test can read. The process is killed when the object goes.
class AppProcess {
 public:
  struct Options {
    std::string server;
    std::string cdn;
    std::string dataDir;
    std::vector<std::string> extraArgs;
  };

  // Real time given to a command beyond its own time-out before the test gives up on it.
  static constexpr std::chrono::milliseconds AnswerGuard{10000};

  explicit AppProcess(std::string executable = DefaultExecutable());
  ~AppProcess();
  AppProcess(const AppProcess&) = delete;
  AppProcess& operator=(const AppProcess&) = delete;

  void Start(const Options& options);

  // Sends one command and returns its answer. Throws std::runtime_error, with
  // the end of the log, when no answer comes within `guard` of real time or
  // the process ends first.
  nlohmann::json Send(const nlohmann::json& command, std::chrono::milliseconds guard = AnswerGuard);
  // Runs frames until `condition` holds ({"scene":…}, {"object":…}, {"gone":…},
  // {"text":…} or {"log":…}) or `timeoutSeconds` of real time pass.
  nlohmann::json WaitFor(const nlohmann::json& condition, double timeoutSeconds = 10);
  // One of the operations the application registers with the driver.
  nlohmann::json Call(const std::string& name, nlohmann::json arguments = nlohmann::json::object());

  bool Running();
  // Waits for the process to end by itself; its exit code, or nothing after `timeout`.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
  // Asks the application to quit and closes its input; kills it when it has not
  // ended within five seconds. Returns the exit code (128 + signal when killed),
  // or -1 when it was never started.
  int Stop();
  std::optional<int> ExitCode() const { return exitCode_; }

  // Everything the application logged so far.
  std::string Log() const;
  std::vector<std::string> LogLines() const;
  pid_t Pid() const { return pid_; }

  static std::string DefaultExecutable();

 private:
  std::optional<std::string> ReadLine(std::chrono::steady_clock::time_point deadline);
  void CloseInput();
  std::string LogTail() const;

  std::string executable_;
  std::string workDir_;
  pid_t pid_ = -1;
  int inputFd_ = -1;
  int outputFd_ = -1;
  std::string pending_;
  std::optional<int> exitCode_;
};

}  // namespace testsupport
