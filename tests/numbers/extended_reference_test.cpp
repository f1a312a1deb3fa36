// add, subtract, ln, exponential and decimalDigits18 against MPFR, bit for bit: random
// values over the whole 80-bit range and over the program's, the inputs hardest to
// round (found by hard_case_search.cpp), and hand-made sums and decimal halfways.
// REIHE_REFERENCE_SCALE scales the random counts (the sanitizer build defaults to a
// tenth); the number of values each function was checked on is printed at the end.
#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "numbers/format_reference.h"
#include "series/numbers/decimal_digits.h"
#include "series/numbers/extended.h"
#include "series/numbers/format.h"
#include "series/numbers/log_exp.h"
#include "series/numbers/log_exp_detail.h"
#include "series/run/series_run.h"
#include "support/fake_view.h"

namespace {

using format_reference::fromMpfr;
using format_reference::nextAwayFromZero;
using format_reference::nextTowardZero;
using format_reference::toMpfr;
using series::Extended;

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
constexpr std::uint64_t kOnes = ~std::uint64_t{0};
// Exponents of Extended values: the smallest normal 2^-16382, the smallest
// subnormal magnitude 2^-16445, the largest value (2^64 - 1) 2^16320.
constexpr int kMinNormalExponent = -16382 - 63;
constexpr int kMinSubnormalExponent = -16445 - 63;
constexpr int kMaxExponent = 16320;

#if defined(__SANITIZE_ADDRESS__)
constexpr double kDefaultScale = 0.1;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr double kDefaultScale = 0.1;
#else
constexpr double kDefaultScale = 1;
#endif
#else
constexpr double kDefaultScale = 1;
#endif

int scaled(int n) {
  static const double scale = [] {
    const char* text = std::getenv("REIHE_REFERENCE_SCALE");
    if (text == nullptr) return kDefaultScale;
    char* end = nullptr;
    const double s = std::strtod(text, &end);
    return end != text && s > 0 ? s : kDefaultScale;
  }();
  return std::max(1, static_cast<int>(std::lround(n * scale)));
}

Extended ext(std::uint64_t significand, int exponent, bool negative = false) {
  return {significand, exponent, negative, Extended::Kind::Finite};
}

std::string show(const Extended& x) {
  if (x.kind == Extended::Kind::NaN) return "NaN";
  std::ostringstream out;
  out << (x.negative ? "-" : "+");
  if (x.kind == Extended::Kind::Infinite) return out.str() + "Inf";
  out << "0x" << std::hex << x.significand << std::dec << "*2^" << x.exponent;
  if (x.isFinite() && x.significand != 0) out << " (" << x.toDouble() << ")";
  return out.str();
}

// An MPFR number of `bits` bits for the length of a scope.
struct Mp {
  mpfr_t v;
  explicit Mp(mpfr_prec_t bits = 64) { mpfr_init2(v, bits); }
  explicit Mp(const Extended& x) : Mp() { toMpfr(v, x); }
  Mp(const Mp&) = delete;
  Mp& operator=(const Mp&) = delete;
  ~Mp() { mpfr_clear(v); }
};

// |v| within [2^-16382, largest], or zero.
bool inNormalRange(const mpfr_t v) {
  if (mpfr_zero_p(v)) return true;
  if (!mpfr_number_p(v)) return false;
  const mpfr_exp_t e = mpfr_get_exp(v);  // 2^(e-1) <= |v| < 2^e
  return e >= -16381 && e <= 16384;      // 64 bits below 2^16384 are at most the largest
}

// How many values each function was checked on, printed once after all tests.
struct Counts {
  long add = 0, subtract = 0, ln = 0, exponential = 0, digits = 0, sumsOutsideRange = 0;
};
Counts counts;

class PrintCounts : public testing::Environment {
 public:
  void TearDown() override {
    std::printf(
        "extended_reference: checked add on %ld, subtract on %ld, ln on %ld, exponential on "
        "%ld, decimalDigits18 on %ld values (%ld in all); %ld sums left the 80-bit range "
        "and were not compared\n",
        counts.add, counts.subtract, counts.ln, counts.exponential, counts.digits,
        counts.add + counts.subtract + counts.ln + counts.exponential + counts.digits,
        counts.sumsOutsideRange);
  }
};
[[maybe_unused]] testing::Environment* const printCounts =
    testing::AddGlobalTestEnvironment(new PrintCounts);

// Counts the values compared and reports the first differences with input, our
// result and MPFR's.
class Comparison {
 public:
  Comparison(const char* what, long& counter) : what_(what), counter_(counter) {
    format_reference::widenMpfrRange();
  }
  Comparison(const Comparison&) = delete;
  Comparison& operator=(const Comparison&) = delete;
  ~Comparison() {
    EXPECT_EQ(differences_, 0) << what_ << ": " << differences_ << " of " << checked_
                               << " values differ from MPFR";
  }

  template <typename T>
  void check(const std::string& input, const T& ours, const T& reference) {
    ++counter_;
    ++checked_;
    if (ours == reference) return;
    if (++differences_ <= 10) {
      ADD_FAILURE() << what_ << "(" << input << "): ours " << text(ours) << ", MPFR "
                    << text(reference);
    }
  }

 private:
  static std::string text(const Extended& x) { return show(x); }
  static std::string text(const std::string& s) { return s; }

