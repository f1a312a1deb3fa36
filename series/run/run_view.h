#pragma once
// What a run needs from its surroundings. The window, the command line and the
// tests each provide one; the run knows nothing else of them.

#include <cstdint>
#include <string>
#include <string_view>

#include "series/engine/run_point.h"
#include "series/numbers/extended.h"

namespace series {

// The boxes a run reads and writes.
enum class Box { Ea, En, Es, Eungefaehr, EZeit };

// The numbers of the report just written, for views that act on them: its point
// (n and s, as En and Es show them), the estimate and the elapsed time.
struct Progress : RunPoint {
  Extended estimate;            // as Eungefaehr shows it
  std::int64_t elapsedSeconds;  // as EZeit shows it
};

class RunView {
 public:
  virtual ~RunView() = default;

  // The clock of the elapsed time, in milliseconds from any fixed start: a steady
  // one (run_clock.h), so that EZeit neither wraps at midnight nor jumps when the
  // clocks change.
  virtual double clockMs() = 0;
  virtual std::string text(Box box) const = 0;
  // Replaces the whole text of the box.
  virtual void setText(Box box, std::string_view text) = 0;
  // The user's decimal separator; asked at every report, so a change of locale
  // during a run shows at the next report.
  virtual std::string decimalSeparator() const = 0;
  // Called at the end of every report: dispatch whatever is pending (repaints,
  // clicks on "Stop") and return without waiting.
  virtual void dispatchPendingEvents(const Progress& shown) = 0;
  // A modal message; returns once the user has closed it.
  virtual void showMessage(std::string_view text) = 0;

  // Which report points the view wishes to see; the reporter (reporter.h)
  // decides from these. One that sees every report gets each one written and
  // dispatched; any other lets the run pass over report points in bulk and is
  // shown only the final report, a failing one (with the one before it), the
  // first at or after reportWantedAt(), and one whenever refreshDue() says so.
  virtual bool seesEveryReport() const { return true; }
  // Asked each time the run has passed report points: show the latest one now?
  virtual bool refreshDue() { return false; }
  // The n from which on the first report is wanted; the default lies past the last
  // report point below 2^64, so no report is wanted. Asked again after each report
  // shown: a view may want one report after another.
  virtual std::uint64_t reportWantedAt() const { return UINT64_MAX; }
};

}  // namespace series
