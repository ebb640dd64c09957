#pragma once

#include "api_area.h"

namespace server {

// /__echo answers, for any method, with the method, headers and body it received, so tests can
// see exactly what a client sent. Loopback clients only.
class EchoApi : public ApiArea {
 public:
  void Register(Listener& app) override;
};

}  // namespace server
