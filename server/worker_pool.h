#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace server {

// The workers that serve connections, one connection each. A worker is started whenever a
// connection finds none free, up to `maxWorkers`; only beyond that do connections wait their turn,
// so clients that are slow to send keep workers, not other clients, waiting.
class WorkerPool : public httplib::TaskQueue {
 public:
  explicit WorkerPool(std::size_t maxWorkers);
  ~WorkerPool() override;
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void enqueue(std::function<void()> job) override;
  // Runs the jobs still waiting, then joins every worker.
  void shutdown() override;

 private:
  void Work();

  const std::size_t maxWorkers;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> jobs;
  std::vector<std::thread> workers;
  std::size_t idle = 0;
  bool stopping = false;
};

}  // namespace server
