#include "series/engine/stretch_pool.h"

#include <deque>
#include <future>

#include "series/engine/worker_threads.h"

namespace series {
namespace {

class ThreadPool final : public StretchPool {
 public:
  explicit ThreadPool(int threads) : threads_(threads) {}

  int size() const override { return threads_.size(); }
  void submit(int e, std::uint64_t from, std::uint64_t to) override {
    sums_.push_back(threads_.submit([e, from, to] { return sumStretch(e, from, to); }));
  }
  std::optional<StretchSum> takeOldest() override {
    const std::optional<StretchSum> sum = sums_.front().get();
    sums_.pop_front();
    return sum;
  }
  void dropAll() override { sums_.clear(); }

 private:
  WorkerThreads threads_;
  std::deque<std::future<std::optional<StretchSum>>> sums_;
};

}  // namespace

std::unique_ptr<StretchPool> threadPool(int threads) {
  return std::make_unique<ThreadPool>(threads);
}

}  // namespace series
