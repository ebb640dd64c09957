#include "dev_identity_api.h"

#include <openssl/evp.h>

#include <chrono>
#include <map>
#include <stdexcept>
#include <string>

#include "listener.h"
#include "url_form.h"

namespace server {

namespace {

// Derived from the provider and e-mail, so a user keeps one id across runs of the server,
// shaped like each provider's own ids.
std::string FederatedId(const std::string& provider, const std::string& email) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  const std::string input = provider + "\n" + email;
  EVP_Digest(input.data(), input.size(), digest, &length, EVP_sha256(), nullptr);
  std::string id;
  if (provider == "google") {
    id = "1";
    for (unsigned int i = 0; i < 20; ++i) {
      id += static_cast<char>('0' + digest[i] % 10);
    }
  } else {
    static const char* hex = "0123456789abcdef";
    id = "001";
    id += '.';
    for (unsigned int i = 0; i < 16; ++i) {
      id += hex[digest[i] >> 4];
      id += hex[digest[i] & 15];
    }
    id += ".0420";
  }
  return id;
}

}  // namespace

DevIdentityApi::DevIdentityApi(const ApiContext& context) : context(context) {}

void DevIdentityApi::Register(Listener& app) {
  app.Post("/dev/identity/token", [this](const httplib::Request& request, httplib::Response& response) {
    if (!ApiContext::RequireLoopback(request, response)) {
      return;
    }
    std::map<std::string, std::string> form;
    try {
      form = UrlForm::DecodeByName(request.body);
    } catch (const std::invalid_argument& error) {
      Listener::AnswerText(response, 400, error.what());
      return;
    }
    const auto provider = form["provider"];
    const auto email = form["email"];
    if ((provider != "google" && provider != "apple") || email.empty()) {
      Listener::AnswerText(response, 400, "Needs provider \"google\" or \"apple\" and an email");
      return;
    }
    // Tests ask for an already expired token with a negative lifetime.
    long long lifetime = 3600;
    if (form.contains("expires_in")) {
      try {
        lifetime = std::stoll(form["expires_in"]);
      } catch (const std::exception&) {
        Listener::AnswerText(response, 400, "expires_in must be a number of seconds");
        return;
      }
    }
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const auto id = FederatedId(provider, email);
    const nlohmann::json claims = {
        {"iss", IdentityKeys::Issuer}, {"sub", id},      {"aud", IdentityKeys::Audience}, {"iat", now},
        {"exp", now + lifetime},       {"email", email}, {"name", form["name"]}};
    ApiContext::AnswerJson(
        response, {{"id", id}, {"name", form["name"]}, {"email", email}, {"id_token", context.Keys().Sign(claims)}});
  });
}

}  // namespace server
