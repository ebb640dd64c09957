#include "voicing_pool.h"

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Voicing gives way to answering: on a busy machine its threads, and the programs they start
// (which inherit it), run after the connection workers.
constexpr int VoicingNiceness = 10;

}  // namespace

namespace server {

VoicingPool::VoicingPool(std::size_t threads) {
  for (std::size_t i = 0; i < threads; ++i) {
    this->threads.emplace_back([this] { Work(); });
  }
}

VoicingPool::~VoicingPool() { Stop(); }

std::future<void> VoicingPool::Submit(std::function<void()> job) {
  std::packaged_task<void()> task(std::move(job));
  auto future = task.get_future();
  {
    std::lock_guard lock(mutex);
    if (stopping) {
      // Dropping the task breaks its promise, as for the jobs a stop drops.
      return future;
    }
    jobs.push_back(std::move(task));
  }
  wake.notify_one();
  return future;
}

void VoicingPool::Stop() {
  std::deque<std::packaged_task<void()>> dropped;
  {
    std::lock_guard lock(mutex);
    stopping = true;
    dropped.swap(jobs);
  }
  wake.notify_all();
  for (auto& thread : threads) {
    thread.join();
  }
  threads.clear();
}

void VoicingPool::Work() {
  // Per thread on Linux; failing leaves the thread at the server's priority, which still works.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), VoicingNiceness);
  std::unique_lock lock(mutex);
  while (true) {
    wake.wait(lock, [this] { return stopping || !jobs.empty(); });
    if (stopping) {
      return;
    }
    auto job = std::move(jobs.front());
    jobs.pop_front();
    lock.unlock();
    job();
    lock.lock();
  }
}

}  // namespace server
