/*
 * Assembles the server from its parts and runs its listeners, each on a thread of its own.
 * Construction registers the routes but opens no port; Start binds, fills in the addresses that
 * content refers to and waits until serving has begun. Stop ends the listeners and joins their
 * threads. With appDown set there is no app listener, so its pointer is checked before use.
 */
#include "orvessa_server.h"

#include <chrono>
#include <stdexcept>

namespace server {

namespace {

std::string BaseUrl(int port) { return "http://127.0.0.1:" + std::to_string(port); }

}  // namespace

OrvessaServer::OrvessaServer(const ServerOptions& options)
    : OrvessaServer(options, std::make_shared<const IdentityProviders>()) {}

// The parameter is moved from, so the context must take the keys through this->identityKeys, the
// member.
OrvessaServer::OrvessaServer(const ServerOptions& options, std::shared_ptr<const IdentityProviders> identityKeys)
    : options(options),
      content(options.contentDir),
      database(options.databasePath),
      identityKeys(std::move(identityKeys)),
      apiContext(options.token, database, *this->identityKeys),
      apiRoutes(apiContext, options.voiceDir),
      controlRoutes(faults) {
  for (const auto& rule : options.faults) {
    faults.Add(rule);
  }
  if (!options.requestLogPath.empty()) {
    requestLog = std::make_unique<RequestLog>(options.requestLogPath);
  }
  cdn = std::make_unique<Listener>("cdn", faults, requestLog.get(), options.verbose);
  cdn->ServeContent("/", content);
  cdn->AnswerNotFoundForTheRest();
  if (!options.appDown) {
    app = std::make_unique<Listener>("app", faults, requestLog.get(), options.verbose);
    controlRoutes.Register(*app);
    apiRoutes.RegisterAll(*app);
    app->ServeContent("/app-data/", content);
    app->AnswerNotFoundForTheRest();
  }
}

OrvessaServer::~OrvessaServer() { Stop(); }

void OrvessaServer::Start(std::function<void()> onUnexpectedEnd) {
  cdnPort = cdn->Bind(options.cdnPort);
  if (app) {
    appPort = app->Bind(options.appPort);
  }
  // Ports are known only now; the placeholders are set before any request can be served.
  content.SetPlaceholder("{{CDN_BASE}}", BaseUrl(cdnPort));
  content.SetPlaceholder("{{APP_BASE}}", BaseUrl(appPort));

  RunInThread(*cdn, onUnexpectedEnd);
  if (app) {
    RunInThread(*app, onUnexpectedEnd);
  }
  // A stop before a listener runs would be lost, and callers announce the ports after this.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!cdn->IsRunning() || (app && !app->IsRunning())) {
    if (std::chrono::steady_clock::now() > deadline) {
      // The threads may already be running here; the destructor's Stop joins them.
      throw std::runtime_error("the listeners did not start serving");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// The callback is called on the new thread, and only when Run ended without a Stop.
void OrvessaServer::RunInThread(Listener& listener, std::function<void()> onUnexpectedEnd) {
  threads.emplace_back([&listener, onUnexpectedEnd] {
    if (!listener.Run() && onUnexpectedEnd) {
      onUnexpectedEnd();
    }
  });
}

void OrvessaServer::Stop() {
  apiRoutes.StopAll();
  if (app) {
    app->Stop();
  }
  cdn->Stop();
  for (auto& thread : threads) {
    thread.join();
  }
  // Lets the destructor call Stop again after an explicit one: a thread can be joined only once.
  threads.clear();
}

}  // namespace server
