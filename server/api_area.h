#pragma once

namespace server {

class Listener;

// One area of the application server's API (action log, profiles, …), in a file of its own.
// An area owns whatever state its routes keep and is registered from ApiRoutes.
class ApiArea {
 public:
  virtual ~ApiArea() = default;
  virtual void Register(Listener& app) = 0;
  // Called before the listeners stop, so an area ends work that would keep a request waiting.
  virtual void Stop() {}
};

}  // namespace server
