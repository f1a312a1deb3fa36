// pattern and general15 on any value of the 80-bit range, against the MPFR-based
// reference.
#include <bit>
#include <cstdint>
#include <cstring>

#include "numbers/format_reference.h"
#include "series/numbers/extended.h"
#include "series/numbers/format.h"

namespace {

// Bytes in the 80-bit layout: the 64-bit significand (little-endian), then sign
// and 15-bit biased exponent. Subnormals keep all their bits, normalised; the
// explicit integer bit is taken as set wherever the exponent is not zero.
series::Extended fromX87Layout(const std::uint8_t* b) {
  std::uint64_t m = 0;
  for (int i = 7; i >= 0; --i) m = (m << 8) | b[i];
  const bool negative = b[9] & 0x80;
  const int biased = ((b[9] & 0x7f) << 8) | b[8];
  if (biased == 0x7fff) {
    return (m << 1) == 0 ? series::Extended::infinity(negative) : series::Extended::nan();
  }
  if (biased == 0) {
    m &= ~(std::uint64_t{1} << 63);
    if (m == 0) return {0, 0, negative, series::Extended::Kind::Finite};
    const int lz = std::countl_zero(m);
    return {m << lz, -16445 - lz, negative, series::Extended::Kind::Finite};
  }
  return {m | (std::uint64_t{1} << 63), biased - 16383 - 63, negative,
          series::Extended::Kind::Finite};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 11) return -1;
  static const bool widened = (format_reference::widenMpfrRange(), true);
  (void)widened;
  // Bytes 0..9: the value; 10: the separator.
  const series::Extended x = fromX87Layout(data);
  const std::string sep = data[10] & 1 ? "," : ".";
  const std::string patterns[] = {std::string(series::kPatternSeconds),
                                  std::string(series::kPatternN),
                                  std::string(series::kPatternEstimate)};
  if (series::general15(x, sep) != format_reference::refGeneral15(x, sep)) __builtin_trap();
  for (const std::string& p : patterns) {
    if (series::pattern(p, x, sep) != format_reference::refPattern(p, x, sep)) __builtin_trap();
  }
  return 0;
}
