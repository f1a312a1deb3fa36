// pattern and general15 on any 80-bit value, against the MPFR-based reference.
#include <cstdint>
#include <cstring>

#include "format_reference.h"
#include "series/format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 11) return -1;
  // Bytes 0..9: the value's bits (mantissa, then sign and exponent); 10: separator.
  std::uint8_t bits[10];
  std::memcpy(bits, data, 10);
  // Only canonical encodings: the explicit integer bit is set exactly when the
  // exponent is not zero. Arithmetic never makes the others (pseudo-denormals,
  // unnormals), and MPFR reads pseudo-denormals at another scale than the x87.
  const bool exponentZero = bits[8] == 0 && (bits[9] & 0x7f) == 0;
  bits[7] = exponentZero ? (bits[7] & 0x7f) : (bits[7] | 0x80);
  long double x = 0;
  std::memcpy(&x, bits, 10);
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
