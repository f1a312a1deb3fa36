#include "harmonic/harmonic_number.h"

#include <gmp.h>
#include <mpfr.h>

#include <cmath>
#include <memory>

namespace harmonic {
namespace {

// MPFR and GMP values freed on every path.
struct Float {
  explicit Float(mpfr_prec_t precision) { mpfr_init2(value, precision); }
  ~Float() { mpfr_clear(value); }
  Float(const Float&) = delete;
  Float& operator=(const Float&) = delete;
  mpfr_t value;
};

struct Integer {
  Integer() { mpz_init(value); }
  ~Integer() { mpz_clear(value); }
  Integer(const Integer&) = delete;
  Integer& operator=(const Integer&) = delete;
  mpz_t value;
};

// One bound of H(k) - a = psi(k + 1) + gamma - a, every operation rounded the
// same way (towards minus or plus infinity): a certain lower or upper bound.
void boundOfDifference(const mpz_t k, std::int32_t a, mpfr_prec_t precision, mpfr_rnd_t way,
                       mpfr_t out) {
  Float x(precision), gamma(precision);
  // k + 1 exactly: the precision holds every bit of k and one more.
  mpfr_set_z(x.value, k, MPFR_RNDN);
  mpfr_add_ui(x.value, x.value, 1, MPFR_RNDN);
  mpfr_digamma(out, x.value, way);
  mpfr_const_euler(gamma.value, way);
  mpfr_add(out, out, gamma.value, way);
  mpfr_sub_si(out, out, a, way);
}

// mpfr_sgn and mpz_cmp_ui are macros of several branches each: called once here.
int signOf(const mpfr_t x) { return mpfr_sgn(x); }
bool isOne(const mpz_t k) { return mpz_cmp_ui(k, 1) == 0; }

// The sign of H(k) - a for k >= 1: never 0 for k >= 2, where H(k) is no whole
// number; H(1) = 1 is compared exactly.
int signOfDifference(const mpz_t k, std::int32_t a) {
  if (isOne(k)) return a < 1 ? 1 : (a == 1 ? 0 : -1);
  mpfr_prec_t precision = static_cast<mpfr_prec_t>(mpz_sizeinbase(k, 2)) + 64;
  for (;; precision *= 2) {
    Float low(precision), high(precision);
    boundOfDifference(k, a, precision, MPFR_RNDD, low.value);
    if (signOf(low.value) > 0) return 1;
    boundOfDifference(k, a, precision, MPFR_RNDU, high.value);
    if (signOf(high.value) < 0) return -1;
  }
}

// About where H(k) passes a: H(k) = ln k + gamma + 1/(2k) - ..., so the least k
// lies next to e^(a - gamma) - 1/2.
void estimate(std::int32_t a, mpz_t out) {
  const mpfr_prec_t precision = static_cast<mpfr_prec_t>(a * 1.4427 + 96);
  Float x(precision), gamma(precision);
  mpfr_const_euler(gamma.value, MPFR_RNDN);
  mpfr_si_sub(x.value, a, gamma.value, MPFR_RNDN);
  mpfr_exp(x.value, x.value, MPFR_RNDN);
  mpfr_get_z(out, x.value, MPFR_RNDD);
  if (mpz_cmp_ui(out, 1) < 0) mpz_set_ui(out, 1);
}

}  // namespace

std::string leastKAbove(std::int32_t a) {
  if (a <= 0) return "1";
  Integer k, before;
  estimate(a, k.value);
  // Up while H(k) <= a, then down while H(k - 1) > a: the least k.
  while (signOfDifference(k.value, a) <= 0) mpz_add_ui(k.value, k.value, 1);
  for (;;) {
    mpz_sub_ui(before.value, k.value, 1);
    if (mpz_cmp_ui(before.value, 1) < 0 || signOfDifference(before.value, a) <= 0) break;
    mpz_set(k.value, before.value);
  }
  const std::unique_ptr<char, void (*)(void*)> digits(mpz_get_str(nullptr, 10, k.value), free);
  return digits.get();
}

double harmonicNumber(std::uint64_t n) {
  Float x(128), gamma(128);
  mpfr_set_ui(x.value, 0, MPFR_RNDN);
  // n + 1 exactly, from its two halves (mpfr_set_ui takes an unsigned long).
  mpfr_set_ui(x.value, static_cast<unsigned long>(n >> 32), MPFR_RNDN);
  mpfr_mul_2ui(x.value, x.value, 32, MPFR_RNDN);
  mpfr_add_ui(x.value, x.value, static_cast<unsigned long>(n & 0xffffffffu), MPFR_RNDN);
  mpfr_add_ui(x.value, x.value, 1, MPFR_RNDN);
  mpfr_digamma(x.value, x.value, MPFR_RNDN);
  mpfr_const_euler(gamma.value, MPFR_RNDN);
  mpfr_add(x.value, x.value, gamma.value, MPFR_RNDN);
  return mpfr_get_d(x.value, MPFR_RNDN);
}

}  // namespace harmonic
