#pragma once
// What a run's numbers mean, as the page says it below the form ("Was die Zahlen
// bedeuten"): the true k beside the run's n, or where s stops growing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace harmonic {

struct GermanMeaning {
  std::string text;    // numbers in digit groups (plain spaces) and with the separator
  std::string wholeK;  // the true k in full where the text gives it cut, else empty
};

// For the bound a and the finishing n of its run (none where it never finishes);
// the true k computed up to a = largestExplained.
GermanMeaning meaningInGerman(std::int32_t a, std::optional<std::uint64_t> runN,
                              std::int32_t largestExplained, std::string_view decimalSeparator);

}  // namespace harmonic