  const char* what_;
  long& counter_;
  long checked_ = 0;
  long differences_ = 0;
};

// ---- The references -------------------------------------------------------------

// x + y (or x - y) rounded by MPFR; nothing where the sum leaves the 80-bit range,
// where the sum is not defined.
std::optional<Extended> referenceSum(const Extended& x, const Extended& y, bool subtract) {
  Mp a(x), b(y), r;
  if (subtract) {
    mpfr_sub(r.v, a.v, b.v, MPFR_RNDN);
  } else {
    mpfr_add(r.v, a.v, b.v, MPFR_RNDN);
  }
  if (!inNormalRange(r.v)) return std::nullopt;
  return fromMpfr(r.v);
}

Extended referenceLn(const Extended& x) {
  Mp a(x), r;
  mpfr_log(r.v, a.v, MPFR_RNDN);
  return fromMpfr(r.v);
}

// e^t rounded by MPFR, Infinite where e^t exceeds the largest value and +0 where it
// lies below 2^-16382 (the rounded value alone cannot tell at the two ends: the
// sign of the rounding error does).
Extended referenceExp(const Extended& t) {
  Mp a(t), r, largest(series::largestExtended());
  const int ternary = mpfr_exp(r.v, a.v, MPFR_RNDN);  // > 0: rounded up
  if (mpfr_inf_p(r.v) || mpfr_get_exp(r.v) > 16384 ||
      (mpfr_equal_p(r.v, largest.v) && ternary < 0)) {
    return Extended::infinity();
  }
  if (mpfr_zero_p(r.v) || mpfr_get_exp(r.v) < -16381 ||
      (mpfr_cmp_ui_2exp(r.v, 1, -16382) == 0 && ternary > 0)) {
    return Extended{};
  }
  return fromMpfr(r.v);
}

std::string digitsText(const series::DecimalDigits& d) {
  return std::string(d.negative ? "-" : "") + "0." + std::string(d.digits.data(), d.count) + "e" +
         std::to_string(d.exponent);
}

std::string digitsText(const format_reference::Digits& d) {
  return std::string(d.neg ? "-" : "") + "0." + d.d + "e" + std::to_string(d.e);
}

// ---- Drawing values ---------------------------------------------------------------

using Rng = std::mt19937_64;

int uniform(Rng& rng, int lo, int hi) {  // lo..hi
  return lo + static_cast<int>(rng() % static_cast<std::uint64_t>(hi - lo + 1));
}

// A random bit pattern with the exponent in [lo, hi].
Extended anyBits(Rng& rng, int lo, int hi, bool negative) {
  return ext(rng() | kTop, uniform(rng, lo, hi), negative);
}

// A random value in the binade [2^b, 2^(b+1)).
Extended inBinade(Rng& rng, int b, bool negative) { return ext(rng() | kTop, b - 63, negative); }

// Significands with long runs of ones or zeros, where carries and ties are made.
std::uint64_t patterned(Rng& rng) {
  switch (rng() % 6) {
    case 0:
      return kTop | (rng() & rng() & rng());
    case 1:
      return ~(rng() & rng() & rng()) | kTop;
    case 2:
      return kOnes << (rng() % 64);
    case 3:
      return kTop | (std::uint64_t{1} << (rng() % 63));
    case 4:
      return kOnes >> (rng() % 64) | kTop;
    default:
      return kTop | ((kOnes >> (1 + rng() % 63)) ^ (std::uint64_t{1} << (rng() % 63)));
  }
}

// ---- Hard cases -------------------------------------------------------------------

struct HardCase {
  std::uint64_t significand;
  std::int32_t exponent;
  bool negative;
};

// Signed distance of the exact e^x or ln x from the nearest midpoint of the 64-bit
// rounding, in ulps of the result (256 bits of it).
double midpointDistance(const Extended& x, bool exp) {
  Mp a(x), y(256);
  if (exp) {
    mpfr_exp(y.v, a.v, MPFR_RNDN);
  } else {
    mpfr_log(y.v, a.v, MPFR_RNDN);
  }
  mpfr_abs(y.v, y.v, MPFR_RNDN);
  mpfr_mul_2si(y.v, y.v, 64 - mpfr_get_exp(y.v), MPFR_RNDN);
  mpfr_frac(y.v, y.v, MPFR_RNDN);
  mpfr_sub_d(y.v, y.v, 0.5, MPFR_RNDN);
  return mpfr_get_d(y.v, MPFR_RNDN);
}

// Inputs whose exact e^t lies within 2^-20 ulp of a midpoint, found by
// hard_case_search: over the program's range, below -1000 and at tiny |t|; then
// t = k 2^-64 and -k 2^-65, where e^t passes a midpoint by only k^2 2^-66 and
// k^2 2^-67 ulps. Each comment gives the exact distance in ulps of the result,
// positive where the exact value lies beyond the midpoint (away from zero).
const HardCase kExpHardCases[] = {
    {0xd879c4274ec4dabfull, -58, false},   // -3.074602e-07 ulp, x ~ 54.118912328894304
    {0x8d989b5e0f2c71a0ull, -53, false},   // -8.514381e-07 ulp, x ~ 1132.7689657493934
    {0xf30d4a7c11d4195cull, -65, true},    // -4.638229e-07 ulp, x ~ -0.47471077694437031
    {0x8025567dd3144834ull, -53, false},   // +1.484107e-07 ulp, x ~ 1025.1668080446855
    {0xd142129b74da3323ull, -62, false},   // +2.982547e-07 ulp, x ~ 3.2696577566270291
    {0x87fbfb4797b50840ull, -54, false},   // -7.954432e-08 ulp, x ~ 543.93721189322616
    {0x8121958460d326f1ull, -61, true},    // +9.432363e-07 ulp, x ~ -4.0353496156227253
    {0x8349ccf4b93be3fcull, -62, true},    // -4.373478e-08 ulp, x ~ -2.0513794317129719
    {0x87ca3983e6da2948ull, -64, false},   // +9.482968e-07 ulp, x ~ 0.53042945356615034
    {0x8be86af99280caf7ull, -56, false},   // +6.525350e-07 ulp, x ~ 139.90788230730757
    {0xf4125183aa96d27eull, -66, false},   // +6.230579e-07 ulp, x ~ 0.238351129208829
    {0xe88de3b5ca42231full, -64, true},    // +6.104275e-08 ulp, x ~ -0.90841506183847587
    {0xa74afb83b79cf791ull, -52, true},    // +1.670858e-07 ulp, x ~ -2676.6864049122228
    {0xcdea9d7d616a7775ull, -53, true},    // -3.045940e-07 ulp, x ~ -1647.3317248251585
    {0xcff5eac6ea039855ull, -51, true},    // +4.922442e-07 ulp, x ~ -6654.7396372110697
    {0xf207d2c93e6e0ecfull, -51, true},    // -7.239696e-07 ulp, x ~ -7744.9779229047144
    {0x8da4c64f6230a809ull, -51, true},    // +6.736259e-07 ulp, x ~ -4532.596831099615
    {0xf4fab171dbcf1bf2ull, -51, true},    // -4.585864e-08 ulp, x ~ -7839.3366429493499
    {0xff20c06fff906a3dull, -51, true},    // +8.917234e-07 ulp, x ~ -8164.0939636197991
    {0xa31f6fd80c7e61d5ull, -50, true},    // -4.326707e-08 ulp, x ~ -10439.859222598279
    {0xcb8a90eadb807361ull, -51, true},    // -3.282687e-07 ulp, x ~ -6513.3207604549953
    {0x8275cbc9c66801edull, -50, true},    // +5.220062e-07 ulp, x ~ -8349.4490118981339
    {0xc9046c0c185ab389ull, -52, true},    // -3.053309e-07 ulp, x ~ -3216.2763787223184
    {0xedc6089e9dcb8a00ull, -52, true},    // -7.515861e-07 ulp, x ~ -3804.3771043933743
    {0xda98241075b1482aull, -80, false},   // +8.089835e-07 ulp, x ~ 1.3029235619156539e-05
    {0xb7b9a7011b7ddd8aull, -76, true},    // -5.431808e-07 ulp, x ~ -0.00017521400884035014
    {0xa06e813072521db1ull, -80, true},    // -4.408817e-07 ulp, x ~ -9.5624720317977308e-06
    {0xd53c02e4983ab266ull, -89, true},    // -9.513933e-07 ulp, x ~ -2.4823753529097974e-08
    {0xc81a47d9ee4d2260ull, -79, true},    // +4.506321e-07 ulp, x ~ -2.3854095800365828e-05
    {0xab8ee6e779b38a1cull, -74, true},    // +1.271531e-07 ulp, x ~ -0.00065444263770482296
    {0xe2502f7219025694ull, -98, true},    // -4.912502e-07 ulp, x ~ -5.1457669534065267e-11
    {0xc6df484e134fb3a9ull, -98, true},    // +2.557629e-07 ulp, x ~ -4.5218302383653065e-11
    {0xed658a2ff91f2a4aull, -100, false},  // +1.557280e-07 ulp, x ~ 1.3494436633568062e-11
    {0xda9230f2a6ac4350ull, -89, false},   // +8.943872e-07 ulp, x ~ 2.5445020220359506e-08
    {0xeafa44e21af5b8b3ull, -98, true},    // +3.371380e-07 ulp, x ~ -5.3427723645332445e-11
    {0xa2f5c372c3f7660bull, -84, true},    // +2.575722e-07 ulp, x ~ -6.0707335753151656e-07
    {0x8000000000000000ull, -127, false},  // +1.355253e-20 ulp, x ~ 5.4210108624275222e-20
    {0x8000000000000000ull, -128, true},   // +6.776264e-21 ulp, x ~ -2.7105054312137611e-20
    {0xc000000000000000ull, -126, false},  // +1.219727e-19 ulp, x ~ 1.6263032587282567e-19
    {0xc000000000000000ull, -127, true},   // +6.098637e-20 ulp, x ~ -8.1315162936412833e-20
    {0xa000000000000000ull, -125, false},  // +3.388132e-19 ulp, x ~ 2.7105054312137611e-19
    {0xa000000000000000ull, -126, true},   // +1.694066e-19 ulp, x ~ -1.3552527156068805e-19
    {0xff00000000000000ull, -120, false},  // +8.812531e-16 ulp, x ~ 1.3823577699190182e-17
    {0xff00000000000000ull, -121, true},   // +4.406265e-16 ulp, x ~ -6.9117888495950908e-18
    {0x8008000000000000ull, -115, false},  // +2.274847e-13 ulp, x ~ 2.2209881503365558e-16
    {0x8008000000000000ull, -116, true},   // +1.137424e-13 ulp, x ~ -1.1104940751682779e-16
    {0x96b4380000000000ull, -107, false},  // +2.065616e-08 ulp, x ~ 6.6926011173945588e-14
    {0x96b4380000000000ull, -108, true},   // +1.032808e-08 ulp, x ~ -3.3463005586972794e-14
};

// ln n for whole numbers n (hard_case_search, ln-integer).
const HardCase kLnIntegerHardCases[] = {
    {0xd4d4d47c00000000ull, -31, false},  // -3.782318e-07 ulp, n = 7141435640
    {0xcffc9a2269000000ull, -23, false},  // -4.452700e-07 ulp, n = 1786592380114
    {0xffd8320000000000ull, -40, false},  // -9.113400e-07 ulp, n = 16767026
    {0x93bb806bef9e6cc0ull, -5, false},   // +6.888452e-07 ulp, n = 332663854540321638
    {0xdbb1771b40000000ull, -29, false},  // -4.373365e-07 ulp, n = 29486725338
    {0xb28d70d3fc800000ull, -23, false},  // +4.975774e-07 ulp, n = 1533754320889
    {0xe7bdedff6f0f4300ull, -8, false},   // +6.629565e-07 ulp, n = 65229549510528835
    {0xdf3204c000000000ull, -38, false},  // -5.772636e-07 ulp, n = 58509331
    {0xaa00405ada0f3900ull, -8, false},   // -6.238624e-07 ulp, n = 47851022442958649
    {0xdd5f739f920c0000ull, -16, false},  // +4.914452e-07 ulp, n = 243402031469068
    {0xccafe26d43f43788ull, -3, false},   // +5.762331e-07 ulp, n = 1843657032947631857
    {0xdb45f22465c00000ull, -22, false},  // +3.748877e-07 ulp, n = 3767085339031
    {0xf0b52a189c000000ull, -26, false},  // +6.059044e-07 ulp, n = 258457896487
    {0xf57e838657977b00ull, -7, false},   // +8.646942e-07 ulp, n = 138200945307627254
    {0xf8ef2347a2000000ull, -23, false},  // +1.610822e-07 ulp, n = 2138327912260
    {0xfd5919a4fae2fa00ull, -9, false},   // -8.271323e-07 ulp, n = 35655567892377981
    {0xcd0c50cc0b29a174ull, -2, false},   // -1.661532e-07 ulp, n = 3693818328696645725
    {0xf61b980000000000ull, -41, false},  // +9.282055e-07 ulp, n = 8064460
    {0xa3d4ddf13c18a8d4ull, -1, false},   // +8.281189e-07 ulp, n = 5902652275705009258
    {0x9a7fbb721ad0c800ull, -8, false},   // -1.802926e-07 ulp, n = 43487589463412936
    {0xe8ac77eadb250000ull, -14, false},  // -3.931893e-07 ulp, n = 1023309775596692
    {0xd7f97812c0000000ull, -30, false},  // -8.041060e-07 ulp, n = 14493802571
    {0xd5ecb35c00000000ull, -33, false},  // +7.188728e-07 ulp, n = 1794529710
    {0xbd2940e26189c448ull, -2, false},   // +5.381523e-07 ulp, n = 3407624272064180498
};

// ln x near 1 and over the whole exponent range (ln-near-one, ln-wide).
const HardCase kLnHardCases[] = {
    {0x80000000000bffffull, -63, false},     // -9.201468e-07 ulp, x ~ 1.0000000000000853
    {0xfffffff511ec79bbull, -64, false},     // +6.698219e-07 ulp, x ~ 0.99999999745516444
    {0x80001f337ad9389full, -63, false},     // -6.617303e-07 ulp, x ~ 1.0000037194601619
    {0x800000013e7d024bull, -63, false},     // +9.370075e-07 ulp, x ~ 1.0000000005793268
    {0xffffffffff996c2dull, -64, false},     // -7.164749e-07 ulp, x ~ 0.99999999999963562
    {0x80000013e07b012dull, -63, false},     // +5.497744e-07 ulp, x ~ 1.0000000092558921
    {0x800002f221ea5481ull, -63, false},     // -3.715250e-07 ulp, x ~ 1.0000003511703024
    {0x8005f900208d0a21ull, -63, false},     // -6.034186e-07 ulp, x ~ 1.0001822710629329
    {0xffc0163af6f2492dull, -64, false},     // +5.157131e-07 ulp, x ~ 0.99902476253095884
    {0x8000000000180001ull, -63, false},     // -3.427265e-07 ulp, x ~ 1.0000000000001705
    {0x80000026bf241329ull, -63, false},     // +8.810604e-07 ulp, x ~ 1.0000000180428121
    {0x80000000004cd917ull, -63, false},     // -9.258636e-07 ulp, x ~ 1.000000000000546
    {0x85ec34a6f8795a7dull, -10615, false},  // -4.394920e-07 ulp, x ~ 3.557377144746e-3177
    {0xb478fe7ce5ca284full, 15283, false},   // +7.889234e-08 ulp, x ~ 5.695276909790e+4619
    {0x86dfd96fff20b434ull, -8315, false},   // -1.625071e-07 ulp, x ~ 8.379061425555e-2485
    {0x951c9e846f6c0bd4ull, 1112, false},    // -1.740064e-08 ulp, x ~ 5.977876386483e+353
    {0x8529e9b82d9f6ab7ull, 1343, false},    // +4.372796e-07 ulp, x ~ 1.842255496947e+423
    {0x88aeeeb07f7df8dcull, 2813, false},    // +1.354316e-07 ulp, x ~ 6.176936114753e+865
    {0xe1825b50ead39b42ull, -4125, false},   // -3.293211e-07 ulp, x ~ 2.898090337230e-1223
    {0xf9127f155e808e8eull, -5066, false},   // -3.908078e-07 ulp, x ~ 1.722055207007e-1506
    {0xe587d12ce56b622eull, 15613, false},   // -1.984348e-07 ulp, x ~ 1.584318629063e+4719
    {0xc2ffeef48ffb60aaull, 1965, false},    // +4.702874e-07 ulp, x ~ 4.695212676273e+610
    {0xe50838f348062ebcull, 207, false},     // -3.299874e-07 ulp, x ~ 3.3945737677613866e+81
    {0x97171d2d1232bc2bull, 14736, false},   // +5.285819e-07 ulp, x ~ 1.034981086221e+4455
};

template <std::size_t N>
void checkHardCases(const HardCase (&table)[N], bool exp, Comparison& cmp) {
  for (const HardCase& h : table) {
    const Extended x = ext(h.significand, h.exponent, h.negative);
    // the table holds what it claims (a mistyped row would test nothing hard)
    EXPECT_LT(std::fabs(midpointDistance(x, exp)), std::ldexp(1.0, -20)) << show(x);
    if (exp) {
      cmp.check(show(x), series::exponential(x), referenceExp(x));
    } else {
      cmp.check(show(x), series::ln(x), referenceLn(x));
    }
  }
}

TEST(ExponentialReference, HardCases) {
  Comparison cmp("exponential", counts.exponential);
  checkHardCases(kExpHardCases, true, cmp);
}

TEST(LnReference, HardCases) {
  Comparison cmp("ln", counts.ln);
  checkHardCases(kLnIntegerHardCases, false, cmp);
  checkHardCases(kLnHardCases, false, cmp);
}

// ---- add and subtract -------------------------------------------------------------

void checkSum(Comparison& add, Comparison& sub, const Extended& x, const Extended& y) {
  const std::string input = show(x) + ", " + show(y);
  if (const auto r = referenceSum(x, y, false)) {
    add.check(input, series::add(x, y), *r);
  } else {
    ++counts.sumsOutsideRange;
  }
  if (const auto r = referenceSum(x, y, true)) {
    sub.check(input, series::subtract(x, y), *r);
  } else {
    ++counts.sumsOutsideRange;
  }
}

// Each pair with both signs of each operand and in both orders.
void checkSumVariants(Comparison& add, Comparison& sub, const Extended& x, const Extended& y) {
  for (const Extended& a : {x, negate(x)}) {
    for (const Extended& b : {y, negate(y)}) {
      checkSum(add, sub, a, b);
      checkSum(add, sub, b, a);
    }
  }
}

struct SumCase {
  const char* what;
  Extended x, y;
};

// Written for x + y with x the larger; the variants make the differences.
const SumCase kSumCases[] = {
    {"tie, even stays", ext(kTop, 0), ext(kTop, -64)},
    {"tie, odd rounds up", ext(kTop + 1, 0), ext(kTop, -64)},
    {"tie carries out of the binade", ext(kOnes, 0), ext(kTop, -64)},
    {"half and a bit", ext(kTop, 0), ext(kTop + 1, -64)},
    {"just below one ulp", ext(kTop + 1, 0), ext(kOnes, -64)},
    {"half and a bit, carry", ext(kOnes, 0), ext(kTop + 1, -64)},
    {"equal exponents, exact carry", ext(kOnes, 0), ext(kOnes, 0)},
    {"equal exponents, tie after carry", ext(kOnes, 0), ext(kOnes - 1, 0)},
    {"equal exponents, exact", ext(kOnes, 0), ext(kOnes - 2, 0)},
    {"equal exponents, one ulp apart", ext(kTop + 1, 0), ext(kTop, 0)},
    {"equal exponents, last bits", ext(kOnes, 0), ext(kOnes - 1, 0)},
    {"difference 1, tie", ext(kTop, 0), ext(kTop + 1, -1)},
    {"difference 1, tie odd", ext(kTop + 1, 0), ext(kTop + 1, -1)},
    {"difference 1, carry", ext(kOnes, 0), ext(kOnes, -1)},
    {"difference 1, cancels to a half", ext(kTop, 0), ext(kOnes, -1)},
    {"difference 1, cancels to 2^62 - 1/2", ext(kTop, 0), ext(kTop + 1, -1)},
    {"difference 2, tie after renormalising", ext(kTop, 0), ext(kOnes, -2)},
    {"difference 2, tie odd after renormalising", ext(kTop + 1, 0), ext(kOnes, -2)},
    {"difference 62", ext(kTop, 0), ext(kOnes, -62)},
    {"difference 63, exact", ext(kTop, 0), ext(kTop, -63)},
    {"difference 63, sticky", ext(kTop, 0), ext(kTop + 1, -63)},
    {"difference 63, just below a tie after carry", ext(kOnes, 0), ext(kOnes, -63)},
    {"difference 63, exact carry", ext(kOnes, 0), ext(kTop, -63)},
    {"difference 65, a quarter", ext(kTop, 0), ext(kTop, -65)},
    {"difference 65, a quarter and a bit", ext(kTop, 0), ext(kTop + 1, -65)},
    {"difference 65, just below a half", ext(kOnes, 0), ext(kOnes, -65)},
    {"difference 66, just below a quarter", ext(kTop, 0), ext(kOnes, -66)},
    {"difference 66, odd", ext(kTop + 1, 0), ext(kOnes, -66)},
    {"difference 127", ext(kTop, 0), ext(kOnes, -127)},
    {"difference 127, odd", ext(kOnes, 0), ext(kTop + 1, -127)},
    {"difference 128", ext(kTop, 0), ext(kTop, -128)},
    {"difference 128, all ones", ext(kOnes, 0), ext(kOnes, -128)},
    {"difference 129", ext(kTop, 0), ext(kTop + 1, -129)},
    {"difference 200", ext(kTop + 1, 0), ext(kOnes, -200)},
    {"difference 1000", ext(kTop, 0), ext(kTop, -1000)},
    {"difference 32700", ext(kOnes, 16320), ext(kOnes, -16380)},
    {"the largest and the smallest normal", ext(kOnes, kMaxExponent),
     ext(kTop, kMinNormalExponent)},
    {"the smallest normals", ext(kTop + 1, kMinNormalExponent), ext(kTop, kMinNormalExponent)},
    {"the largest, difference 64", ext(kOnes, kMaxExponent), ext(kTop, kMaxExponent - 64)},
    {"the largest, difference 65", ext(kOnes, kMaxExponent), ext(kOnes, kMaxExponent - 65)},
    {"equal", ext(0xd879c4274ec4dabfull, -58), ext(0xd879c4274ec4dabfull, -58)},
    {"the largest, equal", ext(kOnes, kMaxExponent), ext(kOnes, kMaxExponent)},
    {"zeros", Extended{}, Extended{}},
    {"zero and a value", ext(0xd879c4274ec4dabfull, -58), Extended{}},
    {"zero and the largest", ext(kOnes, kMaxExponent), Extended{}},
};

TEST(AddSubtractReference, HandMadeCases) {
  Comparison add("add", counts.add), sub("subtract", counts.subtract);
  for (const SumCase& c : kSumCases) {
    SCOPED_TRACE(c.what);
    checkSumVariants(add, sub, c.x, c.y);
  }
  // every exponent difference from 0 to 140, with the significands of the ties
  for (int d = 0; d <= 140; ++d) {
    for (std::uint64_t m : {kTop, kTop + 1, kOnes, kOnes - 1}) {
      for (std::uint64_t k : {kTop, kTop + 1, kOnes})
        checkSumVariants(add, sub, ext(m, 0), ext(k, -d));
    }
  }
}

TEST(AddSubtractReference, RandomValues) {
  Comparison add("add", counts.add), sub("subtract", counts.subtract);
  Rng rng(1);
  const int n = scaled(300000);
  for (int i = 0; i < n; ++i) {
    const bool xNeg = rng() & 1, yNeg = rng() & 1;
    Extended x, y;
    switch (i % 4) {
      case 0:  // any two values of the normal range
        x = anyBits(rng, kMinNormalExponent, kMaxExponent, xNeg);
        y = anyBits(rng, kMinNormalExponent, kMaxExponent, yNeg);
        break;
      case 1:  // exponents at most 140 apart
        x = anyBits(rng, -16000, 16000, xNeg);
        y = ext(rng() | kTop, x.exponent + uniform(rng, -140, 140), yNeg);
        break;
      case 2:  // nearly equal magnitudes, where differences cancel
        x = anyBits(rng, -16000, 16000, xNeg);
        y = ext((x.significand ^ (rng() >> (rng() % 64))) | kTop, x.exponent + uniform(rng, -1, 1),
                yNeg);
        break;
      default:  // runs of ones and zeros, exponents at most 70 apart
        x = ext(patterned(rng), uniform(rng, -16000, 16000), xNeg);
        y = ext(patterned(rng), x.exponent + uniform(rng, -70, 70), yNeg);
        break;
    }
    checkSum(add, sub, x, y);
  }
}

// ---- ln ---------------------------------------------------------------------------

TEST(LnReference, SpecialValues) {
  Comparison cmp("ln", counts.ln);
  const Extended one = ext(kTop, -63);
  const Extended xs[] = {one,
                         nextAwayFromZero(one),
                         nextTowardZero(one),
                         nextAwayFromZero(nextAwayFromZero(one)),
                         nextTowardZero(nextTowardZero(one)),
                         ext(kTop, -62),
                         ext(kTop, -64),
                         ext(kTop, 1),
                         ext(kOnes, 0),
                         series::largestExtended(),
                         nextTowardZero(series::largestExtended()),
                         ext(kTop, kMinNormalExponent),
                         ext(kTop, kMinSubnormalExponent),
                         ext(kOnes, kMinSubnormalExponent)};
  for (const Extended& x : xs) cmp.check(show(x), series::ln(x), referenceLn(x));
  EXPECT_EQ(series::ln(one), Extended{});
  EXPECT_EQ(series::largestExtended(), ext(kOnes, kMaxExponent));
}

TEST(LnReference, RandomValues) {
  Comparison cmp("ln", counts.ln);
  Rng rng(2);
  auto check = [&](const Extended& x) { cmp.check(show(x), series::ln(x), referenceLn(x)); };
  const int n = scaled(40000);
  for (int i = 0; i < n; ++i) {
    // any bit pattern of the 80-bit range, subnormal magnitudes included
    check(anyBits(rng, kMinSubnormalExponent, kMaxExponent, false));
    // a whole number of 1 to 64 bits, the program's n
    const int bits = uniform(rng, 1, 64);
    check(series::Extended::fromUnsigned((rng() | kTop) >> (64 - bits)));
    // near 1: 1 + k 2^-63 and 1 - k 2^-64 with k of any size
    const std::uint64_t k = (rng() >> uniform(rng, 1, 63)) | 1;
    check(rng() & 1 ? ext(kTop + k, -63) : ext(kOnes - k + 1, -64));
    // powers of two and a few ulps either side
    const Extended p = ext(kTop, uniform(rng, kMinSubnormalExponent, kMaxExponent));
    check(p);
    const int steps = uniform(rng, 1, 4);
    Extended up = p, down = p;
    for (int s = 0; s < steps; ++s) up = nextAwayFromZero(up), down = nextTowardZero(down);
    check(up);
    check(down);
  }
  // every n up to 2^14 and n near every power of two up to 2^64
  for (std::uint64_t m = 1; m <= 16384; ++m) check(series::Extended::fromUnsigned(m));
  for (int b = 1; b <= 64; ++b) {
    for (std::uint64_t j = 0; j <= 8; ++j) {
      const std::uint64_t p = b == 64 ? 0 : std::uint64_t{1} << b;  // 2^64 wraps to 0
      if (b == 64 || j + 1 < p) check(series::Extended::fromUnsigned(p - 1 - j));
      if (b < 64) check(series::Extended::fromUnsigned(p + 1 + j));
    }
  }
  check(ext(kTop, 1));  // 2^64
}

// ---- exponential ------------------------------------------------------------------

// The extended value nearest to ln(largest) from below (the largest t whose e^t is
// finite) and the largest t with e^t below 2^-16382, from MPFR at 256 bits.
struct ExpEdges {
  Extended lastFinite, lastZero;
};

ExpEdges expEdges() {
  format_reference::widenMpfrRange();
  Mp x(256), r;
  ExpEdges e;
  toMpfr(x.v, series::largestExtended());
  mpfr_log(x.v, x.v, MPFR_RNDN);
  mpfr_set(r.v, x.v, MPFR_RNDD);
  e.lastFinite = fromMpfr(r.v);
  mpfr_const_log2(x.v, MPFR_RNDN);
  mpfr_mul_si(x.v, x.v, -16382, MPFR_RNDN);
  mpfr_set(r.v, x.v, MPFR_RNDD);
  e.lastZero = fromMpfr(r.v);
  return e;
}

TEST(ExponentialReference, OverflowAndFlushToZeroEdges) {
  Comparison cmp("exponential", counts.exponential);
  const ExpEdges e = expEdges();
  const Extended firstInfinite = nextAwayFromZero(e.lastFinite);
  const Extended firstNormal = nextTowardZero(e.lastZero);
  // the edges themselves, from MPFR at 256 bits: e^t on either side of the bounds
  {
    Mp big(256), small(256), largest(series::largestExtended());
    toMpfr(big.v, e.lastFinite);
    mpfr_exp(big.v, big.v, MPFR_RNDN);
    EXPECT_LT(mpfr_cmp(big.v, largest.v), 0);
    toMpfr(big.v, firstInfinite);
    mpfr_exp(big.v, big.v, MPFR_RNDN);
    EXPECT_GT(mpfr_cmp(big.v, largest.v), 0);
    toMpfr(small.v, e.lastZero);
    mpfr_exp(small.v, small.v, MPFR_RNDN);
    EXPECT_LT(mpfr_cmp_ui_2exp(small.v, 1, -16382), 0);
    toMpfr(small.v, firstNormal);
    mpfr_exp(small.v, small.v, MPFR_RNDN);
    EXPECT_GT(mpfr_cmp_ui_2exp(small.v, 1, -16382), 0);
  }
  const Extended atLastFinite = series::exponential(e.lastFinite);
  EXPECT_TRUE(atLastFinite.isFinite()) << show(e.lastFinite) << " gives " << show(atLastFinite);
  EXPECT_EQ(series::exponential(firstInfinite), Extended::infinity()) << show(firstInfinite);
  EXPECT_EQ(series::exponential(e.lastZero), Extended{}) << show(e.lastZero);
  const Extended atFirstNormal = series::exponential(firstNormal);
  EXPECT_TRUE(atFirstNormal.isFinite() && atFirstNormal.exponent >= kMinNormalExponent)
      << show(firstNormal) << " gives " << show(atFirstNormal);

  std::vector<Extended> ts = {e.lastFinite, firstInfinite, e.lastZero, firstNormal};
  for (const Extended& edge : {e.lastFinite, e.lastZero}) {
    Extended up = edge, down = edge;
    for (int j = 0; j < 300; ++j) {
      up = nextAwayFromZero(up);
      down = nextTowardZero(down);
      ts.insert(ts.end(), {up, down});
    }
  }
  // far beyond either edge, and around zero
  for (const Extended& t :
       {Extended::fromInteger(11357), Extended::fromInteger(-11356), Extended::fromInteger(-11355),
        Extended::fromInteger(std::int64_t{1} << 31),
        Extended::fromInteger(-(std::int64_t{1} << 31)), Extended::fromInteger(-1000000),
        series::largestExtended(), negate(series::largestExtended()), Extended{},
        negate(Extended{}), ext(kTop, kMinSubnormalExponent),
        ext(kTop, kMinSubnormalExponent, true)}) {
    ts.push_back(t);
  }
  for (const Extended& t : ts) cmp.check(show(t), series::exponential(t), referenceExp(t));
}

TEST(ExponentialReference, RandomValues) {
  Comparison cmp("exponential", counts.exponential);
  Rng rng(3);
  auto check = [&](const Extended& t) {
    cmp.check(show(t), series::exponential(t), referenceExp(t));
  };
  const int n = scaled(40000);
  for (int i = 0; i < n; ++i) {
    // any bit pattern of the 80-bit range
    check(anyBits(rng, kMinSubnormalExponent, kMaxExponent, rng() & 1));
    // the program's range, [-50, 11356.5], a binade at a time
    for (;;) {
      const Extended t = inBinade(rng, uniform(rng, -20, 13), rng() & 1);
      const double v = t.toDouble();
      if (v <= 11356.5 && v >= -50) {
        check(t);
        break;
      }
    }
    // negative down to -2^31, through the flush to zero
    check(inBinade(rng, uniform(rng, 5, 30), true));
    // tiny |t|, where e^t is 1 + t + t^2/2 to 64 bits
    check(inBinade(rng, uniform(rng, -80, -5), rng() & 1));
  }
  // every whole number through both edges
  for (int t = -11360; t <= 11360; ++t) check(Extended::fromInteger(t));
}

// ---- decimalDigits18 --------------------------------------------------------------

void checkDigits(Comparison& cmp, const Extended& x) {
  cmp.check(show(x), digitsText(series::decimalDigits18(x)),
            digitsText(format_reference::mpfrDigits18(x)));
}

void checkWithNeighbours(Comparison& cmp, const Extended& x) {
  checkDigits(cmp, x);
  checkDigits(cmp, nextTowardZero(x));
  checkDigits(cmp, nextAwayFromZero(x));
}

TEST(DecimalDigitsReference, RandomValues) {
  Comparison cmp("decimalDigits18", counts.digits);
  Rng rng(4);
  const int n = scaled(30000);
  for (int i = 0; i < n; ++i) {
    checkDigits(cmp, anyBits(rng, kMinSubnormalExponent, kMaxExponent, rng() & 1));
    checkDigits(cmp, anyBits(rng, -20 - 63, 90 - 63, rng() & 1));  // the program's magnitudes
  }
}

// Values exactly halfway between two 18-digit strings (ties to even), and their
// neighbours just above and below.
TEST(DecimalDigitsReference, ExactHalfways) {
  Comparison cmp("decimalDigits18", counts.digits);
  Rng rng(5);
  // m 2^-j = m 5^j 10^-j: a 19-digit m 5^j ends in 5 when m is odd.
  std::uint64_t five = 1;
  for (int j = 0; j <= 27; ++j, five *= 5) {
    const std::uint64_t lo = (1000000000000000000ull + five - 1) / five;
    const std::uint64_t hi = std::min<std::uint64_t>(9999999999999999999ull / five, kOnes);
    for (int i = 0; i < scaled(200); ++i) {
      std::uint64_t m = lo + rng() % (hi - lo + 1);
      if (j == 0) {
        m = m / 10 * 10 + 5;  // whole numbers end in 5 themselves
        if (m > hi) m -= 10;
      } else {
        m |= 1;
        if (m > hi) m -= 2;
      }
      Extended x = Extended::fromUnsigned(m);
      x.exponent -= j;
      x.negative = rng() & 1;
      checkWithNeighbours(cmp, x);
    }
  }
  // 20-digit whole numbers ending in 50, below 2^64
  for (int i = 0; i < scaled(2000); ++i) {
    const std::uint64_t d = 100000000000000000ull + rng() % 84467440737095516ull;
    checkWithNeighbours(cmp, Extended::fromUnsigned(d * 100 + 50));
  }
  // the carry into a new digit and the smallest 18-digit string
  checkWithNeighbours(cmp, Extended::fromUnsigned(9999999999999999995ull));
  checkWithNeighbours(cmp, Extended::fromUnsigned(1000000000000000005ull));
  checkWithNeighbours(cmp, Extended::fromUnsigned(1000000000000000015ull));
}

// The extended values closest to a halfway of the 18th digit that cannot be held,
// on each side, over the whole exponent range.
TEST(DecimalDigitsReference, NearestToHalfways) {
  Comparison cmp("decimalDigits18", counts.digits);
  Rng rng(6);
  format_reference::widenMpfrRange();
  Mp h(320), p(320), below, above;
  const int n = scaled(5000);
  for (int i = 0; i < n; ++i) {
    const std::uint64_t d = i % 50 == 0   ? 999999999999999999ull
                            : i % 50 == 1 ? 100000000000000000ull
                                          : 100000000000000000ull + rng() % 900000000000000000ull;
    const int k = uniform(rng, -4968, 4914);  // (d + 1/2) 10^k from 1e-4951 to 1e4932
    mpfr_set_ui(h.v, d, MPFR_RNDN);
    mpfr_add_d(h.v, h.v, 0.5, MPFR_RNDN);
    mpfr_ui_pow_ui(p.v, 10, static_cast<unsigned long>(std::abs(k)), MPFR_RNDN);
    if (k < 0) {
      mpfr_div(h.v, h.v, p.v, MPFR_RNDN);
    } else {
      mpfr_mul(h.v, h.v, p.v, MPFR_RNDN);
    }
    mpfr_set(below.v, h.v, MPFR_RNDD);
    mpfr_set(above.v, h.v, MPFR_RNDU);
    const Extended lo = fromMpfr(below.v), hi = fromMpfr(above.v);
    if (lo.exponent < kMinSubnormalExponent || hi.exponent > kMaxExponent) continue;
    for (const Extended& x : {lo, hi, nextTowardZero(lo), nextAwayFromZero(hi)}) {
      checkDigits(cmp, x);
      checkDigits(cmp, negate(x));
    }
  }
}

TEST(DecimalDigitsReference, PowersOfTenAndEnds) {
  Comparison cmp("decimalDigits18", counts.digits);
  format_reference::widenMpfrRange();
  Mp p(320), r;
  // every power of ten of the 80-bit range, rounded, with its neighbours
  for (int k = -4950; k <= 4932; ++k) {
    mpfr_ui_pow_ui(p.v, 10, static_cast<unsigned long>(std::abs(k)), MPFR_RNDN);
    if (k < 0) mpfr_ui_div(p.v, 1, p.v, MPFR_RNDN);
    mpfr_set(r.v, p.v, MPFR_RNDN);
    checkWithNeighbours(cmp, fromMpfr(r.v));
  }
  for (const Extended& x :
       {series::largestExtended(), ext(kTop, kMinNormalExponent), ext(kTop, kMinSubnormalExponent),
        ext(kTop, -63), ext(kTop, 1), ext(kOnes, 0), Extended::fromUnsigned(999999999999999999ull),
        Extended::fromUnsigned(1000000000000000000ull)}) {
    checkWithNeighbours(cmp, x);
    checkWithNeighbours(cmp, negate(x));
  }
  checkDigits(cmp, Extended{});
  checkDigits(cmp, negate(Extended{}));
}

}  // namespace

