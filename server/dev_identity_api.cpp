#include "dev_identity_api.h"

#include <openssl/evp.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <system_error>

#include "listener.h"
#include "url_form.h"

namespace server {

namespace {

constexpr std::int64_t MaxLifetime = 10LL * 366 * 24 * 3600;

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

// The claims are signed as JSON text, which holds UTF-8 only.
bool IsUtf8(const std::string& text) {
  try {
    (void)nlohmann::json(text).dump();
    return true;
  } catch (const nlohmann::json::type_error&) {
    return false;
  }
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
    if (!IsUtf8(email) || !IsUtf8(form["name"])) {
      Listener::AnswerText(response, 400, "email and name must be UTF-8 text");
      return;
    }
    // Tests ask for an already expired token with a negative lifetime. Bounded, so the
    // expiry time cannot overflow.
    std::int64_t lifetime = 3600;
    if (form.contains("expires_in")) {
      const auto& text = form["expires_in"];
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), lifetime);
      if (error != std::errc() || end != text.data() + text.size() || lifetime < -MaxLifetime ||
          lifetime > MaxLifetime) {
        Listener::AnswerText(response, 400, "expires_in must be a whole number of seconds within ten years");
        return;
      }
    }
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const auto id = FederatedId(provider, email);
    // "provider" tells the profile routes which of a record's identity slots is the user's.
    const nlohmann::json claims = {{"iss", IdentityKeys::Issuer},
                                   {"sub", id},
                                   {"aud", IdentityKeys::Audience},
                                   {"provider", provider},
                                   {"iat", now},
                                   {"exp", now + lifetime},
                                   {"email", email},
                                   {"name", form["name"]}};
    ApiContext::AnswerJson(
        response, {{"id", id}, {"name", form["name"]}, {"email", email}, {"id_token", context.Keys().Sign(claims)}});
  });
}

}  // namespace server
