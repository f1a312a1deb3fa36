// The words after a run at once: the same cases as the page's (web/tests/pace.test.mjs).
#include "series/run/at_once_note.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// `germanDuration` picks a unit and writes two significant digits. Below 0.95 s the text is
// "weniger als eine Sekunde". 135 s is 2.25 minutes, written "2,3". 56 s stays in seconds while 59
// s is already written as 1 minute. 10.2 days becomes 10, 584.5 years becomes 580, and 1950 years
// becomes "2 000" with a no-break space.
TEST(GermanDuration, TwoSignificantDigitsInTheLargestUnitReached) {
  struct Case {
    double seconds;
    const char* text;
  };
  for (const Case c :
       {Case{0.2, "weniger als eine Sekunde"}, Case{0.94, "weniger als eine Sekunde"},
        Case{0.95, "etwa 1 Sekunde"}, Case{1, "etwa 1 Sekunde"}, Case{42, "etwa 42 Sekunden"},
        Case{56, "etwa 56 Sekunden"}, Case{59, "etwa 1 Minute"}, Case{135, "etwa 2,3 Minuten"},
        Case{3600, "etwa 1 Stunde"}, Case{19800, "etwa 5,5 Stunden"},
        Case{86400 * 10.2, "etwa 10 Tage"}, Case{365.25 * 86400, "etwa 1 Jahr"},
        Case{1950 * 365.25 * 86400, "etwa 2\u00a0000 Jahre"},
        Case{584.5 * 365.25 * 86400, "etwa 580 Jahre"}}) {
    // The second argument is the decimal separator of the result.
    EXPECT_EQ(series::germanDuration(c.seconds, ","), c.text) << c.seconds << " s";
  }
  EXPECT_EQ(series::germanDuration(135, "."), "etwa 2.3 Minuten");
}

// The fields are the elapsed milliseconds, the term count, the measured terms per second, and the
// separator. The duration is count divided by rate. For example, 264 290 674 461 520 / 3e8 ≈ 880
// 969 s ≈ 10.2 days, which is written as "etwa 10 Tage". The milliseconds are rounded, and the
// rate is written in millions.
TEST(AtOnceNote, SaysWhatAddingTheTermsWouldTakeHere) {
  EXPECT_EQ(series::atOnceNote({31.4, 264'290'674'461'520, 3e8, ","}),
            "Sofort berechnet in 31 ms, ohne die Glieder einzeln zu addieren. Schritt für Schritt "
            "bräuchte dieses Gerät für diese 264\u00a0290\u00a0674\u00a0461\u00a0520 Glieder etwa "
            "10 Tage (gemessen: 300 Millionen Glieder je Sekunde).");
  // 2^64 - 1 terms, beyond a double's whole numbers, at 1.5 * 10^8 a second.
  EXPECT_EQ(series::atOnceNote({0.4, UINT64_MAX, 1.5e8, "."}),
            "Sofort berechnet in weniger als 1 ms, ohne die Glieder einzeln zu addieren. Schritt "
            "für Schritt bräuchte dieses Gerät für diese "
            "18\u00a0446\u00a0744\u00a0073\u00a0709\u00a0551\u00a0615 Glieder etwa 3\u00a0900 "
            "Jahre (gemessen: 150 Millionen Glieder je Sekunde).");
  // 1234.5 ms is written as 1 235. 1 835 421 terms at 9.5e8 a second take about 2 ms, so the text
  // says less than a second.
  EXPECT_EQ(series::atOnceNote({1234.5, 1'835'421, 9.5e8, ","}),
            "Sofort berechnet in 1\u00a0235 ms, ohne die Glieder einzeln zu addieren. Schritt für "
            "Schritt bräuchte dieses Gerät für diese 1\u00a0835\u00a0421 Glieder weniger als eine "
            "Sekunde (gemessen: 950 Millionen Glieder je Sekunde).");
}

}  // namespace