namespace {

// The estimate as the run shows it, end to end: at every report of bounds whose
// estimate fills all eighteen digit positions (where a rounding error would show),
// Eungefaehr is MPFR's ln n, a - s, their sum and e^ of it, each rounded to 64
// bits, then the pattern.
TEST(EstimateReference, EveryReportOfEighteenDigitEstimates) {
  format_reference::widenMpfrRange();
  Mp n, a, s, lnN, aMinusS, sum, estimate;
  for (int bound : {38, 39, 40, 41, 42}) {
    testing_support::FakeView view;
    bool stop = false;
    view.onReport = [&](const testing_support::ReportRecord& r) { stop = r.n >= 30'000'000'000; };
    series::runFast(bound, 0, view, stop);
    for (const auto& r : view.reports) {
      mpfr_set_ui(n.v, r.n, MPFR_RNDN);
      mpfr_set_si(a.v, bound, MPFR_RNDN);
      mpfr_set_d(s.v, r.s, MPFR_RNDN);
      mpfr_log(lnN.v, n.v, MPFR_RNDN);
      mpfr_sub(aMinusS.v, a.v, s.v, MPFR_RNDN);
      mpfr_add(sum.v, lnN.v, aMinusS.v, MPFR_RNDN);
      mpfr_exp(estimate.v, sum.v, MPFR_RNDN);
      ASSERT_EQ(r.Eungefaehr, format_reference::refPattern(std::string(series::kPatternEstimate),
                                                           fromMpfr(estimate.v), "."))
          << "a = " << bound << ", n = " << r.n;
    }
  }
}

}  // namespace
