// The least k with H(k) > a against published values, exact fractions and the
// asymptotic series computed apart from the program's method.
#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cstdint>
#include <string>

#include "harmonic/harmonic_number.h"

namespace {

// The least k with H(k) > a for a = 1 ... 20, as published (OEIS A002387).
const char* const kPublished[] = {"2",       "4",        "11",       "31",        "83",
                                  "227",     "616",      "1674",     "4550",      "12367",
                                  "33617",   "91380",    "248397",   "675214",    "1835421",
                                  "4989191", "13562027", "36865412", "100210581", "272400600"};

TEST(Harmonic, LeastKIsThePublishedOne) {
  for (int a = 1; a <= 20; ++a) EXPECT_EQ(harmonic::leastKAbove(a), kPublished[a - 1]) << a;
  EXPECT_EQ(harmonic::leastKAbove(0), "1");
  EXPECT_EQ(harmonic::leastKAbove(-5), "1");
}

// H(k) - a as an exact fraction: its sign.
int exactSign(unsigned long k, long a) {
  mpq_t sum, term;
  mpq_inits(sum, term, nullptr);
  for (unsigned long i = 1; i <= k; ++i) {
    mpq_set_ui(term, 1, i);
    mpq_add(sum, sum, term);
  }
  mpq_set_si(term, a, 1);
  const int sign = mpq_cmp(sum, term);
  mpq_clears(sum, term, nullptr);
  return sign;
}

TEST(Harmonic, LeastKAgreesWithExactFractions) {
  for (int a = 1; a <= 8; ++a) {
    const unsigned long k = std::stoul(harmonic::leastKAbove(a));
    EXPECT_GT(exactSign(k, a), 0) << a;
    EXPECT_LE(exactSign(k - 1, a), 0) << a;
  }
}

// H(k) - a by the asymptotic series ln k + gamma + 1/(2k) - 1/(12k^2) + 1/(120k^4),
// whose error lies below 1/(252 k^6), at a precision far above what the
// difference needs; its sign where it is clearly away from zero.
int asymptoticSign(const mpz_t k, long a) {
  const mpfr_prec_t precision = 4 * static_cast<mpfr_prec_t>(mpz_sizeinbase(k, 2)) + 256;
  mpfr_t x, sum, term, bound;
  mpfr_inits2(precision, x, sum, term, bound, nullptr);
  mpfr_set_z(x, k, MPFR_RNDN);
  mpfr_log(sum, x, MPFR_RNDN);
  mpfr_const_euler(term, MPFR_RNDN);
  mpfr_add(sum, sum, term, MPFR_RNDN);
  mpfr_sub_si(sum, sum, a, MPFR_RNDN);
  for (const auto& [power, coefficient] : {std::pair{1, 2.0}, {2, -12.0}, {4, 120.0}}) {
    mpfr_pow_ui(term, x, static_cast<unsigned long>(power), MPFR_RNDN);
    mpfr_mul_d(term, term, coefficient, MPFR_RNDN);
    mpfr_ui_div(term, 1, term, MPFR_RNDN);
    mpfr_add(sum, sum, term, MPFR_RNDN);
  }
  // The series' error and the roundings, generously.
  mpfr_pow_ui(bound, x, 6, MPFR_RNDN);
  mpfr_ui_div(bound, 1, bound, MPFR_RNDN);
  mpfr_abs(term, sum, MPFR_RNDN);
  const int sign = mpfr_cmp(term, bound) > 0 ? mpfr_sgn(sum) : 0;
  mpfr_clears(x, sum, term, bound, nullptr);
  return sign;
}

TEST(Harmonic, LeastKAgreesWithTheAsymptoticSeries) {
  for (const int a : {9, 21, 23, 30, 34, 35, 40, 60, 100, 300, 1000}) {
    const std::string digits = harmonic::leastKAbove(a);
    mpz_t k;
    mpz_init_set_str(k, digits.c_str(), 10);
    EXPECT_EQ(asymptoticSign(k, a), 1) << "a = " << a << ": H(k) > a for k = " << digits;
    mpz_sub_ui(k, k, 1);
    EXPECT_EQ(asymptoticSign(k, a), -1) << "a = " << a << ": H(k - 1) <= a";
    mpz_clear(k);
  }
}

TEST(Harmonic, LeastKWhereTheArithmeticPartsFromIt) {
  // This arithmetic's s reaches 23 at n = 5 471 312 308, two terms early.
  EXPECT_EQ(harmonic::leastKAbove(22), "2012783315");
  EXPECT_EQ(harmonic::leastKAbove(23), "5471312310");
  EXPECT_EQ(harmonic::leastKAbove(1000).size(), 435u);  // about e^(1000 - gamma)
}

TEST(Harmonic, NumbersRoundedToDoubles) {
  EXPECT_EQ(harmonic::harmonicNumber(1), 1.0);
  EXPECT_EQ(harmonic::harmonicNumber(2), 1.5);
  EXPECT_NEAR(harmonic::harmonicNumber(1'000'000), 14.392726722865723631, 1e-14);
  // ln 2^64 + gamma, the rest below 2^-64.
  EXPECT_NEAR(harmonic::harmonicNumber(UINT64_MAX), 44.361419555836500 + 0.577215664901533, 1e-13);
}

}  // namespace
