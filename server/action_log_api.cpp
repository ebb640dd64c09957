/*
 * Stores form-encoded reports in SQLite and counts recent listeners from them. The constructor
 * creates the tables, so it has to run before a route is used; Register then adds the routes,
 * whose handlers meet only in the database reached through context. A POST becomes one action_log
 * row plus one action_log_field row per field, and the reading routes join the two tables again by
 * action_id.
 */
#include "action_log_api.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "listener.h"
#include "url_form.h"

namespace server {

namespace {

// The reports that start a listening: a category, own phrases, favourites, a talk, a track.
std::string ListeningStartTypes() { return "'7', '9', '10', '11', '12'"; }

}  // namespace

ActionLogApi::ActionLogApi(const ApiContext& context) : context(context) {
  // A report's fields are free-form, so they are rows of their own, kept in the order sent.
  context.Db().Execute(
      "CREATE TABLE IF NOT EXISTS action_log (id INTEGER PRIMARY KEY AUTOINCREMENT, "
      "received_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')))");
  context.Db().Execute(
      "CREATE TABLE IF NOT EXISTS action_log_field (action_id INTEGER NOT NULL "
      "REFERENCES action_log(id) ON DELETE CASCADE, position INTEGER NOT NULL, "
      "name TEXT NOT NULL, value TEXT NOT NULL, PRIMARY KEY (action_id, position))");
}

// The handlers capture this, so the object must live as long as app can call them.
void ActionLogApi::Register(Listener& app) {
  app.Post("/api/actionLog/", [this](const httplib::Request& request, httplib::Response& response) {
    if (!context.RequireToken(request, response)) {
      return;
    }
    // Compared as a prefix, so a header with a charset after the type is accepted as well.
    if (!request.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded")) {
      Listener::AnswerText(response, 400, "Expected an application/x-www-form-urlencoded form");
      return;
    }
    std::vector<std::pair<std::string, std::string>> fields;
    try {
      // A name sent twice keeps its last value, in the place it first had.
      for (auto& sent : UrlForm::Decode(request.body)) {
        const auto same =
            std::find_if(fields.begin(), fields.end(), [&](const auto& field) { return field.first == sent.first; });
        // Searching a vector keeps the order sent, which a map would lose: "a=1&b=2&a=3" is stored
        // as a=3, b=2.
        if (same == fields.end()) {
          fields.push_back(std::move(sent));
        } else {
          same->second = std::move(sent.second);
        }
      }
    } catch (const std::invalid_argument& error) {
      Listener::AnswerText(response, 400, error.what());
      return;
    }
    Database& db = context.Db();
    // One transaction, so that a report is not left with only part of its fields. The first
    // Execute gives back the new row's id, which ties the fields to it.
    db.InTransaction([&] {
      const auto id = std::to_string(db.Execute("INSERT INTO action_log DEFAULT VALUES"));
      for (std::size_t i = 0; i < fields.size(); ++i) {
        db.Execute("INSERT INTO action_log_field (action_id, position, name, value) VALUES (?, ?, ?, ?)",
                   {id, std::to_string(i), fields[i].first, fields[i].second});
      }
    });
    ApiContext::AnswerSuccess(response);
  });

  // How many people listen now: the distinct runs (session_id) that reported the start of a
  // listening of any kind in the last 15 minutes.
  app.Get("/api/actionLog/listeners", [this](const httplib::Request& request, httplib::Response& response) {
    if (!context.RequireToken(request, response)) {
      return;
    }
    // Each report is joined to two of its own fields, type and session, so one that lacks either
    // is not counted, nor is an empty session. DISTINCT counts a session with several starts once.
    // Times are compared as text, which works because both sides have the same fixed-width UTC
    // format.
    const auto rows = context.Db().Query(
        "SELECT COUNT(DISTINCT s.value) FROM action_log a "
        "JOIN action_log_field t ON t.action_id = a.id AND t.name = 'action_log_type_id' "
        "JOIN action_log_field s ON s.action_id = a.id AND s.name = 'session_id' "
        "WHERE t.value IN (" +
            ListeningStartTypes() + ") AND s.value <> '' AND a.received_at >= strftime('%Y-%m-%dT%H:%M:%fZ', 'now', ?)",
        {"-" + std::to_string(ListenersWindowMinutes) + " minutes"});
    const int count = rows.empty() ? 0 : std::stoi(rows.front().at(0));
    ApiContext::AnswerJson(response, {{"count", count}});
  });

  app.Get("/__actions", [this](const httplib::Request& request, httplib::Response& response) {
    if (!ApiContext::RequireLoopback(request, response)) {
      return;
    }
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    // The LEFT JOIN keeps reports that had no fields at all.
    std::string current;
    for (const auto& row :
         context.Db().Query("SELECT a.id, f.name, f.value, f.name IS NULL FROM action_log a "
                            "LEFT JOIN action_log_field f ON f.action_id = a.id ORDER BY a.id, f.position")) {
      // Rows come sorted by report, so a changed id starts a new object; an id is never empty, so
      // the first row does too.
      if (row[0] != current) {
        current = row[0];
        list.push_back(nlohmann::ordered_json::object());
      }
      // The fourth column is 1 for a report without fields, which then stays an empty object.
      if (row[3] == "0") {
        list.back()[row[1]] = row[2];
      }
    }
    ApiContext::AnswerJson(response, {{"actions", list}});
  });

  app.Delete("/__actions", [this](const httplib::Request& request, httplib::Response& response) {
    if (!ApiContext::RequireLoopback(request, response)) {
      return;
    }
    Database& db = context.Db();
    db.InTransaction([&] {
      // Fields go first, so no field row is left pointing at a removed report, whether or not the
      // cascade is in force.
      db.Execute("DELETE FROM action_log_field");
      db.Execute("DELETE FROM action_log");
    });
    ApiContext::AnswerSuccess(response);
  });
}

}  // namespace server
