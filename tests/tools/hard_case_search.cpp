// Searches for the inputs of ln and e^x that are hardest to round: those whose exact
// result lies within 2^-20 of an ulp of a midpoint between two consecutive 64-bit
// values. A correctly rounded ln or exponential has to carry its error below that
// distance to get them right, so they go into extended_reference_test's tables.
//
// MPFR only (no code of the program): each try draws an extended input of a class,
// screens the bits after the 64th at 128 bits and confirms a hit at 256 bits. A hit
// comes about once in 2^19 tries; both cores share the work.
//
// Build and run (built only on request, not run in CI):
//   cmake --build build --target hard_case_search
//   build/tests/hard_case_search [class] [hits] [seed]
// class: exp-range (t in [-50, 11356.5]), exp-negative (t in [-11355, -1000]),
// exp-tiny (|t| in [2^-40, 2^-10]), exp-constructed (not a search: t = k 2^-64 and
// -k 2^-65 for odd k, where e^t = 1 + t + t^2/2 + ... lies k^2 2^-66 or k^2 2^-67
// ulps past a midpoint), ln-integer (n in [2, 2^64)), ln-near-one
// (x within 2^-4 of 1), ln-wide (any exponent); "all" (default) runs each in turn.
// Each hit prints a table row: hex significand, exponent, sign, and the signed
// distance from the midpoint in ulps of the result (positive: the exact result lies
// above the midpoint in magnitude, so it rounds away from zero).
#include <gmp.h>
#include <mpfr.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kScreenBits = 128;
constexpr int kConfirmBits = 256;
const double kLimit = std::ldexp(1.0, -20);  // in ulps of the result

struct Input {
  std::uint64_t significand;  // bit 63 set
  std::int32_t exponent;      // value = (-1)^negative * significand * 2^exponent
  bool negative;
};

enum class Function { Exp, Ln };

struct SearchClass {
  const char* name;
  Function function;
  Input (*draw)(std::mt19937_64&);
};

// A random significand in the binade [2^b, 2^(b+1)).
Input inBinade(std::mt19937_64& rng, int b, bool negative) {
  return {rng() | (std::uint64_t{1} << 63), b - 63, negative};
}

double approx(const Input& x) {
  return (x.negative ? -1.0 : 1.0) * std::ldexp(static_cast<double>(x.significand), x.exponent);
}

Input drawExpRange(std::mt19937_64& rng) {
  for (;;) {  // binades 2^-4 .. 2^13, the negative side only down to -50
    const Input t = inBinade(rng, static_cast<int>(rng() % 18) - 4, rng() & 1);
    const double v = approx(t);
    if (v <= 11356.5 && v >= -50) return t;
  }
}

Input drawExpNegative(std::mt19937_64& rng) {
  for (;;) {
    const Input t = inBinade(rng, 9 + static_cast<int>(rng() % 5), true);
    const double v = approx(t);
    if (v <= -1000 && v >= -11355) return t;
  }
}

Input drawExpTiny(std::mt19937_64& rng) {
  return inBinade(rng, -40 + static_cast<int>(rng() % 30), rng() & 1);
}

Input drawLnInteger(std::mt19937_64& rng) {
  const int bits = 2 + static_cast<int>(rng() % 63);  // 2..64 bits
  std::uint64_t n = rng() | (std::uint64_t{1} << 63);
  n >>= 64 - bits;  // top bit at bits - 1
  return {n << (64 - bits), bits - 64, false};
}

Input drawLnNearOne(std::mt19937_64& rng) {
  // 1 + k 2^-63 or 1 - k 2^-64 with k below 2^59, of a random size
  const int bits = 1 + static_cast<int>(rng() % 59);
  const std::uint64_t k = (rng() >> (64 - bits)) | 1;
  if (rng() & 1) return {(std::uint64_t{1} << 63) + k, -63, false};
  return {~std::uint64_t{0} - k + 1, -64, false};
}

Input drawLnWide(std::mt19937_64& rng) {
  // the 80-bit range, subnormal magnitudes included: 2^-16445 .. 2^16384
  return inBinade(rng, static_cast<int>(rng() % (16384 + 16445)) - 16445, false);
}

const SearchClass kClasses[] = {
    {"exp-range", Function::Exp, drawExpRange},        // t in [-50, 11356.5]
    {"exp-negative", Function::Exp, drawExpNegative},  // t in [-11355, -1000]
    {"exp-tiny", Function::Exp, drawExpTiny},          // |t| in [2^-40, 2^-10]
    {"ln-integer", Function::Ln, drawLnInteger},       // n in [2, 2^64)
    {"ln-near-one", Function::Ln, drawLnNearOne},      // within 2^-4 of 1
    {"ln-wide", Function::Ln, drawLnWide},             // 2^-16445 .. 2^16384
};

