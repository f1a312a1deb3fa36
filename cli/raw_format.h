#pragma once
// The raw values of --format=csv and --format=json: the same in every locale, for
// scripts to read back.

#include <cstdint>
#include <string>
#include <string_view>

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

// An integer that may exceed 2^53 - 1 in JSON: a string of its digits. Readers
// that keep numbers as doubles (JavaScript's JSON.parse) round it, and some refuse
// long ones (Python's json from 4300 digits on).
std::string jsonBigInteger(std::string_view digits);

inline constexpr const char* kCsvHeader = "n,s,estimate,seconds";
std::string csvLine(const RawReport& r);
// One JSON object a line; n (up to 2^64 - 1) is a string, a missing estimate or time
// is null.
std::string jsonLine(const RawReport& r);

std::string csvOutcome(const char* word);
std::string jsonOutcome(const char* word);

}  // namespace cli
