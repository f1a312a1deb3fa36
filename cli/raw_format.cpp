/*
 * Turns a run's events into the raw lines that the CSV and JSON formats share. raw17 and raw18
 * give digit texts that are the same in every locale. report, end and overflow build each line
 * through the subclass's reportLine and outcomeLine, and hand it to runLine. runLine writes the
 * subclass's header once, ahead of the run's first line, and then every line as given.
 */
#include "cli/raw_format.h"

#include <charconv>

#include "series/numbers/decimal_digits.h"

namespace cli {

std::string raw17(double x) {
  char buffer[32];
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::general, 17);
  // If to_chars fails, the result is empty rather than a partial text.
  return ec == std::errc() ? std::string(buffer, end) : std::string();
}

std::string raw18(const series::Extended& x) {
  const series::DecimalDigits d = series::decimalDigits18(x);
  if (d.isZero()) return "0";
  std::string out;
  if (d.negative) out += '-';
  // One digit goes before the point, so the exponent written is one less than d.exponent: a
  // d.exponent of 7 is written as e6.
  out += d.at(0);
  out += '.';
  for (int i = 1; i < series::DecimalDigits::kMaxDigits; ++i) out += d.at(i);
  out += 'e';
  out += std::to_string(d.exponent - 1);
  return out;
}

void RawFormat::runLine(const std::string& line) {
  if (!headerWritten_) {
    if (const auto header = runHeader()) out_.line(*header);
  }
  // Set even when runHeader gives nothing, so runHeader is asked only once.
  headerWritten_ = true;
  out_.line(line);
}

void RawFormat::report(const Report& report) {
  const series::Progress& p = report.numbers;
  runLine(reportLine({p.n, p.s, raw18(p.estimate), std::to_string(p.elapsedSeconds)}));
}

void RawFormat::end(series::RunOutcome outcome, const series::BoxTexts&, std::string_view) {
  switch (outcome) {
    case series::RunOutcome::Finished:
      runLine(outcomeLine("finished"));
      break;
    case series::RunOutcome::Stopped:
      runLine(outcomeLine("stopped"));
      break;
    case series::RunOutcome::Frozen:
      runLine(outcomeLine("frozen"));
      break;
    // A rejected run writes no line, not even the header.
    case series::RunOutcome::Rejected:
      break;
  }
}

void RawFormat::overflow(const std::optional<Report>& unprinted, std::string_view,
                         const series::EOverflow& failure) {
  // The unprinted report goes out first to keep the lines in run order; the failing report then
  // follows with empty estimate and seconds.
  if (unprinted) report(*unprinted);
  runLine(reportLine({failure.n, failure.s, "", ""}));
  runLine(outcomeLine("overflow"));
}

}  // namespace cli
