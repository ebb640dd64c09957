#pragma once

#include <sys/types.h>

#include <csignal>
#include <string>
#include <vector>

namespace testsupport {

// Runs the real orvessa-server as a child process for a test and stops it when the test ends.
class ServerProcess {
 public:
  struct Outcome {
    int exitCode = -1;
    std::string output;
    std::string errorOutput;
  };

  explicit ServerProcess(std::string executable = DefaultExecutable());
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Adds "--app-port 0", "--cdn-port 0" and a request log of its own unless `args` sets them,
  // then waits for the "listening" line. Throws std::runtime_error, with the server's standard
  // error, when the server exits first or says nothing within ten seconds.
  void Start(const std::vector<std::string>& args);

  int AppPort() const { return appPort; }
  int CdnPort() const { return cdnPort; }
  std::string AppUrl() const;
  std::string CdnUrl() const;
  pid_t Pid() const { return pid; }

  std::vector<std::string> RequestLogLines() const;
  std::string ErrorOutput() const;

  // Sends `signal`, then SIGKILL after five seconds. Returns the exit code (128 + signal when
  // killed by one), or -1 when nothing was running.
  int Stop(int signal = SIGTERM);

  // Runs the server to its end, for example to check how it refuses bad options.
  static Outcome Run(const std::vector<std::string>& args, std::string executable = DefaultExecutable());
  static std::string DefaultExecutable();

 private:
  std::string executable;
  std::string workDir;
  std::string requestLogPath;
  pid_t pid = -1;
  int outputFd = -1;
  int appPort = 0;
  int cdnPort = 0;
};

}  // namespace testsupport
