/*
 * Start launches the application with two pipes and a log file, and from then on each command goes
 * through Send, which writes one line and has ReadLine collect the answer. WaitFor and Call only
 * build commands for Send. WaitForExit is the one place that reaps the child, and exitCode_
 * records that this has happened, so signals are sent only while it is empty. Stop and the
 * destructor both end the process; the log lives in the work folder and goes with the object.
 */
#include "support/app_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace testsupport {
namespace {

using Clock = std::chrono::steady_clock;

// Bounds each wait on its own: the answer to quit, the exit after it, and the reaping after a
// kill.
constexpr auto QuitGrace = std::chrono::seconds(5);
constexpr std::size_t LogTailLines = 40;

// mkdtemp replaces the six X characters in place, so the pattern itself becomes the path. An empty
// TMPDIR counts as unset.
std::string MakeWorkDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/orvessa-app-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder for the app");
  return pattern;
}

// Follows the shell's convention: a process killed by SIGKILL, signal 9, gives 128 + 9 = 137.
int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Stops at 0 because poll takes a negative time-out as no time-out at all and would wait for ever.
int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

AppProcess::AppProcess(std::string executable) : executable_(std::move(executable)), workDir_(MakeWorkDir()) {}

AppProcess::~AppProcess() {
  // Once the child has been reaped its pid may belong to another process, so it is signalled only
  // while no exit code is known. The wait afterwards keeps it from staying a zombie.
  if (pid_ > 0 && !exitCode_) {
    kill(pid_, SIGKILL);
    WaitForExit(QuitGrace);
  }
  CloseInput();
  if (outputFd_ >= 0) close(outputFd_);
  // The error_code form reports failure without throwing, which a destructor must not do.
  std::error_code ignored;
  std::filesystem::remove_all(workDir_, ignored);
}

std::string AppProcess::DefaultExecutable() {
#ifdef ORVESSA_APP_EXECUTABLE
  return ORVESSA_APP_EXECUTABLE;
#else
  return "orvessa";
#endif
}

