#pragma once
// The program's extended real: a 64-bit significand and a binary exponent, held in
// integers, so every result is the same on every machine. Arithmetic rounds to
// nearest with ties to even at 64 significant bits, as the 80-bit format does.

#include <compare>
#include <cstdint>

namespace series {

struct Extended {
  enum class Kind : std::uint8_t { Finite, Infinite, NaN };

  // (-1)^negative * significand * 2^exponent. A finite non-zero value has bit 63
  // of the significand set; zero has significand 0 (and exponent 0).
  std::uint64_t significand = 0;
  std::int32_t exponent = 0;
  bool negative = false;
  Kind kind = Kind::Finite;

  static Extended fromDouble(double x);           // exact
  static Extended fromUnsigned(std::uint64_t n);  // exact
  static Extended fromInteger(std::int64_t n);    // exact
  static Extended infinity(bool negative = false);
  static Extended nan();

  bool isFinite() const { return kind == Kind::Finite; }
  bool isZero() const { return isFinite() && significand == 0; }
  // The nearest double (ties to even); for tests and for estimates of size.
  double toDouble() const;
  // Whether the fields have the form above (what REIHE_CHECK asks of the inputs of
  // the arithmetic): a finite value is 0 with exponent 0 or has bit 63 set.
  bool isWellFormed() const {
    return kind != Kind::Finite || (significand == 0 ? exponent == 0 : significand >> 63 != 0);
  }

  // Equal representations (so +0 and -0 differ; NaN equals NaN here).
  bool operator==(const Extended&) const = default;
};

// Whether a finite x lies in the 80-bit range (0, or |x| from 2^-16445, the
// smallest subnormal, to below 2^16384) or in the binade beyond either end: the
// values ln and the decimal digits take.
inline bool withinABinadeOfTheRange(const Extended& x) {
  return x.isFinite() &&
         (x.significand == 0 || (x.exponent + 64 >= -16445 && x.exponent + 63 <= 16384));
}

// The value ordering of finite values (-0 == +0).
std::strong_ordering compareValues(const Extended& x, const Extended& y);

Extended negate(Extended x);
// x + y and x - y of finite values, rounded to 64 bits (results beyond the 80-bit
// range keep their exponent). A zero from cancellation is +0, as the 80-bit format
// rounds to nearest; -0 + -0 is -0.
Extended add(const Extended& x, const Extended& y);
Extended subtract(const Extended& x, const Extended& y);

}  // namespace series
