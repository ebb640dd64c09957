/*
 * Turns the command line into a ServerOptions, starting from the defaults and going through the
 * arguments once from left to right. Each argument is split into an option and perhaps a value
 * after "=", and the branch for the option then calls `value` or `noValue` to say whether it takes
 * one. A bad argument throws at once, and the content folder is checked last, when its final name
 * is known.
 */
#include "server_options.h"

#include <charconv>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

#ifndef ORVESSA_DEFAULT_TOKEN
#error "ORVESSA_DEFAULT_TOKEN must be defined by the build"
#endif
#ifndef ORVESSA_DEFAULT_CONTENT_DIR
// A relative path, so this default depends on the folder the server is started from.
#define ORVESSA_DEFAULT_CONTENT_DIR "./content"
#endif

namespace server {

namespace {

// The whole text must be the number: "80a" stops before the end, and "+80" or " 80" does not parse
// at all. "-5" parses but fails the range check. Port 0 is allowed and means a free port.
int ParsePort(const std::string& option, const std::string& text) {
  int port = -1;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, port);
  if (text.empty() || result.ec != std::errc() || result.ptr != end || port < 0 || port > 65535) {
    throw std::invalid_argument(option + " needs a port from 0 to 65535, not '" + text + "'");
  }
  return port;
}

}  // namespace

ServerOptions ServerOptions::Parse(const std::vector<std::string>& args) {
  ServerOptions options;
  options.contentDir = ORVESSA_DEFAULT_CONTENT_DIR;
  options.token = ORVESSA_DEFAULT_TOKEN;

  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string option = args[i];
    std::optional<std::string> inlineValue;
    // Only the first "=" splits, so "--db=a=b" gives the option "--db" and the value "a=b". A
    // single-dash option is not split, which makes "-h=x" an unknown option.
    if (const auto equals = option.find('='); option.starts_with("--") && equals != std::string::npos) {
      inlineValue = option.substr(equals + 1);
      option.resize(equals);
    }
    // Call this at most once per option, because without an inline value it moves `i` on to the
    // next argument. That argument is taken whatever it looks like: "--db --verbose" names a file
    // "--verbose".
    const auto value = [&]() -> std::string {
      if (inlineValue) {
        // An inline value may be empty, as in "--db=", and is then not looked for in the next
        // argument; branches that need some text check for that themselves.
        return *inlineValue;
      }
      if (i + 1 >= args.size()) {
        throw std::invalid_argument(option + " needs a value");
      }
      return args[++i];
    };
    const auto noValue = [&] {
      if (inlineValue) {
        throw std::invalid_argument(option + " takes no value");
      }
    };

    if (option == "--help" || option == "-h") {
      noValue();
      options.showHelp = true;
    } else if (option == "--app-port") {
      options.appPort = ParsePort(option, value());
    } else if (option == "--cdn-port") {
      options.cdnPort = ParsePort(option, value());
    } else if (option == "--content") {
      options.contentDir = value();
    } else if (option == "--request-log") {
      options.requestLogPath = value();
      if (options.requestLogPath.empty()) {
        throw std::invalid_argument("--request-log needs a file name");
      }
    } else if (option == "--db") {
      options.databasePath = value();
      // An empty path stands for a temporary database in ServerOptions, so an empty value here is
      // refused instead of silently dropping the data at the end. The voice folder follows the
      // same rule.
      if (options.databasePath.empty()) {
        throw std::invalid_argument("--db needs a file name");
      }
    } else if (option == "--voice-dir") {
      options.voiceDir = value();
      if (options.voiceDir.empty()) {
        throw std::invalid_argument("--voice-dir needs a folder name");
      }
    } else if (option == "--token") {
      options.token = value();
      if (options.token.empty() || options.token.find_first_of(" \t\r\n") != std::string::npos) {
        throw std::invalid_argument("--token needs a value without spaces");
      }
    } else if (option == "--fault") {
      // Rules add up in the order given, while for the other options with a value the last one
      // wins.
      options.faults.push_back(FaultRule::Parse(value()));
    } else if (option == "--app-down") {
      noValue();
      options.appDown = true;
    } else if (option == "--verbose") {
      noValue();
      options.verbose = true;
    } else {
      // No value has been taken on this path, so `i` still points to the argument and the message
      // shows it whole, with any "=" part.
      throw std::invalid_argument("unknown option '" + args[i] + "'");
    }
  }

  // Help must work without a content folder. Other mistakes on the same command line still throw,
  // even with "--help".
  if (!options.showHelp) {
    std::error_code error;
    // With the error code, a path that cannot be examined counts as no folder and gives the
    // message below, not a filesystem_error.
    if (!std::filesystem::is_directory(options.contentDir, error)) {
      throw std::invalid_argument("content folder '" + options.contentDir + "' does not exist (use --content DIR)");
    }
  }
  return options;
}

// The default folder is joined in as a neighbouring literal, so its macro must be a string
// literal. The default ports are written out here and must be changed together with those in
// ServerOptions.
std::string ServerOptions::Usage() {
  return "Usage: orvessa-server [options]\n"
         "Stand-in application server and CDN on 127.0.0.1.\n"
         "\n"
         "  --app-port N          application server port (default 8640, 0 picks a free one)\n"
         "  --cdn-port N          CDN port (default 8641, 0 picks a free one)\n"
         "  --content DIR         content folder (default " ORVESSA_DEFAULT_CONTENT_DIR
         ")\n"
         "  --db FILE             keep the API's data in the SQLite file FILE (default: a temporary one)\n"
         "  --voice-dir DIR       keep voiced own phrases and their archives in DIR (default: a temporary folder)\n"
         "  --token TOKEN         API token expected in the \"Token\" header\n"
         "  --request-log FILE    append one JSON line per request to FILE\n"
         "  --fault RULE          inject a fault; repeatable. RULE is\n"
         "                          app|cdn:PATH-PREFIX=status:N|delay:SECONDS|drop:BYTES\n"
         "  --app-down            do not start the application listener at all\n"
         "  --verbose             log requests to standard error\n"
         "  --help                show this text\n"
         "\n"
         "Prints \"orvessa-server listening app=<port> cdn=<port>\" once both listen.\n"
         "Application listener: /app-data/X serves DIR/X, /api/... routes,\n"
         "  /__faults (GET, POST one rule, DELETE all), /__actions (GET, DELETE) and\n"
         "  /__echo (GET, POST, PUT, DELETE: answers the method, headers and body it got),\n"
         "  /__voicing (GET: how many own phrases were synthesised and taken from the cache).\n"
         "CDN listener: /X serves DIR/X. In .json files {{CDN_BASE}} and {{APP_BASE}}\n"
         "  become the listeners' base URLs.\n";
}

}  // namespace server
