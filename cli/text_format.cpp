// --format=text, the default: the boxes' texts as the window shows them, a report
// a line with TABs between the boxes; the mathematics in words.
#include <string>

#include "cli/output_format.h"

namespace cli {
namespace {

// Writes the window's texts one line each: a report's box line, and, only after a finished run,
// the exact n and the message; comparisons and tables go out in words, with TABs between the
// table's columns.
class TextFormat : public OutputFormat {
 public:
  explicit TextFormat(LineWriter& out) : out_(out) {}

  void report(const Report& report) override { out_.line(report.boxes); }

  void end(series::RunOutcome outcome, const series::BoxTexts& boxes,
           std::string_view message) override {
    // Stopped, Frozen and Rejected runs end without a line here.
    if (outcome != series::RunOutcome::Finished) return;
    out_.line(boxes[series::Box::Eungefaehr]);  // the exact n, copied there
    out_.line(message);                         // "Fertig"
  }

  void overflow(const std::optional<Report>&, std::string_view boxesLine,
                const series::EOverflow&) override {
    // Only the caller's boxes line is written; the unprinted report and the failure itself go
    // unused.
    out_.line(boxesLine);
  }

  void comparison(const Comparison& c) override {
    out_.line("mathematical n: " + mathematicalN(c));
    if (c.difference) out_.line("difference: " + *c.difference + " (mathematical n - n)");
    if (c.stall) {
      out_.line("this arithmetic never gets there: s stops growing at " + c.shown.stallS +
                " from n = " + c.shown.stallN);
    }
  }

  void tableHeader() override { out_.line("a\tn\tmathematical n\tdifference"); }

  void tableLine(const Comparison& c) override {
    // A run that never finished shows "never" in the n column; a missing difference leaves the
    // last column empty after its TAB.
    out_.line(std::to_string(c.a) + '\t' + (c.runN ? c.shown.runN : "never") + '\t' +
              mathematicalN(c) + '\t' + c.difference.value_or(""));
  }

 private:
  // Without a mathematical n, names the bound instead: a largestComputed of 100000 gives "not
  // computed above a = 100000".
  static std::string mathematicalN(const Comparison& c) {
    return c.mathematicalN ? c.shown.mathematicalN
                           : "not computed above a = " + std::to_string(c.largestComputed);
  }

  LineWriter& out_;
};

}  // namespace

std::unique_ptr<OutputFormat> makeTextFormat(LineWriter& out) {
  return std::make_unique<TextFormat>(out);
}

}  // namespace cli
