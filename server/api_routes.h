#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "api_area.h"
#include "api_context.h"

namespace server {

class Listener;

// The one place that lists the API areas of the application server.
class ApiRoutes {
 public:
  // `voiceFolder` keeps voiced phrases; empty for a temporary one.
  ApiRoutes(const ApiContext& context, const std::filesystem::path& voiceFolder);
  void RegisterAll(Listener& app);
  // Ends the areas' work in progress, before the listeners stop.
  void StopAll();

 private:
  std::vector<std::unique_ptr<ApiArea>> areas;
};

}  // namespace server
