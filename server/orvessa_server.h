#pragma once

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "api_context.h"
#include "api_routes.h"
#include "content_store.h"
#include "control_routes.h"
#include "database.h"
#include "fault_table.h"
#include "identity_providers.h"
#include "listener.h"
#include "request_log.h"
#include "server_options.h"

namespace server {

// The application server and the CDN, each on a listener of its own thread.
class OrvessaServer {
 public:
  explicit OrvessaServer(const ServerOptions& options);
  // With a key pair made beforehand, for many short-lived servers: making one takes a while.
  OrvessaServer(const ServerOptions& options, std::shared_ptr<const IdentityProviders> identityKeys);
  ~OrvessaServer();
  OrvessaServer(const OrvessaServer&) = delete;
  OrvessaServer& operator=(const OrvessaServer&) = delete;

  // Binds and starts both listeners; returns once they accept requests. Throws std::runtime_error.
  // `onUnexpectedEnd` runs on a listener thread whose serving ends without Stop().
  void Start(std::function<void()> onUnexpectedEnd);
  void Stop();

  // 0 for the application listener when it is down.
  int AppPort() const { return appPort; }
  int CdnPort() const { return cdnPort; }
  // For serving a connection without a socket; the application one is null when it is down.
  Listener* AppListener() const { return app.get(); }
  Listener& CdnListener() const { return *cdn; }

 private:
  void RunInThread(Listener& listener, std::function<void()> onUnexpectedEnd);

  ServerOptions options;
  FaultTable faults;
  std::unique_ptr<RequestLog> requestLog;
  ContentStore content;
  Database database;
  std::shared_ptr<const IdentityProviders> identityKeys;
  ApiContext apiContext;
  ApiRoutes apiRoutes;
  ControlRoutes controlRoutes;
  std::unique_ptr<Listener> app;
  std::unique_ptr<Listener> cdn;
  std::vector<std::thread> threads;
  int appPort = 0;
  int cdnPort = 0;
};

}  // namespace server
