/*
 * Keeps the fault rules in a list behind one mutex, which each method holds while it runs, and
 * folds the rules that match a request into one plan.
 */
#include "fault_table.h"

namespace server {

void FaultTable::Add(FaultRule rule) {
  std::lock_guard lock(mutex);
  rules.push_back(std::move(rule));
}

void FaultTable::Clear() {
  std::lock_guard lock(mutex);
  rules.clear();
}

std::vector<FaultRule> FaultTable::Rules() const {
  std::lock_guard lock(mutex);
  // A copy made under the lock, so later changes do not reach the caller's list.
  return rules;
}

FaultPlan FaultTable::PlanFor(const std::string& listener, const std::string& path) const {
  std::lock_guard lock(mutex);
  FaultPlan plan;
  for (const auto& rule : rules) {
    if (!rule.Matches(listener, path)) {
      continue;
    }
    switch (rule.kind) {
      case FaultRule::Kind::Status:
        // With status:500 added before status:404, a path matching both gets 500.
        if (!plan.status) {
          plan.status = rule.status;
        }
        break;
      case FaultRule::Kind::Delay:
        if (!plan.delaySeconds) {
          plan.delaySeconds = rule.delaySeconds;
        }
        break;
      case FaultRule::Kind::Drop:
        if (!plan.dropBytes) {
          plan.dropBytes = rule.dropBytes;
        }
        break;
    }
  }
  return plan;
}

}  // namespace server
