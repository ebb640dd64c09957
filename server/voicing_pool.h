#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace server {

// A few threads that voice phrases, apart from the connection workers, so that however many
// phrases wait, voicing uses no more than these and every other route keeps its worker.
class VoicingPool {
 public:
  explicit VoicingPool(std::size_t threads);
  ~VoicingPool();
  VoicingPool(const VoicingPool&) = delete;
  VoicingPool& operator=(const VoicingPool&) = delete;

  // The future fails with std::future_error (broken promise) when the pool stops before the job runs.
  std::future<void> Submit(std::function<void()> job);
  // Drops the jobs still waiting, lets the running ones finish and joins the threads.
  void Stop();

 private:
  void Work();

  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::packaged_task<void()>> jobs;
  std::vector<std::thread> threads;
  bool stopping = false;
};

}  // namespace server
