#pragma once
// What a run at once did instead of adding the terms, in German, as the window's
// box and the page below its form say it: its time, and how long adding the terms
// one by one would take at this machine's measured pace. Numbers in digit groups
// joined by no-break spaces, so that none breaks apart.

#include <cstdint>
#include <string>
#include <string_view>

namespace series {

// A duration in German words, two significant digits: "etwa 2,3 Minuten",
// "etwa 10 Tage", "etwa 1 Jahr", "weniger als eine Sekunde".
std::string germanDuration(double seconds, std::string_view decimalSeparator);

struct AtOnceRun {
  double ms;              // how long the run took
  std::uint64_t reached;  // the terms it stands for: the n shown at its end
  double termsPerSecond;  // this machine's pace step by step
  std::string_view decimalSeparator;
};

// "Sofort berechnet in 31 ms, ohne die Glieder einzeln zu addieren. Schritt für
// Schritt bräuchte dieses Gerät für diese 264 290 674 461 520 Glieder etwa 10 Tage
// (gemessen: 300 Millionen Glieder je Sekunde)."
std::string atOnceNote(const AtOnceRun& run);

}  // namespace series