void AppProcess::Start(const Options& options) {
  if (pid_ > 0) throw std::logic_error("the application was already started");
  // A command written after the application ended must fail, not kill the test.
  std::signal(SIGPIPE, SIG_IGN);

  std::vector<std::string> args{executable_, "--headless", "--drive"};
  if (!options.server.empty()) args.insert(args.end(), {"--server", options.server});
  if (!options.cdn.empty()) args.insert(args.end(), {"--cdn", options.cdn});
  if (!options.dataDir.empty()) args.insert(args.end(), {"--data-dir", options.dataDir});
  args.insert(args.end(), options.extraArgs.begin(), options.extraArgs.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of `args`, which must not change or go away before
  // posix_spawn returns.
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int input[2];
  int output[2];
  // Close-on-exec keeps the raw pipe ends out of the child, while the dup2 copies on 0 and 1 stay
  // open. If the child inherited the write end of its own input, it would never see that input
  // end.
  if (pipe2(input, O_CLOEXEC) != 0) throw std::runtime_error("cannot create the application's input pipe");
  if (pipe2(output, O_CLOEXEC) != 0) {
    close(input[0]);
    close(input[1]);
    throw std::runtime_error("cannot create the application's output pipe");
  }
  const std::string logPath = workDir_ + "/log.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int error = posix_spawn(&pid_, executable_.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The child has its own copies. If the parent kept the output's write end, reading would not
  // report the end of output when the child exits.
  close(input[0]);
  close(output[1]);
  if (error != 0) {
    close(input[1]);
    close(output[0]);
    // After a failed spawn the pid is unspecified; -1 marks the object as not started.
    pid_ = -1;
    throw std::runtime_error("cannot start " + executable_ + ": " + std::strerror(error));
  }
  inputFd_ = input[1];
  outputFd_ = output[0];
}

nlohmann::json AppProcess::Send(const nlohmann::json& command, std::chrono::milliseconds guard) {
  if (inputFd_ < 0) throw std::runtime_error("the application is not running: " + command.dump());
  const std::string line = command.dump() + "\n";
  // A write may take only part of the line, so the loop goes on from the first unsent byte.
  for (std::size_t sent = 0; sent < line.size();) {
    const ssize_t n = write(inputFd_, line.data() + sent, line.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      throw std::runtime_error("the application no longer reads commands (" + command.dump() + ")" + LogTail());
    sent += static_cast<std::size_t>(n);
  }
  const auto answer = ReadLine(Clock::now() + guard);
  if (!answer) {
    throw std::runtime_error(
        std::string(Running() ? "no answer in time to " : "the application ended before answering ") + command.dump() +
        LogTail());
  }
  try {
    return nlohmann::json::parse(*answer);
  } catch (const nlohmann::json::exception&) {
    throw std::runtime_error("not a JSON answer to " + command.dump() + ": " + *answer + LogTail());
  }
}

nlohmann::json AppProcess::WaitFor(const nlohmann::json& condition, double timeoutSeconds) {
  // The guard outlasts the command's own time-out, so the application can report that itself: 10
  // seconds give 10000 + 10000 = 20000 ms.
  const auto guard = std::chrono::milliseconds(static_cast<long>(timeoutSeconds * 1000)) + AnswerGuard;
  return Send({{"cmd", "wait"}, {"until", condition}, {"timeout", timeoutSeconds}}, guard);
}

nlohmann::json AppProcess::Call(const std::string& name, nlohmann::json arguments) {
  // Set last, so these two keys win over any of the same name in the arguments, which are the
  // function's own copy.
  arguments["cmd"] = "call";
  arguments["name"] = name;
  return Send(arguments);
}

std::optional<std::string> AppProcess::ReadLine(Clock::time_point deadline) {
  while (true) {
    // One read may bring more than a line. What follows the newline stays in pending_ for the next
    // call, and lines already held are returned without touching the pipe.
    if (const auto end = pending_.find('\n'); end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    if (outputFd_ < 0) return std::nullopt;
    pollfd ready{outputFd_, POLLIN, 0};
    const int polled = poll(&ready, 1, MillisecondsLeft(deadline));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return std::nullopt;
    char buffer[4096];
    const ssize_t got = read(outputFd_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // After the end of output or a read error, the -1 makes later calls give up at once.
      close(outputFd_);
      outputFd_ = -1;
      return std::nullopt;
    }
    pending_.append(buffer, static_cast<std::size_t>(got));
  }
}

bool AppProcess::Running() {
  if (pid_ <= 0 || exitCode_) return false;
  // A zero time-out makes a single check, which also stores the exit code if the process has
  // ended.
  return !WaitForExit(std::chrono::milliseconds(0));
}

std::optional<int> AppProcess::WaitForExit(std::chrono::milliseconds timeout) {
  // A child can be waited for only once, so later calls must use the stored code.
  if (exitCode_ || pid_ <= 0) return exitCode_;
  const auto deadline = Clock::now() + timeout;
  while (true) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      exitCode_ = ExitCodeOf(status);
      return exitCode_;
    }
    // The child can no longer be waited for, so -1 is stored to end further attempts.
    if (done < 0 && errno != EINTR) {
      exitCode_ = -1;
      return exitCode_;
    }
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

int AppProcess::Stop() {
  if (pid_ <= 0) return -1;
  if (!exitCode_ && inputFd_ >= 0) {
    try {
      Send({{"cmd", "quit"}}, QuitGrace);
    } catch (const std::runtime_error&) {
      // Ended or stuck: either way the wait below settles it.
    }
  }
  // Closed even when quit failed, so an application still reading its input sees it end.
  CloseInput();
  if (!WaitForExit(QuitGrace)) {
    kill(pid_, SIGKILL);
    WaitForExit(QuitGrace);
  }
  return exitCode_.value_or(-1);
}

void AppProcess::CloseInput() {
  if (inputFd_ < 0) return;
  close(inputFd_);
  inputFd_ = -1;
}

std::string AppProcess::Log() const {
  std::ifstream in(workDir_ + "/log.txt", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> AppProcess::LogLines() const {
  std::vector<std::string> lines;
  std::istringstream in(Log());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string AppProcess::LogTail() const {
  const auto lines = LogLines();
  std::string tail = "\n--- application log (last lines) ---\n";
  // With 100 lines the tail starts at index 60; with 40 or fewer it is the whole log.
  const std::size_t from = lines.size() > LogTailLines ? lines.size() - LogTailLines : 0;
  for (std::size_t i = from; i < lines.size(); ++i) tail += lines[i] + "\n";
  return tail;
}

}  // namespace testsupport
