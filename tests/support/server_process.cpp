/*
 * Starts the server as a child process, learns its ports from the first line it prints, and ends
 * it again. Start gives the child a pipe as standard output and waits for that line, so the port
 * numbers and URLs mean something only once it has returned. Standard error and, by default, the
 * request log are files in a work folder that lives as long as the object. Run needs no object: it
 * uses a folder of its own, waits for the child to exit and returns what it printed. Both launch
 * through Spawn, and WaitUntil reaps the child.
 */
#include "server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// Also the limit for a whole Run, from spawn to exit.
constexpr auto StartTimeout = std::chrono::seconds(10);
constexpr auto StopGrace = std::chrono::seconds(5);

std::string MakeServerWorkDir() {
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp replaces the X's in place, so the returned string is
  // the name of the folder it made.
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/orvessa-server-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a temporary folder for the server");
  }
  return pattern;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool HasOption(const std::vector<std::string>& args, const std::string& option) {
  return std::any_of(args.begin(), args.end(),
                     [&](const std::string& arg) { return arg == option || arg.starts_with(option + "="); });
}

// The first occurrence wins, in either form: "--request-log /a" and "--request-log=/a" both give
// "/a". An option that ends the list without a value gives an empty string.
std::string OptionValue(const std::vector<std::string>& args, const std::string& option) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == option && i + 1 < args.size()) {
      return args[i + 1];
    }
    if (args[i].starts_with(option + "=")) {
      return args[i].substr(option.size() + 1);
    }
  }
  return {};
}

int ServerExitCode(int status) {
  if (WIFEXITED(status)) {
    return WEXITSTATUS(status);
  }
  if (WIFSIGNALED(status)) {
    // The shell's convention: a child killed by SIGKILL (9) gives 137.
    return 128 + WTERMSIG(status);
  }
  return -1;
}

// Spawns with standard output to `outputFd` and standard error to `errorPath`.
pid_t Spawn(const std::string& executable, const std::vector<std::string>& args, int outputFd,
            const std::string& errorPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The copy made by dup2 does not inherit close-on-exec, so the child keeps the output as
  // descriptor 1 while the original closes on exec.
  posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
  posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

  std::vector<std::string> argvText{executable};
  argvText.insert(argvText.end(), args.begin(), args.end());
  // These pointers lead into argvText, which must be complete before they are taken and must
  // outlive the spawn call.
  std::vector<char*> argv;
  for (auto& arg : argvText) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);

  pid_t child = -1;
  const int error = posix_spawn(&child, executable.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself; errno is not what to look at here.
  if (error != 0) {
    throw std::runtime_error("cannot start " + executable + ": " + std::strerror(error));
  }
  return child;
}

