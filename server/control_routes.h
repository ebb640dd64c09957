#pragma once

namespace server {

class FaultTable;
class Listener;

// /__faults on the application listener: tests read and change the fault rules while running.
class ControlRoutes {
 public:
  explicit ControlRoutes(FaultTable& faults);
  void Register(Listener& app);

 private:
  FaultTable& faults;
};

}  // namespace server
