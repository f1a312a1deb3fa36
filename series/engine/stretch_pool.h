#pragma once
// Where the stretches of a run step by step are summed ahead of it
// (series/engine/stretch_sum.h): threads of this process, or, on the page,
// workers of their own. The run joins the sums in the order it asked for them.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "series/engine/stretch_sum.h"

namespace series {

class StretchPool {
 public:
  virtual ~StretchPool() = default;
  // How many stretches it sums at once.
  virtual int size() const = 0;
  // Starts summing sumStretch(e, from, to).
  virtual void submit(int e, std::uint64_t from, std::uint64_t to) = 0;
  // The sum of the oldest stretch submitted and not taken, once it is done.
  virtual std::optional<StretchSum> takeOldest() = 0;
  // Forgets every stretch submitted and not taken.
  virtual void dropAll() = 0;
};

// Makes the pool of a run when it first needs one.
using StretchPoolMaker = std::function<std::unique_ptr<StretchPool>()>;

// `threads` worker threads of this process (series/engine/worker_threads.h).
std::unique_ptr<StretchPool> threadPool(int threads);

}  // namespace series
