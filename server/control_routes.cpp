/*
 * Lets tests on this machine list, add and clear fault rules over HTTP. Each handler first passes
 * the loopback check, which writes the 403 itself, then acts on the shared FaultTable. A
 * successful call answers with the whole list as it then stands, so a test sees the effect of its
 * change at once.
 */
#include "control_routes.h"

#include <stdexcept>

#include "api_context.h"
#include "fault_table.h"
#include "listener.h"

namespace server {

namespace {

// Starting from an explicit array makes an empty table answer "rules": [] and not null.
nlohmann::ordered_json RulesAsJson(const FaultTable& faults) {
  nlohmann::ordered_json rules = nlohmann::ordered_json::array();
  for (const auto& rule : faults.Rules()) {
    nlohmann::ordered_json entry;
    entry["text"] = rule.ToText();
    entry["listener"] = rule.listener;
    entry["prefix"] = rule.pathPrefix;
    entry["kind"] = rule.KindName();
    // The type of "value" follows the kind, so a client has to look at "kind" first.
    switch (rule.kind) {
      case FaultRule::Kind::Status: entry["value"] = rule.status; break;
      case FaultRule::Kind::Delay: entry["value"] = rule.delaySeconds; break;
      case FaultRule::Kind::Drop: entry["value"] = rule.dropBytes; break;
    }
    rules.push_back(entry);
  }
  return {{"rules", rules}};
}

}  // namespace

ControlRoutes::ControlRoutes(FaultTable& faults) : faults(faults) {}

// The handlers keep `this`, so this object and its table must outlive the listener's serving.
void ControlRoutes::Register(Listener& app) {
  app.Get("/__faults", [this](const httplib::Request& request, httplib::Response& response) {
    if (ApiContext::RequireLoopback(request, response)) {
      ApiContext::AnswerJson(response, RulesAsJson(faults));
    }
  });

  app.Post("/__faults", [this](const httplib::Request& request, httplib::Response& response) {
    if (!ApiContext::RequireLoopback(request, response)) {
      return;
    }
    try {
      // Parsing comes before adding: text that is refused leaves the table as it was, and the
      // exception's message becomes the 400 answer.
      faults.Add(FaultRule::Parse(request.body));
    } catch (const std::invalid_argument& error) {
      Listener::AnswerText(response, 400, error.what());
      return;
    }
    ApiContext::AnswerJson(response, RulesAsJson(faults));
  });

  app.Delete("/__faults", [this](const httplib::Request& request, httplib::Response& response) {
    if (ApiContext::RequireLoopback(request, response)) {
      faults.Clear();
      ApiContext::AnswerJson(response, RulesAsJson(faults));
    }
  });
}

}  // namespace server
