#include "action_log_api.h"

#include <stdexcept>

#include "listener.h"
#include "url_form.h"

namespace server {

ActionLogApi::ActionLogApi(const ApiContext& context) : context(context) {}

void ActionLogApi::Register(Listener& app) {
    app.Post("/api/actionLog/", [this](const httplib::Request& request, httplib::Response& response) {
        if (!context.RequireToken(request, response)) {
            return;
        }
        if (!request.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded")) {
            Listener::AnswerText(response, 400, "Expected an application/x-www-form-urlencoded form");
            return;
        }
        nlohmann::ordered_json action = nlohmann::ordered_json::object();
        try {
            for (const auto& [name, value] : UrlForm::Decode(request.body)) {
                action[name] = value;
            }
        } catch (const std::invalid_argument& error) {
            Listener::AnswerText(response, 400, error.what());
            return;
        }
        {
            std::lock_guard lock(mutex);
            actions.push_back(std::move(action));
        }
        ApiContext::AnswerSuccess(response);
    });

    app.Get("/__actions", [this](const httplib::Request& request, httplib::Response& response) {
        if (!ApiContext::RequireLoopback(request, response)) {
            return;
        }
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        {
            std::lock_guard lock(mutex);
            for (const auto& action : actions) {
                list.push_back(action);
            }
        }
        ApiContext::AnswerJson(response, {{"actions", list}});
    });

    app.Delete("/__actions", [this](const httplib::Request& request, httplib::Response& response) {
        if (!ApiContext::RequireLoopback(request, response)) {
            return;
        }
        {
            std::lock_guard lock(mutex);
            actions.clear();
        }
        ApiContext::AnswerSuccess(response);
    });
}

}  // namespace server
