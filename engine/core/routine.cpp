/*
 * Logs a routine's error only when no awaiting routine will receive it, then completes the routine
 * so that its waiters wake.
 */
#include "engine/core/routine.h"

#include "engine/core/log.h"

namespace engine {

void Routine::Finish(promise_type& p) noexcept {
  if (p.error && !p.awaited) {
    try {
      std::rethrow_exception(p.error);
    } catch (const std::exception& e) {
      Log::Error(e.what());
    } catch (...) {
      Log::Error("Routine ended with an unknown error");
    }
  }
  p.done.Complete();
}

}  // namespace engine
