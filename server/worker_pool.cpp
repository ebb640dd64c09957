/*
 * Runs queued jobs on threads started as needed. enqueue adds a job and sometimes a thread, Work
 * takes jobs in order, and shutdown ends the threads. The queue, idle count and stop flag share
 * one mutex, released while a job runs.
 */
#include "worker_pool.h"

#include <iostream>
#include <system_error>

namespace server {

WorkerPool::WorkerPool(std::size_t maxWorkers) : maxWorkers(maxWorkers) {}

WorkerPool::~WorkerPool() { shutdown(); }

void WorkerPool::enqueue(std::function<void()> job) {
  {
    std::lock_guard lock(mutex);
    jobs.push_back(std::move(job));
    // Compared with the whole queue, as a woken worker still counts as idle: 1 idle and 2 jobs
    // start another.
    if (idle < jobs.size() && workers.size() < maxWorkers) {
      try {
        workers.emplace_back([this] { Work(); });
      } catch (const std::system_error& error) {
        // The job waits for a worker already running.
        std::cerr << "<color=red>Cannot start another worker (" << workers.size() << " running): " << error.what()
                  << "</color>" << std::endl;
      }
    }
  }
  wake.notify_one();
}

void WorkerPool::shutdown() {
  {
    std::lock_guard lock(mutex);
    stopping = true;
  }
  wake.notify_all();
  for (auto& worker : workers) {
    worker.join();
  }
  workers.clear();
}

void WorkerPool::Work() {
  std::unique_lock lock(mutex);
  while (true) {
    ++idle;
    wake.wait(lock, [this] { return stopping || !jobs.empty(); });
    --idle;
    // A stop with jobs left falls through, so the queue empties first.
    if (jobs.empty()) {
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
