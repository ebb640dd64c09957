/*
 * Plays the OAuth sign-in of two providers, from the authorization page to signed ID tokens. A
 * valid request is shown as a form whose hidden fields bring the request back in the POST;
 * allowing it stores a one-minute code and redirects with it. The token route trades that code and
 * its verifier for tokens, or renews them from a stored refresh token. Pending codes are shared
 * between request threads under a mutex and vanish with the process, while refresh grants live in
 * the database.
 */
#include "oauth_provider_api.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cctype>
#include <stdexcept>
#include <vector>

#include "identity_providers.h"
#include "listener.h"
#include "url_form.h"

namespace server {

namespace {

using Form = std::map<std::string, std::string>;

// Gives 256 random bits as URL-friendly text, used for codes, access tokens and refresh tokens. It
// throws when the generator fails, so a token is never made from an unfilled buffer.
std::string RandomToken() {
  unsigned char bytes[32];
  if (RAND_bytes(bytes, sizeof bytes) != 1) {
    throw std::runtime_error("no random bytes for a sign-in token");
  }
  return IdentityKeys::Base64Url(std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

// Returns the raw 32 bytes, not hex. They can include zero bytes, hence the explicit length;
// callers encode the result before storing or comparing it.
std::string Sha256(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
  return std::string(reinterpret_cast<const char*>(digest), length);
}

// Refresh tokens are kept only as digests, so the database alone signs nobody in.
std::string Digest(const std::string& token) { return IdentityKeys::Base64Url(Sha256(token)); }

// Makes text fit for HTML content and for quoted attribute values. Each input character is looked
// at once, so the ampersands it writes are not escaped again: a"b becomes a&quot;b.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Percent-encodes a query value, byte by byte, leaving only the unreserved characters. The
// unsigned type matters: byte 0xC3 gives indexes 12 and 3, thus %C3, where a negative char would
// index outside the table.
std::string Encode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Lets the JSON library judge the text: by default dump throws type_error on a string that is not
// valid UTF-8. The e-mail and name must pass, as they later become JSON claims.
bool IsUtf8(const std::string& text) {
  try {
    (void)nlohmann::json(text).dump();
    return true;
  } catch (const nlohmann::json::type_error&) {
    return false;
  }
}

// A native application's redirect: its own listener on the loopback address, any port.
bool IsLoopbackRedirect(const std::string& uri) {
  const std::string prefix = "http://127.0.0.1:";
  if (!uri.starts_with(prefix)) {
    return false;
  }
  std::size_t at = prefix.size();
  const std::size_t digits = at;
  while (at < uri.size() && std::isdigit(static_cast<unsigned char>(uri[at]))) {
    ++at;
  }
  // The port needs one to five digits and a slash right after them. A port followed by other text,
  // such as 80@host, is refused, since the part before the @ would then no longer be the address.
  if (at == digits || at - digits > 5 || at == uri.size() || uri[at] != '/') {
    return false;
  }
  // The answer is appended to this text as a query, so a fragment is refused: parameters after a #
  // would not reach the application's listener. Spaces, control characters and non-ASCII bytes
  // have no place in a Location header.
  for (; at < uri.size(); ++at) {
    const unsigned char c = static_cast<unsigned char>(uri[at]);
    if (c <= ' ' || c == '#' || c == '"' || c == '<' || c == '>' || c >= 0x7f) {
      return false;
    }
  }
  return true;
}

// The length and alphabet PKCE sets for a verifier, applied to the challenge as well. A SHA-256
// challenge is 32 bytes, which take exactly 43 base64url characters, so it just meets the lower
// bound.
bool IsPkceText(const std::string& text) {
  if (text.size() < 43 || text.size() > 128) {
    return false;
  }
  for (unsigned char c : text) {
    if (!std::isalnum(c) && c != '-' && c != '.' && c != '_' && c != '~') {
      return false;
    }
  }
  return true;
}

// What is wrong with an authorization request, or nothing. Such a request is answered here,
// never sent to its redirect, which is not known to be the application's.
std::string RequestFault(const IdentityKeys& signer, const Form& fields) {
  // A missing field reads as empty, so the checks below refuse it in the same way as a wrong
  // value.
  const auto field = [&](const char* name) {
    const auto found = fields.find(name);
    return found == fields.end() ? std::string() : found->second;
  };
  if (field("response_type") != "code") {
    return "response_type must be \"code\"";
  }
  if (field("client_id") != signer.AudienceName()) {
    return "unknown client_id";
  }
  if (!IsLoopbackRedirect(field("redirect_uri"))) {
    return "redirect_uri must be a loopback address http://127.0.0.1:PORT/PATH";
  }
  if (field("state").empty() || field("state").size() > 512) {
    return "a state is needed";
  }
  if (field("code_challenge_method") != "S256" || !IsPkceText(field("code_challenge"))) {
    return "a code_challenge with code_challenge_method \"S256\" is needed";
  }
  return {};
}

// Ends with the body element open; both kinds of page append their content and close it.
const char* PageHead =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Sign in</title><style>"
    "body{font-family:sans-serif;background:#15122b;color:#eee;display:flex;justify-content:center;padding:3em}"
    "form{background:#241f45;padding:2em;border-radius:12px;min-width:18em}"
    "input[type=email],input[type=text]{width:100%;margin:.3em 0 1em;padding:.5em}"
    "button{padding:.6em 1.4em;margin-right:.6em}</style></head><body>";

// The form names no action, so the browser posts it back to the address of the page, and with it
// to the same provider. The values come from the request, which is why they are escaped.
std::string AuthorizationPage(const std::string& provider, const Form& fields) {
  std::string page = PageHead;
  page += "<form method=\"post\"><h2>Sign in with " + std::string(provider == "google" ? "Google" : "Apple") +
          "</h2><p>Orvessa asks for your name and e-mail address.</p>";
  for (const char* name :
       {"response_type", "client_id", "redirect_uri", "state", "code_challenge", "code_challenge_method", "scope"}) {
    const auto found = fields.find(name);
    if (found != fields.end()) {
      page += "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" + Escape(found->second) + "\">";
    }
  }
  // Only the pressed button sends its value, so "answer" tells the two apart. Cancel skips the
  // browser's validation, otherwise the required e-mail would have to be filled in first.
  page +=
      "<label>E-mail<input type=\"email\" name=\"email\" required></label>"
      "<label>Name<input type=\"text\" name=\"name\"></label>"
      "<button type=\"submit\" name=\"answer\" value=\"allow\">Sign in</button>"
      "<button type=\"submit\" name=\"answer\" value=\"cancel\" formnovalidate>Cancel</button>"
      "</form></body></html>";
  return page;
}

void AnswerPage(httplib::Response& response, int status, const std::string& text) {
  response.status = status;
  response.set_content(std::string(PageHead) + "<p>" + Escape(text) + "</p></body></html>", "text/html; charset=utf-8");
}

void AnswerError(httplib::Response& response, const std::string& error, const std::string& description) {
  ApiContext::AnswerJson(response, {{"error", error}, {"error_description", description}}, 400);
  response.set_header("Cache-Control", "no-store");
}

// Flattens the multimap of query parameters; when a name is repeated, the last value wins, so
// a=1&a=2 gives 2.
Form RequestParams(const httplib::Request& request) {
  Form fields;
  for (const auto& [name, value] : request.params) {
    fields[name] = value;
  }
  return fields;
}

}  // namespace

// Keeps only a reference, so the context must outlive this object. An existing table is left as it
// is, and refresh tokens issued before a restart go on working.
OAuthProviderApi::OAuthProviderApi(const ApiContext& context) : context(context) {
  context.Db().Execute(
      "CREATE TABLE IF NOT EXISTS oauth_grant (token_digest TEXT PRIMARY KEY, provider TEXT NOT NULL, "
      "client_id TEXT NOT NULL, email TEXT NOT NULL, name TEXT NOT NULL)");
}

void OAuthProviderApi::Register(Listener& app) {
  // The group becomes matches[1], the provider name. Because only these two names can match, the
  // handlers dereference the result of Find unchecked; a name added here must also be known to
  // Keys().
  const std::string root = R"(/oauth/(google|apple)/)";
  app.Get(root + "authorize", [this](const httplib::Request& request, httplib::Response& response) {
    const std::string provider = request.matches[1];
    const auto fields = RequestParams(request);
    if (const auto fault = RequestFault(*context.Keys().Find(provider), fields); !fault.empty()) {
      AnswerPage(response, 400, "The sign-in request is not valid: " + fault);
      return;
    }
    response.set_header("Cache-Control", "no-store");
    response.set_content(AuthorizationPage(provider, fields), "text/html; charset=utf-8");
  });
  app.Post(root + "authorize", [this](const httplib::Request& request, httplib::Response& response) {
    Authorize(request.matches[1], request, response);
  });
  app.Post(root + "token", [this](const httplib::Request& request, httplib::Response& response) {
    Token(request.matches[1], request, response);
  });
  app.Post(root + "revoke", [this](const httplib::Request& request, httplib::Response& response) {
    Form form;
    try {
      form = UrlForm::DecodeByName(request.body);
    } catch (const std::invalid_argument& error) {
      AnswerError(response, "invalid_request", error.what());
      return;
    }
    // An unknown token is revoked already (RFC 7009): the answer is the same.
    context.Db().Execute("DELETE FROM oauth_grant WHERE token_digest = ? AND provider = ?",
                         {Digest(form["token"]), std::string(request.matches[1])});
    response.status = 200;
  });
  app.Get(root + "jwks", [this](const httplib::Request& request, httplib::Response& response) {
    ApiContext::AnswerJson(response, {{"keys", {context.Keys().Find(request.matches[1])->Jwk()}}});
  });
}

// Handles the submitted form. Until the request fields have passed RequestFault, problems are
// shown as a page; cancel, fail and success then go to the redirect, while a bad answer or e-mail
// still gets a page.
void OAuthProviderApi::Authorize(const std::string& provider, const httplib::Request& request,
                                 httplib::Response& response) {
  Form form;
  try {
    form = UrlForm::DecodeByName(request.body);
  } catch (const std::invalid_argument& error) {
    AnswerPage(response, 400, error.what());
    return;
  }
  // Checked anew because the hidden fields come back from the client and need not be those the GET
  // approved.
  if (const auto fault = RequestFault(*context.Keys().Find(provider), form); !fault.empty()) {
    AnswerPage(response, 400, "The sign-in request is not valid: " + fault);
    return;
  }
  // These references stay valid while later form[...] lookups insert missing names, since a
  // std::map does not move its elements.
  const auto& redirect = form["redirect_uri"];
  // A redirect ending in /cb gets ?code=...&state=..., while one ending in /cb?x=1 gets
  // &code=...&state=..., keeping its own query.
  const std::string joiner = redirect.find('?') == std::string::npos ? "?" : "&";
  const std::string state = "&state=" + Encode(form["state"]);
  const auto& answer = form["answer"];
  if (answer == "cancel" || answer == "fail") {
    response.set_redirect(redirect + joiner + "error=" + (answer == "cancel" ? "access_denied" : "server_error") +
                          state);
    return;
  }
  if (answer != "allow") {
    AnswerPage(response, 400, "Choose Sign in or Cancel");
    return;
  }
  const auto& email = form["email"];
  if (email.empty() || email.find('@') == std::string::npos || !IsUtf8(email) || !IsUtf8(form["name"])) {
    AnswerPage(response, 400, "An e-mail address is needed, and the name must be UTF-8 text");
    return;
  }
  const auto code = RandomToken();
  {
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex);
    // Expired codes are dropped whenever a new one is issued, so abandoned sign-ins do not pile
    // up. Between issues they stay in the map, which is why Token checks the expiry too.
    std::erase_if(codes, [now](const auto& entry) { return entry.second.expires <= now; });
    // Filled by position: the values must follow the field order of Grant. Six of them are
    // strings, so a swapped pair would still compile.
    codes[code] = Grant{provider,
                        form["client_id"],
                        redirect,
                        form["code_challenge"],
                        email,
                        form["name"],
                        now + std::chrono::seconds(60)};
  }
  response.set_redirect(redirect + joiner + "code=" + Encode(code) + state);
}

// Answers both grant types after checking the client. A code yields a first refresh token along
// with the ID token; a renewal reads the user from the stored grant and returns a refresh token
// only when it was replaced.
void OAuthProviderApi::Token(const std::string& provider, const httplib::Request& request,
                             httplib::Response& response) {
  Form form;
  try {
    form = UrlForm::DecodeByName(request.body);
  } catch (const std::invalid_argument& error) {
    AnswerError(response, "invalid_request", error.what());
    return;
  }
  const auto& signer = *context.Keys().Find(provider);
  if (form["client_id"] != signer.AudienceName()) {
    AnswerError(response, "invalid_client", "unknown client_id");
    return;
  }
  if (form["grant_type"] == "authorization_code") {
    // The grant is copied out and erased under the lock, and the checks run on the copy. Two
    // requests with the same code therefore cannot both find it.
    std::optional<Grant> grant;
    {
      // A code is spent by its first use, right or wrong.
      std::lock_guard lock(mutex);
      if (const auto found = codes.find(form["code"]); found != codes.end()) {
        grant = found->second;
        codes.erase(found);
      }
    }
    // The code must come back to the provider, client and redirect it was issued for. All
    // mismatches share one answer, which does not tell which part was wrong.
    if (!grant || grant->expires <= std::chrono::steady_clock::now() || grant->provider != provider ||
        grant->clientId != form["client_id"] || grant->redirectUri != form["redirect_uri"]) {
      AnswerError(response, "invalid_grant", "unknown, used or expired code");
      return;
    }
    // Hashing the verifier must reproduce the challenge sent at the start, which ties the code to
    // the application that asked for it. A wrong verifier has already used up the code, so the
    // sign-in must start over.
    if (!IsPkceText(form["code_verifier"]) ||
        IdentityKeys::Base64Url(Sha256(form["code_verifier"])) != grant->challenge) {
      AnswerError(response, "invalid_grant", "the code_verifier does not match the code_challenge");
      return;
    }
    // Built before the insert, so if signing throws, no grant is left for a refresh token the
    // client never received.
    auto answer = TokenAnswer(provider, grant->email, grant->name);
    const auto refresh = RandomToken();
    context.Db().Execute(
        "INSERT INTO oauth_grant (token_digest, provider, client_id, email, name) VALUES (?, ?, ?, ?, ?)",
        {Digest(refresh), provider, grant->clientId, grant->email, grant->name});
    answer["refresh_token"] = refresh;
    ApiContext::AnswerJson(response, answer);
    response.set_header("Cache-Control", "no-store");
    return;
  }
  if (form["grant_type"] == "refresh_token") {
    const auto digest = Digest(form["refresh_token"]);
    std::vector<Database::Row> rows;
    // Stays empty unless the token is replaced; the answer below uses that to decide whether to
    // include a refresh_token.
    std::string rotated;
    // Read and replaced in one transaction, so two renewals with one token cannot both win.
    context.Db().InTransaction([&] {
      rows = context.Db().Query(
          "SELECT email, name FROM oauth_grant WHERE token_digest = ? AND provider = ? AND client_id = ?",
          {digest, provider, form["client_id"]});
      // This return leaves only the lambda. An unknown token is reported after the transaction,
      // and without rotation the stored row stays unchanged.
      if (rows.empty() || !RotatesRefreshTokens(provider)) return;
      rotated = RandomToken();
      context.Db().Execute("UPDATE oauth_grant SET token_digest = ? WHERE token_digest = ? AND provider = ?",
                           {Digest(rotated), digest, provider});
    });
    if (rows.empty()) {
      AnswerError(response, "invalid_grant", "unknown or revoked refresh token");
      return;
    }
    auto answer = TokenAnswer(provider, rows[0][0], rows[0][1]);
    if (!rotated.empty()) answer["refresh_token"] = rotated;
    ApiContext::AnswerJson(response, answer);
    response.set_header("Cache-Control", "no-store");
    return;
  }
  AnswerError(response, "unsupported_grant_type", "grant_type must be authorization_code or refresh_token");
}

// Shared by the code exchange and the renewal, so both give the same claims with fresh times. The
// access token is random and is not recorded here; the caller adds any refresh token.
nlohmann::ordered_json OAuthProviderApi::TokenAnswer(const std::string& provider, const std::string& email,
                                                     const std::string& name) {
  const auto& signer = *context.Keys().Find(provider);
  // The claims need Unix time, hence the system clock rather than the steady one used for codes.
  // An iat of 1000 gives an exp of 4600.
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  const nlohmann::json claims = {{"iss", signer.IssuerName()},
                                 {"sub", IdentityProviders::FederatedId(provider, email)},
                                 {"aud", signer.AudienceName()},
                                 {"iat", now},
                                 {"exp", now + IdTokenSeconds},
                                 {"email", email},
                                 {"name", name}};
  return {{"access_token", RandomToken()},
          {"token_type", "Bearer"},
          {"expires_in", IdTokenSeconds},
          {"id_token", signer.Sign(claims)}};
}

}  // namespace server
