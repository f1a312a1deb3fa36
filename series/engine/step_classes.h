#pragma once
// While s stays inside one binade [2^e, 2^(e+1)), the step (series/engine/step.h)
// adds a whole number of ulps of s that depends on n alone, except where the
// extended sum lies exactly halfway between two doubles: there the tie goes to the
// even s, so the increment also depends on the parity of s. The increments never
// grow with n, so the n with one pair of increments form a stretch: a class.
//
// For e >= 1 the classes have a closed form; why it is exact is proven in
// step_classes.cpp. Ordered by n, the classes of a binade are
//   class of m ulps, the halfway class of (m - 1) + 1/2 ulps, class of m - 1, ...
// and with N = 2^(64 - e) the class of m ulps ends at n = N / (4096 m - 2047),
// the halfway class after it at N / (4096 m - 2049) (floors of the quotients).

#include <cstdint>

#include "series/numbers/bits.h"
#include "series/numbers/checked.h"

namespace series {

// The increments, in ulps, of the step to some n from an even and from an odd s.
struct StepClass {
  std::int64_t fromEven;
  std::int64_t fromOdd;

  bool operator==(const StepClass&) const = default;
  bool isHalfway() const { return fromEven != fromOdd; }
  std::int64_t largest() const { return fromEven > fromOdd ? fromEven : fromOdd; }
  // The increment from s = 2^e + ulps ulp: the parity of s picks it (in a halfway
  // class the tie goes to the even neighbour, Step 2 of step_classes.cpp), and s is
  // even after it, so every later step of the class adds fromEven.
  std::uint64_t incrementFrom(std::uint64_t ulps) const {
    return static_cast<std::uint64_t>((ulps & 1) != 0 ? fromOdd : fromEven);
  }
};

// A class by its place in the order above: the class of `level` ulps, or the
// halfway class that follows it, (level - 1) + 1/2 ulps.
struct ClassPlace {
  std::uint64_t level;
  bool halfway;

  static ClassPlace of(StepClass c);
  StepClass stepClass() const;
};

// The halfway class of k + 1/2 ulps: the extended sum is s + (k + 1/2) ulp and
// the tie goes to the even neighbour.
inline StepClass halfwayClass(std::uint64_t k) {
  const auto kk = static_cast<std::int64_t>(k);
  return {kk + (kk & 1), kk + 1 - (kk & 1)};
}

inline constexpr std::uint64_t kBinadeUlps = kHiddenBit;  // 2^52 doubles in a binade
// A step taken in bulk starts at least its largest increment plus this many ulps
// below 2^(e+1): s + 1/n then stays below it, where the extended grid coarsens.
inline constexpr std::uint64_t kTopClearance = 2;
// The highest s, in ulps above 2^e, that a step taken in bulk may end with.
inline constexpr std::uint64_t kHighestClearUlps = kBinadeUlps - kTopClearance;
// Whether a step (or a run of steps, each adding less than the whole and starting
// below its end) that ends with s = `ulpsAfter` ulps above 2^e stays clear of the
// top; for a step still to be taken, its start plus its largest increment.
inline constexpr bool endsClearOfTop(std::uint64_t ulpsAfter) {
  return ulpsAfter <= kHighestClearUlps;
}

// The closed-form divisors: the class of m ulps (m >= 1) ends at N / classDivisor(m),
// the halfway class after it at N / (classDivisor(m) - 2).
inline constexpr std::uint64_t kGridSteps = 4096;  // 2 x 2048 grid points per ulp
inline constexpr std::uint64_t classDivisor(std::uint64_t m) { return kGridSteps * m - 2047; }

class Binade {
 public:
  explicit Binade(int exponent);

  int exponent() const { return exponent_; }
  double base() const { return base_; }                // 2^e
  double ulpsPerUnit() const { return ulpsPerUnit_; }  // 2^(52 - e) = 1 / ulp
  // s = 2^e + ulpsOf(s) ulp, for an s of this binade.
  std::uint64_t ulpsOf(double s) const {
    REIHE_CHECK(s >= base_ && s < 2 * base_);
    return bitsOf(s) - bitsOf(base_);
  }
  // A bound a >= 2^e in ulps above 2^e, on the grid of s: s > a exactly where
  // ulpsOf(s) > boundInUlps(a). UINT64_MAX for an a beyond the binade, which no
  // s of it passes. Below 2^e every s of the binade has passed a already, which
  // no bound in ulps says: the steppers take the step from an s above a alone,
  // before they ask for a bound (an a >= s of the binade is at least 2^e).
  std::uint64_t boundInUlps(double a) const {
    if (!(a < 2 * base_)) return UINT64_MAX;
    REIHE_CHECK(a >= base_);
    return bitsOf(a) - bitsOf(base_);
  }

  // The increments of the step to n, found by taking that step from 2^e and from
  // 2^e + ulp: exact by construction for every s of the binade whose extended sum
  // stays below 2^(e+1). Valid for 1/n < 2^e / 2. The reference for the rest.
  StepClass classBySteps(std::uint64_t n) const;

  // The closed form holds for 1 <= e <= 63 and every n >= 1.
  bool hasClosedForm() const { return numerator_ != 0; }
  // N = 2^(64 - e); 0 where there is no closed form.
  std::uint64_t numerator() const { return numerator_; }
  // The class of the step to n, by one integer division.
  StepClass classByFormula(std::uint64_t n) const;
  // The class of the step to n: by the closed form where there is one.
  StepClass classOf(std::uint64_t n) const {
    return hasClosedForm() ? classByFormula(n) : classBySteps(n);
  }
  // The last n of class c; UINT64_MAX for the class of 0 ulps, which never ends.
  std::uint64_t endOfClass(StepClass c) const;

  // The last n in [first, cap] whose class is `c`, given classOf(first) == c.
  // When it is below cap, `next` receives the class of the n after it. The
  // closed form where there is one; found by exact steps elsewhere.
  std::uint64_t lastOfClass(std::uint64_t first, StepClass c, std::uint64_t cap,
                            StepClass& next) const;

 private:
  std::uint64_t searchLastOfClass(std::uint64_t first, StepClass c, std::uint64_t cap,
                                  StepClass& next) const;
  // lo in the class, hi the first n found outside it (0 for none up to cap).
  struct Bracket {
    std::uint64_t lo, hi;
  };
  Bracket bracketUpwards(std::uint64_t lo, StepClass c, std::uint64_t cap) const;
  Bracket bracketDownwards(std::uint64_t first, std::uint64_t hi, StepClass c) const;
  std::uint64_t estimatedEnd(StepClass c) const;  // about where the class ends

  int exponent_;
  double base_;
  double ulp_;
  double ulpsPerUnit_;  // 1 / ulp
  std::uint64_t numerator_;
};

}  // namespace series
