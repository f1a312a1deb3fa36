#pragma once
// Threads that take work off a run: each task is a function of its own inputs,
// and the run joins the results in order, so the digits never depend on how many
// threads there are or which one finished first.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace series {

// The cores this process may run on (its affinity mask where the system says,
// else the processor's count), at least 1; 1 where the build has no threads
// (the page, which takes its workers from the browser).
int usableCores();

// A fixed number of threads that run submitted tasks in the order given.
class WorkerThreads {
 public:
  explicit WorkerThreads(int threads);
  ~WorkerThreads();  // waits for the tasks taken, drops those not begun
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

  int size() const { return static_cast<int>(threads_.size()); }

  template <class F>
  auto submit(F task) -> std::future<decltype(task())> {
    auto packaged = std::make_shared<std::packaged_task<decltype(task())()>>(std::move(task));
    auto result = packaged->get_future();
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      queue_.emplace_back([packaged] { (*packaged)(); });
    }
    wake_.notify_one();
    return result;
  }

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool closing_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace series
