#pragma once

#include <string>
#include <vector>

#include "fault_rule.h"

namespace server {

// Command line of orvessa-server.
struct ServerOptions {
  int appPort = 8640;
  int cdnPort = 8641;
  std::string contentDir;
  std::string requestLogPath;
  std::string token;
  // Empty: a temporary database that goes away with the server.
  std::string databasePath;
  // Empty: a temporary folder for voiced phrases that goes away with the server.
  std::string voiceDir;
  std::vector<FaultRule> faults;
  bool appDown = false;
  bool verbose = false;
  bool showHelp = false;

  // `args` excludes the program name. Throws std::invalid_argument naming the bad option.
  static ServerOptions Parse(const std::vector<std::string>& args);
  static std::string Usage();
};

}  // namespace server
