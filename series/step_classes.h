#pragma once
// While s stays inside one binade [2^e, 2^(e+1)), the step (series/step.h)
// adds a whole number of ulps of s that depends on n alone, except where the
// extended sum lies exactly halfway between two doubles: there the tie goes to the
// even s, so the increment also depends on the parity of s. The increments never
// grow with n, so the n with one pair of increments form a stretch.

#include <cstdint>

namespace series {

// The increments, in ulps, of the step to some n from an even and from an odd s.
struct StepClass {
  std::int64_t fromEven;
  std::int64_t fromOdd;

  bool operator==(const StepClass&) const = default;
  bool isHalfway() const { return fromEven != fromOdd; }
  std::int64_t largest() const { return fromEven > fromOdd ? fromEven : fromOdd; }
};

class Binade {
 public:
  explicit Binade(int exponent);

  int exponent() const { return exponent_; }
  double base() const { return base_; }  // 2^e

  // The increments of the step to n, found by taking that step from 2^e and from
  // 2^e + ulp: exact by construction for every s of the binade whose extended sum
  // stays below 2^(e+1). Valid for 1/n < 2^e / 2.
  StepClass classAt(std::uint64_t n) const;

  // The last n in [first, cap] whose class is `c`, given classAt(first) == c.
  // When it is below cap, `next` receives the class of the n after it.
  std::uint64_t lastOfClass(std::uint64_t first, StepClass c, std::uint64_t cap,
                            StepClass& next) const;

 private:
  std::uint64_t estimatedEnd(StepClass c) const;  // about where the class ends

  int exponent_;
  double base_;
  double ulp_;
  double ulpsPerUnit_;  // 1 / ulp
};

}  // namespace series
