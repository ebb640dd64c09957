/*
 * Logs a task's unobserved error, rethrowing it because an exception_ptr reveals its message only
 * through a catch.
 */
#include "engine/core/task.h"

#include "engine/core/log.h"

namespace engine::detail {

void LogUnobservedTaskError(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    Log::Error(e.what());
  } catch (...) {
    Log::Error("Task ended with an unknown error");
  }
}

}  // namespace engine::detail
