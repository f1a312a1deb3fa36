/*
 * Builds the German note for a run computed at once: its time in milliseconds, the step-by-step
 * duration from terms reached over the measured pace, and that pace in millions. Durations and
 * paces go through roughly, which keeps two significant digits, and digit strings are grouped with
 * no-break spaces.
 */
#include "series/run/at_once_note.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace series {
namespace {

constexpr std::string_view kNoBreakSpace = "\u00a0";

// Digit groups of three, joined by no-break spaces: "264 290 674 461 520".
std::string grouped(std::string_view digits) {
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A space goes before each index whose count of remaining digits is a multiple of three:
    // "1234567" becomes "1 234 567".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += kNoBreakSpace;
    out += digits[i];
  }
  return out;
}

std::string wholeDigits(double x) {
  std::array<char, 32> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "%.0f", x);
  return buffer.data();
}

// Rounds half up, as a reader does (and JavaScript's Math.round).
double roundHalfUp(double x) { return std::floor(x + 0.5); }

// x > 0 to two significant digits, as a German reader writes it: "5,5", "10", "1 900".
std::string roughly(double x, std::string_view separator) {
  if (x < 9.95) {
    // Example: 5.46 gives 55 tenths, whole "5", tenth 5, so "5,5"; below 9.95 the tenths stay at
    // most 99.
    const double tenths = roundHalfUp(x * 10);
    const std::string whole = wholeDigits(std::floor(tenths / 10));
    const int tenth = static_cast<int>(tenths - std::floor(tenths / 10) * 10);
    return tenth == 0 ? whole : whole + std::string(separator) + std::to_string(tenth);
  }
  // step keeps two significant digits: 1874 has floor(log10) 3, so step 100 and 19 * 100 gives "1
  // 900"; below 100 the step is 1.
  const double step = std::pow(10.0, std::max(0.0, std::floor(std::log10(x)) - 1));
  return grouped(wholeDigits(roundHalfUp(x / step) * step));
}

struct Unit {
  std::string_view one, many;
  double seconds;
};
constexpr std::array<Unit, 5> kUnits{{{"Jahr", "Jahre", 365.25 * 86400},
                                      {"Tag", "Tage", 86400},
                                      {"Stunde", "Stunden", 3600},
                                      {"Minute", "Minuten", 60},
                                      {"Sekunde", "Sekunden", 1}}};
// A unit is taken from 0.95 of it on, where two digits round up to a whole one.
constexpr double kFromAlmostOne = 0.95;

}  // namespace

std::string germanDuration(double seconds, std::string_view decimalSeparator) {
  if (!(seconds >= kFromAlmostOne)) return "weniger als eine Sekunde";
  // Units run from largest to smallest and seconds is at least 0.95 here, so the search ends at
  // Sekunde at the latest. Example: 3500 s passes 0.95 h, and roughly(0.972) gives "1", so "etwa 1
  // Stunde".
  const Unit& unit = *std::find_if(kUnits.begin(), kUnits.end(), [&](const Unit& u) {
    return seconds >= kFromAlmostOne * u.seconds;
  });
  const std::string amount = roughly(seconds / unit.seconds, decimalSeparator);
  return "etwa " + amount + " " + std::string(amount == "1" ? unit.one : unit.many);
}

std::string atOnceNote(const AtOnceRun& run) {
  const std::string time =
      run.ms < 1 ? "weniger als 1 ms" : grouped(wholeDigits(roundHalfUp(run.ms))) + " ms";
  const double seconds = static_cast<double>(run.reached) / run.termsPerSecond;
  return "Sofort berechnet in " + time +
         ", ohne die Glieder einzeln zu addieren. Schritt für Schritt bräuchte dieses Gerät für "
         "diese " +
         grouped(std::to_string(run.reached)) + " Glieder " +
         germanDuration(seconds, run.decimalSeparator) +
         " (gemessen: " + roughly(run.termsPerSecond / 1e6, run.decimalSeparator) +
         " Millionen Glieder je Sekunde).";
}

}  // namespace series
