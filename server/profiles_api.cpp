/*
 * Serves reading, creating and updating one user record per signed-in account, stored in the
 * SQLite table profile. Constructing the object first brings the table to its present layout, and
 * Register then adds the three routes. Each route gets its owner from the ID token through
 * RequireOwner and uses that owner's provider and subject as the row key, so the address and the
 * body are only compared with it. The writing routes also need the API token, and they read and
 * write within one transaction, with refusals answered after it ends.
 */
#include "profiles_api.h"

#include <string>
#include <string_view>

#include "listener.h"

namespace server {

namespace {

// The identity slots a profile names; only the slot of the token's provider may hold an id.
constexpr const char* IdentitySlots[] = {"apple_user_id", "google_user_id", "vk_user_id", "yandex_user_id"};

// A missing field and one that is not a string both give an empty text, so callers test for both
// with one comparison.
std::string Text(const nlohmann::ordered_json& record, const char* name) {
  const auto found = record.find(name);
  return found != record.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// True when no slot names anyone but `owner`, so a record can never claim another user's id.
bool NamesOnly(const nlohmann::ordered_json& record, const ProfilesApi::Owner& owner) {
  for (const char* slot : IdentitySlots) {
    const auto found = record.find(slot);
    // A slot that is missing, null or empty claims nobody. A record with no slot filled passes
    // too, since the row's key comes from the token and not from the record.
    if (found == record.end() || found->is_null() || (found->is_string() && found->get<std::string>().empty())) {
      continue;
    }
    // For a Google owner "g1", google_user_id "g1" passes, while "g2" there or any id in
    // apple_user_id is refused. RequireOwner gives only the Google and Apple slots, so a filled
    // vk_user_id or yandex_user_id is refused for every owner.
    if (std::string_view(slot) != owner.slot || !found->is_string() || found->get<std::string>() != owner.subject) {
      return false;
    }
  }
  return true;
}

void CreateTable(Database& db) {
  db.Execute(
      "CREATE TABLE IF NOT EXISTS profile (id INTEGER PRIMARY KEY AUTOINCREMENT, provider TEXT NOT NULL, "
      "subject TEXT NOT NULL, inner_user_id TEXT NOT NULL, record TEXT NOT NULL, UNIQUE (provider, subject))");
}

// Files of earlier runs keyed profiles by inner_user_id; each row moves to the user its slots name,
// the first row kept when several name the same user.
void MoveToSubjectKeys(Database& db) {
  // The column google_user_id exists only in the old layout. A new file has no table and so gives
  // no rows, and a moved table lacks the column, so the move does not run again.
  const bool keyedByDevice =
      !db.Query("SELECT 1 FROM pragma_table_info('profile') WHERE name = 'google_user_id'").empty();
  if (!keyedByDevice) {
    return;
  }
  db.InTransaction([&] {
    db.Execute("ALTER TABLE profile RENAME TO profile_by_device");
    CreateTable(db);
    // A row with both ids goes to the Google user, and a row with neither is left behind and goes
    // with the old table. The order by id decides which duplicate stays: if rows 3 and 7 both name
    // Google user "g1", row 3 goes in first and the UNIQUE key makes the insert ignore row 7.
    db.Execute(
        "INSERT OR IGNORE INTO profile (id, provider, subject, inner_user_id, record) "
        "SELECT id, CASE WHEN google_user_id <> '' THEN 'google' ELSE 'apple' END, "
        "CASE WHEN google_user_id <> '' THEN google_user_id ELSE apple_user_id END, inner_user_id, record "
        "FROM profile_by_device WHERE google_user_id <> '' OR apple_user_id <> '' ORDER BY id");
    db.Execute("DROP TABLE profile_by_device");
  });
}

}  // namespace

ProfilesApi::ProfilesApi(const ApiContext& context) : context(context) {
  MoveToSubjectKeys(context.Db());
  // Makes the table in a new file; after a move it exists already and this changes nothing.
  CreateTable(context.Db());
}

std::optional<ProfilesApi::Owner> ProfilesApi::RequireOwner(const httplib::Request& request,
                                                            httplib::Response& response) const {
  // RequireIdentity has written the refusal to the response when it gives no claims, so callers
  // just return.
  const auto claims = context.RequireIdentity(request, response);
  if (!claims) {
    return std::nullopt;
  }
  const auto provider = claims->find("provider");
  // A provider claim that is missing or no string becomes an empty name, which matches no slot and
  // ends in the 401 below.
  const std::string name = provider != claims->end() && provider->is_string() ? provider->get<std::string>() : "";
  const char* slot = name == "google" ? "google_user_id" : name == "apple" ? "apple_user_id" : nullptr;
  if (slot == nullptr) {
    Listener::AnswerText(response, 401, "The ID token names no sign-in provider");
    return std::nullopt;
  }
  // This relies on RequireIdentity giving claims with a string "sub". The slot points to a string
  // literal, so it stays valid however long the Owner is kept.
  return Owner{name, (*claims)["sub"].get<std::string>(), slot};
}

void ProfilesApi::Register(Listener& app) {
  // The body limit of a whole user record.
  constexpr auto Record = Listener::ProfileBodyLimit;
  // The lookup takes the ID token alone, as the application sends it.
  app.Get(R"(/api/profiles/([^/]+)/app)", [this](const httplib::Request& request, httplib::Response& response) {
    const auto owner = RequireOwner(request, response);
    if (!owner) {
      return;
    }
    // The address carries only the subject; the provider for the lookup comes from the token, so
    // equal subjects of two providers stay apart.
    if (request.matches[1] != owner->subject) {
      Listener::AnswerText(response, 403, "The ID token names another user");
      return;
    }
    const auto rows = context.Db().Query("SELECT record FROM profile WHERE provider = ? AND subject = ?",
                                         {owner->provider, owner->subject});
    if (rows.empty()) {
      Listener::AnswerText(response, 404, "No profile for this user");
      return;
    }
    response.set_content(rows[0][0], "application/json");
  });

  app.Post("/api/profiles/", Record, [this](const httplib::Request& request, httplib::Response& response) {
    if (!context.RequireToken(request, response)) {
      return;
    }
    const auto owner = RequireOwner(request, response);
    if (!owner) {
      return;
    }
    // With exceptions turned off, a body that is not JSON parses to a discarded value, which is no
    // object and so gets the 400.
    auto record = nlohmann::ordered_json::parse(request.body, nullptr, false);
    if (!record.is_object() || Text(record, "inner_user_id").empty()) {
      Listener::AnswerText(response, 400, "Expected a JSON profile with an inner_user_id");
      return;
    }
    if (!NamesOnly(record, *owner)) {
      Listener::AnswerText(response, 403, "The profile is not for the user of the ID token");
      return;
    }
    Database& db = context.Db();
    std::string answer;
    bool exists = false;
    // The check and the insert share a transaction, so a second request for the same user should
    // find the first one's row and get the 409.
    db.InTransaction([&] {
      // Several accounts may sign in on one device, so inner_user_id is shared, never a key.
      exists = !db.Query("SELECT 1 FROM profile WHERE provider = ? AND subject = ?", {owner->provider, owner->subject})
                    .empty();
      if (exists) {
        return;
      }
      // The id is known only after the insert, so the row starts with an empty record and is
      // completed below. Row 7 then holds a record with "id": "7", a string, in place of any id
      // the application sent.
      const auto id = db.Execute("INSERT INTO profile (provider, subject, inner_user_id, record) VALUES (?, ?, ?, '')",
                                 {owner->provider, owner->subject, Text(record, "inner_user_id")});
      // The one change the server makes: the id it assigns.
      record["id"] = std::to_string(id);
      // The same text is stored and answered, so a later lookup returns exactly what the creator
      // received.
      answer = record.dump();
      db.Execute("UPDATE profile SET record = ? WHERE id = ?", {answer, std::to_string(id)});
    });
    if (exists) {
      Listener::AnswerText(response, 409, "This user has a profile already");
      return;
    }
    response.set_content(answer, "application/json");
  });

  app.Put(R"(/api/profiles/([^/]+))", Record, [this](const httplib::Request& request, httplib::Response& response) {
    if (!context.RequireToken(request, response)) {
      return;
    }
    const auto owner = RequireOwner(request, response);
    if (!owner) {
      return;
    }
    const std::string innerUserId = request.matches[1];
    const auto record = nlohmann::ordered_json::parse(request.body, nullptr, false);
    // The address part has at least one character, so a record without inner_user_id, read as an
    // empty text, never matches it.
    if (!record.is_object() || Text(record, "inner_user_id") != innerUserId) {
      Listener::AnswerText(response, 400, "Expected a JSON profile with the inner_user_id of the address");
      return;
    }
    if (!NamesOnly(record, *owner)) {
      Listener::AnswerText(response, 403, "The profile is not for the user of the ID token");
      return;
    }
    Database& db = context.Db();
    int status = 200;
    db.InTransaction([&] {
      // The row is found by the token's user, not by the address, because other accounts may share
      // the same inner_user_id.
      const auto rows = db.Query("SELECT id, inner_user_id FROM profile WHERE provider = ? AND subject = ?",
                                 {owner->provider, owner->subject});
      if (rows.empty()) {
        status = 404;
        return;
      }
      // The address must equal the stored value, and the body was checked against the address, so
      // an update cannot change inner_user_id.
      if (rows[0][1] != innerUserId) {
        status = 403;
        return;
      }
      // The body is stored as it was sent, not dumped again from the parsed record, which served
      // only for the checks.
      db.Execute("UPDATE profile SET record = ? WHERE id = ?", {request.body, rows[0][0]});
    });
    if (status == 404) {
      Listener::AnswerText(response, 404, "No profile for this user");
    } else if (status == 403) {
      Listener::AnswerText(response, 403, "The address names another profile than the ID token's user's");
    } else {
      ApiContext::AnswerSuccess(response);
    }
  });
}

}  // namespace server