// Waits for the child until `deadline`; returns its exit code, or nothing when it still runs.
std::optional<int> WaitUntil(pid_t child, Clock::time_point deadline) {
  while (true) {
    int status = 0;
    // Asked before the deadline is checked, so a child that has already ended is reaped even when
    // no time is left.
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) {
      return ServerExitCode(status);
    }
    if (done < 0 && errno != EINTR) {
      return -1;
    }
    if (Clock::now() >= deadline) {
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

ServerProcess::ServerProcess(std::string executable)
    : executable(std::move(executable)), workDir(MakeServerWorkDir()) {}

ServerProcess::~ServerProcess() {
  // The server has to be gone before its folder is removed, since its log and error files are in
  // there.
  Stop();
  std::error_code ignored;
  std::filesystem::remove_all(workDir, ignored);
}

std::string ServerProcess::DefaultExecutable() {
#ifdef ORVESSA_SERVER_EXECUTABLE
  return ORVESSA_SERVER_EXECUTABLE;
#else
  return "orvessa-server";
#endif
}

void ServerProcess::Start(const std::vector<std::string>& givenArgs) {
  if (pid > 0) {
    throw std::logic_error("the server is already running");
  }
  std::vector<std::string> args = givenArgs;
  for (const char* option : {"--app-port", "--cdn-port"}) {
    if (!HasOption(args, option)) {
      args.insert(args.end(), {option, "0"});
    }
  }
  if (!HasOption(args, "--request-log")) {
    args.insert(args.end(), {"--request-log", workDir + "/requests.jsonl"});
  }
  // Read back from the arguments, so a log path given by the caller is followed too.
  requestLogPath = OptionValue(args, "--request-log");

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    throw std::runtime_error("cannot create a pipe for the server's output");
  }
  try {
    pid = Spawn(executable, args, fds[1], workDir + "/stderr.txt");
  } catch (...) {
    close(fds[0]);
    close(fds[1]);
    throw;
  }
  // With the parent's write end closed, the read below sees end of file when the server dies
  // instead of waiting out the timeout.
  close(fds[1]);
  outputFd = fds[0];

  std::string line;
  const auto deadline = Clock::now() + StartTimeout;
  while (line.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd ready{outputFd, POLLIN, 0};
    // One deadline covers all reads, so output in small pieces does not extend it. The check for
    // zero or less comes first because poll takes a negative timeout as endless.
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) == 0) {
      Stop();
      throw std::runtime_error("the server did not announce its ports in time: " + ErrorOutput());
    }
    char buffer[256];
    const ssize_t got = read(outputFd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      // An exited child stays a zombie until it is waited for, so Stop can still signal it and
      // collect its real exit code.
      const int code = Stop();
      throw std::runtime_error("the server exited with " + std::to_string(code) +
                               " before listening: " + ErrorOutput());
    }
    line.append(buffer, static_cast<std::size_t>(got));
  }
  line.resize(line.find('\n'));

  static const std::regex Listening(R"(orvessa-server listening app=(\d+) cdn=(\d+))");
  std::smatch match;
  // The whole line must match: "orvessa-server listening app=4001 cdn=4002" gives 4001 and 4002.
  if (!std::regex_match(line, match, Listening)) {
    Stop();
    throw std::runtime_error("unexpected first line from the server: '" + line + "'");
  }
  appPort = std::stoi(match[1]);
  cdnPort = std::stoi(match[2]);
}

std::string ServerProcess::AppUrl() const { return "http://127.0.0.1:" + std::to_string(appPort); }

std::string ServerProcess::CdnUrl() const { return "http://127.0.0.1:" + std::to_string(cdnPort); }

// Reads the file anew on each call. Blank lines are skipped, and a log that does not exist yet
// gives an empty list.
std::vector<std::string> ServerProcess::RequestLogLines() const {
  std::vector<std::string> lines;
  std::ifstream in(requestLogPath);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) {
      lines.push_back(line);
    }
  }
  return lines;
}

std::string ServerProcess::ErrorOutput() const { return ReadFile(workDir + "/stderr.txt"); }

int ServerProcess::Stop(int signal) {
  int code = -1;
  if (pid > 0) {
    kill(pid, signal);
    auto ended = WaitUntil(pid, Clock::now() + StopGrace);
    if (!ended) {
      kill(pid, SIGKILL);
      ended = WaitUntil(pid, Clock::now() + StopGrace);
    }
    code = ended.value_or(-1);
    // Forgetting the pid makes a second Stop harmless, keeps a reused pid from being signalled and
    // lets Start run again.
    pid = -1;
  }
  if (outputFd >= 0) {
    close(outputFd);
    outputFd = -1;
  }
  return code;
}

ServerProcess::Outcome ServerProcess::Run(const std::vector<std::string>& args, std::string executable) {
  const std::string dir = MakeServerWorkDir();
  // A file rather than a pipe, so the child cannot block on a full pipe while nobody reads.
  const std::string outputPath = dir + "/stdout.txt";
  const int outputFd = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (outputFd < 0) {
    throw std::runtime_error("cannot create " + outputPath);
  }
  Outcome outcome;
  try {
    pid_t child = -1;
    try {
      child = Spawn(executable, args, outputFd, dir + "/stderr.txt");
    } catch (...) {
      close(outputFd);
      throw;
    }
    close(outputFd);
    auto ended = WaitUntil(child, Clock::now() + StartTimeout);
    if (!ended) {
      kill(child, SIGKILL);
      // Reaps the killed child before its folder is removed.
      WaitUntil(child, Clock::now() + StopGrace);
      throw std::runtime_error("the server did not exit by itself");
    }
    outcome.exitCode = *ended;
  } catch (...) {
    std::filesystem::remove_all(dir);
    throw;
  }
  outcome.output = ReadFile(outputPath);
  outcome.errorOutput = ReadFile(dir + "/stderr.txt");
  std::filesystem::remove_all(dir);
  return outcome;
}

}  // namespace testsupport
