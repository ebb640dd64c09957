// Any bytes sent as one connection to the stand-in server's listeners are answered, every
// request as the routes decide; none may crash it or make a route throw (which httplib would
// turn into a 500 "Internal error").
//
// Each input gets a fresh server (empty database, no fault rules), so an input replays alone.
// The bytes reach httplib's own request reading through an in-memory stream, from a client on
// this machine; the key pair is made once, and "@@ID_TOKEN_A@@" / "@@ID_TOKEN_B@@" in the input
// stand for valid ID tokens of two users, which the fuzzer could never sign itself.
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "identity_providers.h"
#include "orvessa_server.h"
#include "server_options.h"

namespace {

constexpr const char* AppToken = "FuzzAppToken0123456789abcdefghijklmnopqr";

class InputStream : public httplib::Stream {
 public:
  InputStream(std::string_view input, int localPort) : input_(input), localPort_(localPort) {}

  bool is_readable() const override { return position_ < input_.size(); }
  bool is_writable() const override { return true; }
  ssize_t read(char* ptr, size_t size) override {
    const std::size_t n = std::min(size, input_.size() - position_);
    std::memcpy(ptr, input_.data() + position_, n);
    position_ += n;
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char*, size_t size) override { return static_cast<ssize_t>(size); }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 50000;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = localPort_;
  }
  socket_t socket() const override { return INVALID_SOCKET; }

 private:
  std::string_view input_;
  std::size_t position_ = 0;
  int localPort_;
};

struct Fixture {
  std::filesystem::path folder;
  std::shared_ptr<const server::IdentityProviders> keys = std::make_shared<const server::IdentityProviders>();
  std::string tokenA;
  std::string tokenB;

  Fixture() {
    char name[] = "/tmp/orvessa-http-fuzz-XXXXXX";
    folder = mkdtemp(name);
    const auto content = folder / "content";
    std::filesystem::create_directories(content / "data" / "700");
    std::ofstream(content / "data" / "700" / "config.json") << R"({"cdn": "{{CDN_BASE}}", "app": "{{APP_BASE}}"})";
    std::ofstream(content / "data" / "700" / "en.zip", std::ios::binary) << std::string("PK\x05\x06", 4);
    tokenA = Token("google", "1000000000000000000001");
    tokenB = Token("apple", "001.00000000000000000000000000000001.0420");
  }
  ~Fixture() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  std::string Token(const std::string& provider, const std::string& subject) const {
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const auto& signer = *keys->Find(provider);
    return signer.Sign({{"iss", signer.IssuerName()},
                        {"aud", signer.AudienceName()},
                        {"sub", subject},
                        {"provider", provider},
                        {"iat", now},
                        {"exp", now + 24 * 3600},
                        {"email", provider + "@example.com"}});
  }
};

void ReplaceAll(std::string& text, std::string_view marker, const std::string& value) {
  for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size())) {
    text.replace(at, marker.size(), value);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Fixture fixture;
  std::string input(reinterpret_cast<const char*>(data), size);
  ReplaceAll(input, "@@ID_TOKEN_A@@", fixture.tokenA);
  ReplaceAll(input, "@@ID_TOKEN_B@@", fixture.tokenB);

  server::ServerOptions options;
  options.contentDir = (fixture.folder / "content").string();
  options.databasePath = ":memory:";
  options.token = AppToken;
  server::OrvessaServer orvessa(options, fixture.keys);
  // Never started, and stopped so that a delay rule the input posts is not waited out.
  orvessa.Stop();

  // The listeners' only output is the line of a route that threw.
  std::ostringstream errors;
  std::streambuf* const stderrBuffer = std::cerr.rdbuf(errors.rdbuf());
  InputStream toApp(input, options.appPort);
  orvessa.AppListener()->ServeConnection(toApp);
  InputStream toCdn(input, options.cdnPort);
  orvessa.CdnListener().ServeConnection(toCdn);
  std::cerr.rdbuf(stderrBuffer);

  if (!errors.str().empty()) {
    std::fprintf(stderr, "a route threw: %s\n", errors.str().c_str());
    std::abort();
  }
  return 0;
}