// Signed distance of f(x) from the nearest 64-bit midpoint, in ulps of the result,
// computed with `bits` bits of f(x). Not a number where f(x) is exact (ln 1).
double midpointDistance(Function f, const Input& x, int bits) {
  mpfr_t in, y;
  mpfr_init2(in, 64);
  mpfr_init2(y, bits);
  mpfr_set_ui_2exp(in, x.significand, x.exponent, MPFR_RNDN);
  if (x.negative) mpfr_neg(in, in, MPFR_RNDN);
  if (f == Function::Exp) {
    mpfr_exp(y, in, MPFR_RNDN);
  } else {
    mpfr_log(y, in, MPFR_RNDN);
  }
  double d = NAN;
  if (!mpfr_zero_p(y)) {
    // |y| scaled to [2^63, 2^64): its integer part is the 64-bit truncation, its
    // fraction the bits after the 64th.
    mpfr_abs(y, y, MPFR_RNDN);
    mpfr_mul_2si(y, y, 64 - mpfr_get_exp(y), MPFR_RNDN);
    mpfr_frac(y, y, MPFR_RNDN);
    mpfr_sub_d(y, y, 0.5, MPFR_RNDN);
    d = mpfr_get_d(y, MPFR_RNDN);
  }
  mpfr_clear(in);
  mpfr_clear(y);
  return d;
}

void printRow(const Input& x, double d) {
  std::printf("    {0x%016llxull, %d, %s},  // %+.6e ulp (2^%.2f), ",
              static_cast<unsigned long long>(x.significand), x.exponent,
              x.negative ? "true" : "false", d, std::log2(std::fabs(d)));
  const bool whole = x.exponent == 0 || (x.exponent < 0 && x.exponent > -64 &&
                                         (x.significand << (64 + x.exponent)) == 0);
  if (whole) {
    std::printf("n = %llu\n", static_cast<unsigned long long>(x.significand >> -x.exponent));
  } else {
    // x ~ m * 10^k, for any exponent
    const double l = std::log10(static_cast<double>(x.significand)) + x.exponent * std::log10(2.0);
    const double k = std::floor(l);
    std::printf("x ~ %s%.15fe%+.0f\n", x.negative ? "-" : "", std::pow(10.0, l - k), k);
  }
}

void search(const SearchClass& c, int wanted, std::uint64_t seed) {
  std::atomic<int> hits{0};
  std::atomic<std::uint64_t> tries{0};
  std::mutex out;
  std::printf("// %s\n", c.name);
  std::fflush(stdout);
  auto worker = [&](std::uint64_t workerSeed) {
    std::mt19937_64 rng(workerSeed);
    std::uint64_t mine = 0;
    while (hits.load() < wanted) {
      const Input x = c.draw(rng);
      ++mine;
      const double screen = midpointDistance(c.function, x, kScreenBits);
      if (!(std::fabs(screen) < 2 * kLimit)) continue;
      const double d = midpointDistance(c.function, x, kConfirmBits);
      if (!(std::fabs(d) < kLimit)) continue;
      std::lock_guard<std::mutex> lock(out);
      if (hits.load() >= wanted) break;
      ++hits;
      printRow(x, d);
      std::fflush(stdout);
    }
    tries += mine;
    mpfr_free_cache();
  };
  const unsigned n = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < n; ++i) threads.emplace_back(worker, seed * 1000003 + i);
  for (auto& t : threads) t.join();
  std::printf("// %s: %d hits in %llu tries\n", c.name, hits.load(),
              static_cast<unsigned long long>(tries.load()));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string which = argc > 1 ? argv[1] : "all";
  const int wanted = argc > 2 ? std::atoi(argv[2]) : 10;
  const std::uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
  bool known = false;
  if (which == "all" || which == "exp-constructed") {
    known = true;
    std::printf("// exp-constructed\n");
    for (std::uint64_t k : {1ull, 3ull, 5ull, 255ull, 4097ull, 1234567ull}) {
      const int lz = std::countl_zero(k);
      const Input up{k << lz, -64 - lz, false}, down{k << lz, -65 - lz, true};
      printRow(up, midpointDistance(Function::Exp, up, kConfirmBits));
      printRow(down, midpointDistance(Function::Exp, down, kConfirmBits));
    }
  }
  for (const SearchClass& c : kClasses) {
    if (which != "all" && which != c.name) continue;
    known = true;
    search(c, wanted, seed);
  }
  if (!known) {
    std::fprintf(stderr, "unknown class %s\n", which.c_str());
    return 2;
  }
  return 0;
}
