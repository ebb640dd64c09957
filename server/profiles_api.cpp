#include "profiles_api.h"

#include <string>

#include "listener.h"

namespace server {

namespace {

std::string Text(const nlohmann::ordered_json& record, const char* name) {
  const auto found = record.find(name);
  return found != record.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// True when the record belongs to the federated user `subject`.
bool Owns(const nlohmann::ordered_json& record, const std::string& subject) {
  return Text(record, "google_user_id") == subject || Text(record, "apple_user_id") == subject;
}

}  // namespace

ProfilesApi::ProfilesApi(const ApiContext& context) : context(context) {
  context.Db().Execute(
      "CREATE TABLE IF NOT EXISTS profile (id INTEGER PRIMARY KEY AUTOINCREMENT, "
      "inner_user_id TEXT NOT NULL UNIQUE, google_user_id TEXT NOT NULL, "
      "apple_user_id TEXT NOT NULL, record TEXT NOT NULL)");
}

void ProfilesApi::Register(Listener& app) {
  app.Get(R"(/api/profiles/([^/]+)/app)", [this](const httplib::Request& request, httplib::Response& response) {
    if (!context.RequireToken(request, response)) {
      return;
    }
    const auto claims = context.RequireIdentity(request, response);
    if (!claims) {
      return;
    }
    const std::string federatedId = request.matches[1];
    if (federatedId != (*claims)["sub"].get<std::string>()) {
      Listener::AnswerText(response, 403, "The ID token names another user");
      return;
    }
    const auto rows = context.Db().Query(
        "SELECT record FROM profile WHERE google_user_id = ?1 OR apple_user_id = ?1 ORDER BY id LIMIT 1",
        {federatedId});
    if (rows.empty()) {
      Listener::AnswerText(response, 404, "No profile for this user");
      return;
    }
    response.set_content(rows[0][0], "application/json");
  });

  app.Post("/api/profiles/", [this](const httplib::Request& request, httplib::Response& response) {
    if (!context.RequireToken(request, response)) {
      return;
    }
    const auto claims = context.RequireIdentity(request, response);
    if (!claims) {
      return;
    }
    auto record = nlohmann::ordered_json::parse(request.body, nullptr, false);
    if (!record.is_object() || Text(record, "inner_user_id").empty()) {
      Listener::AnswerText(response, 400, "Expected a JSON profile with an inner_user_id");
      return;
    }
    const auto subject = (*claims)["sub"].get<std::string>();
    if (!Owns(record, subject)) {
      Listener::AnswerText(response, 403, "The profile is not for the user of the ID token");
      return;
    }
    Database& db = context.Db();
    std::string answer;
    int status = 200;
    db.InTransaction([&] {
      if (!db.Query("SELECT 1 FROM profile WHERE inner_user_id = ? OR google_user_id = ?2 OR apple_user_id = ?2",
                    {Text(record, "inner_user_id"), subject})
               .empty()) {
        status = 409;
        return;
      }
      const auto id =
          db.Execute("INSERT INTO profile (inner_user_id, google_user_id, apple_user_id, record) VALUES (?, ?, ?, '')",
                     {Text(record, "inner_user_id"), Text(record, "google_user_id"), Text(record, "apple_user_id")});
      // The one change the server makes: the id it assigns.
      record["id"] = std::to_string(id);
      answer = record.dump();
      db.Execute("UPDATE profile SET record = ? WHERE id = ?", {answer, std::to_string(id)});
    });
    if (status != 200) {
      Listener::AnswerText(response, status, "This user has a profile already");
      return;
    }
    response.set_content(answer, "application/json");
  });

  app.Put(R"(/api/profiles/([^/]+))", [this](const httplib::Request& request, httplib::Response& response) {
    if (!context.RequireToken(request, response)) {
      return;
    }
    const auto claims = context.RequireIdentity(request, response);
    if (!claims) {
      return;
    }
    const std::string innerUserId = request.matches[1];
    const auto record = nlohmann::ordered_json::parse(request.body, nullptr, false);
    if (!record.is_object() || Text(record, "inner_user_id") != innerUserId) {
      Listener::AnswerText(response, 400, "Expected a JSON profile with the inner_user_id of the address");
      return;
    }
    const auto subject = (*claims)["sub"].get<std::string>();
    Database& db = context.Db();
    int status = 200;
    db.InTransaction([&] {
      const auto rows =
          db.Query("SELECT id, google_user_id, apple_user_id FROM profile WHERE inner_user_id = ?", {innerUserId});
      if (rows.empty()) {
        status = 404;
        return;
      }
      // Both the stored owner and the new record must be the token's user, so a profile
      // can be neither changed by nor handed over to someone else.
      if ((rows[0][1] != subject && rows[0][2] != subject) || !Owns(record, subject)) {
        status = 403;
        return;
      }
      db.Execute("UPDATE profile SET google_user_id = ?, apple_user_id = ?, record = ? WHERE id = ?",
                 {Text(record, "google_user_id"), Text(record, "apple_user_id"), request.body, rows[0][0]});
    });
    if (status == 404) {
      Listener::AnswerText(response, 404, "No profile with this inner_user_id");
    } else if (status == 403) {
      Listener::AnswerText(response, 403, "The profile is not for the user of the ID token");
    } else {
      ApiContext::AnswerSuccess(response);
    }
  });
}

}  // namespace server
