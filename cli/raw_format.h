#pragma once
// The raw values of --format=csv and --format=json: the same in every locale, for
// scripts to read back. What the two formats share: the values' digits, and the
// run's output (its reports, then its outcome by name) over the format's lines.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/output_format.h"
#include "series/numbers/extended.h"

namespace cli {

// 17 significant digits, as printf's %.17g in the C locale: the double read back
// is the same double.
std::string raw17(double x);

// The 18 correctly rounded digits every text of the value starts from, in exponent
// form: 1.83542018976421898e6; 0 for zero. The exponent may lie beyond a double's
// range (up to 4932).
std::string raw18(const series::Extended& x);

// One report of a run with its raw values; `estimate` is empty when it overflowed.
struct RawReport {
  std::uint64_t n;
  double s;
  std::string estimate;  // raw18, or empty
  std::string seconds;   // a whole number, or empty
};

class RawFormat : public OutputFormat {
 public:
  explicit RawFormat(LineWriter& out) : out_(out) {}

  void report(const Report& report) final;
  // The outcome: finished, stopped or frozen.
  void end(series::RunOutcome outcome, const series::BoxTexts& boxes,
           std::string_view message) final;
  // The last whole report, the failing one without its estimate and time, and the
  // outcome "overflow".
  void overflow(const std::optional<Report>& unprinted, std::string_view boxesLine,
                const series::EOverflow& failure) final;

 protected:
  // The format's lines of the run: a report, the outcome, and the one before the
  // run's first where the format has a header.
  virtual std::string reportLine(const RawReport& r) const = 0;
  virtual std::string outcomeLine(std::string_view word) const = 0;
  virtual std::optional<std::string> runHeader() const { return std::nullopt; }

  LineWriter& out_;

 private:
  void runLine(const std::string& line);

  bool headerWritten_ = false;
};

}  // namespace cli
