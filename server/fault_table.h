#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "fault_rule.h"

namespace server {

// What the faults say about one request: at most one rule of each kind.
struct FaultPlan {
  std::optional<int> status;
  std::optional<double> delaySeconds;
  std::optional<std::size_t> dropBytes;
};

// The live fault rules; shared by both listeners and changed by tests while requests run.
class FaultTable {
 public:
  void Add(FaultRule rule);
  void Clear();
  std::vector<FaultRule> Rules() const;
  // First matching rule of each kind, in the order the rules were added.
  FaultPlan PlanFor(const std::string& listener, const std::string& path) const;

 private:
  mutable std::mutex mutex;
  std::vector<FaultRule> rules;
};

}  // namespace server
