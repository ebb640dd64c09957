#pragma once

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "api_area.h"
#include "api_context.h"

namespace server {

// POST /api/ai/getAdvice: stands in for the advice service with a small bank of its own,
// chosen by the words of the query and worded for the gender asked for. Loopback-only
// GET /__advice lists the forms it was asked with, oldest first, so tests see what was sent.
class AdviceApi : public ApiArea {
 public:
  explicit AdviceApi(const ApiContext& context);
  void Register(Listener& app) override;

 private:
  void Remember(const std::map<std::string, std::string>& form);

  const ApiContext& context;
  std::mutex askedMutex;
  nlohmann::ordered_json asked = nlohmann::ordered_json::array();
};

}  // namespace server
