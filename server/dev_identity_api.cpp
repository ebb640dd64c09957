/*
 * Registers a loopback-only route that turns a posted form into a signed ID token. The form's
 * fields are checked step by step, and the first check that fails ends the request with a 400
 * before anything is signed. The provider picks the key that signs, and its issuer and audience
 * fill in when the form names none. The answer repeats the id, name and email beside the token
 * that carries them.
 */
#include "dev_identity_api.h"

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

// This is 316,224,000 seconds, counting each year as 366 days, and it bounds the lifetime in both
// directions.
constexpr std::int64_t MaxLifetime = 10LL * 366 * 24 * 3600;

// The claims are signed as JSON text, which holds UTF-8 only.
bool IsUtf8Text(const std::string& text) {
  // With its default settings dump throws type_error on invalid UTF-8, so the dump is the check
  // and its text is thrown away.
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
    // Find gives null for other providers, so this dereference relies on the check above.
    const auto& signer = *context.Keys().Find(provider);
    // Tests name another issuer or audience to get a token that is signed right but meant for
    // someone else.
    const auto issuer = form.contains("issuer") ? form["issuer"] : signer.IssuerName();
    const auto audience = form.contains("audience") ? form["audience"] : signer.AudienceName();
    // Reading a missing name through the map adds it as an empty string, so the name is optional.
    if (!IsUtf8Text(email) || !IsUtf8Text(form["name"])) {
      Listener::AnswerText(response, 400, "email and name must be UTF-8 text");
      return;
    }
    if (!IsUtf8Text(issuer) || !IsUtf8Text(audience)) {
      Listener::AnswerText(response, 400, "issuer and audience must be UTF-8 text");
      return;
    }
    // Tests ask for an already expired token with a negative lifetime. Bounded, so the
    // expiry time cannot overflow.
    std::int64_t lifetime = 3600;
    if (form.contains("expires_in")) {
      const auto& text = form["expires_in"];
      // The end check below refuses text such as 60s, where parsing stops at the s with 60 already
      // read.
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), lifetime);
      if (error != std::errc() || end != text.data() + text.size() || lifetime < -MaxLifetime ||
          lifetime > MaxLifetime) {
        Listener::AnswerText(response, 400, "expires_in must be a whole number of seconds within ten years");
        return;
      }
    }
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const auto id = IdentityProviders::FederatedId(provider, email);
    // With expires_in=-60, exp lies 60 seconds before iat.
    const nlohmann::json claims = {{"iss", issuer},         {"sub", id},      {"aud", audience},     {"iat", now},
                                   {"exp", now + lifetime}, {"email", email}, {"name", form["name"]}};
    ApiContext::AnswerJson(response,
                           {{"id", id}, {"name", form["name"]}, {"email", email}, {"id_token", signer.Sign(claims)}});
  });
}

}  // namespace server
