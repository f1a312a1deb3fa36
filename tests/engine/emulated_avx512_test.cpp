// The emulation of the AVX-512 instructions that SIMDe 0.7.4 lacks or computes
// otherwise (tests/support/emulated_avx512.h) against the processor, where it has
// AVX-512: the same lanes, bit for bit, over inputs of every kind the
// instructions' descriptions distinguish; and the reciprocal estimate's model
// against the processor's error bound.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "support/avx512_probes.h"
#include "support/emulation_stream.h"

namespace {

// Whether the processor runs the native probes.
bool processorHasAvx512() {
#if REIHE_NATIVE_AVX512_PROBES
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
#else
  return false;
#endif
}

std::uint64_t bits(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// Doubles of every kind: whole numbers and halves, either sign, tiny, beyond
// 2^52 and 2^64, and random ones.
std::vector<double> doubles() {
  std::vector<double> xs = {0.0,        -0.0,       0.5,    -0.5,   1.5,    2.5,
                            -2.5,       0.3,        -0.3,   -0.7,   1e-300, 0x1p52,
                            0x1p52 + 1, 0x1p53 - 1, 0x1p63, 0x1p64, 0x1p70, 194484224.9343414,
                            3.0625,     -3.0625};
  std::mt19937_64 random(0x7072);
  std::uniform_real_distribution<double> mantissa(-2, 2);
  std::uniform_int_distribution<int> exponent(-30, 70);
  while (xs.size() % 8 != 0 || xs.size() < 4000) {
    xs.push_back(std::ldexp(mantissa(random), exponent(random)));
  }
  return xs;
}

template <class T>
void expectSameLanes(const T* native, const T* emulated, const char* what, double input) {
  for (int i = 0; i < 8; ++i) {
    if constexpr (std::is_same_v<T, double>) {
      ASSERT_EQ(bits(native[i]), bits(emulated[i]))
          << what << " lane " << i << ": " << native[i] << " against " << emulated[i]
          << " (first input " << input << ")";
    } else {
      ASSERT_EQ(native[i], emulated[i])
          << what << " lane " << i << " (first input " << input << ")";
    }
  }
}

class BulkKernelsEmulation : public ::testing::TestWithParam<bool> {};

#if REIHE_NATIVE_AVX512_PROBES
TEST_P(BulkKernelsEmulation, InstructionsComputeWhatTheProcessorDoes) {
  const std::vector<double> xs = doubles();
  double n[8], e[8];
  std::uint64_t nu[8], eu[8];
  for (std::size_t k = 0; k + 24 <= xs.size(); k += 8) {
    const double* a = &xs[k];
    const double* b = &xs[k + 8];
    double c[8];
    for (int i = 0; i < 8; ++i) c[i] = (i % 2 == 0) ? -(a[i] * b[i]) : xs[k + 16 + i];
    native_probes::fmadd(a, b, c, n);
    emulated_probes::fmadd(a, b, c, e);
    expectSameLanes(n, e, "fmadd", a[0]);
    native_probes::fnmadd(a, b, c, n);
    emulated_probes::fnmadd(a, b, c, e);
    expectSameLanes(n, e, "fnmadd", a[0]);
    using Rounding = void (*)(const double*, double*);
    struct RoundingProbe {
      Rounding native, emulated;
      const char* what;
    };
    for (const RoundingProbe& p :
         {RoundingProbe{native_probes::reduceNearest, emulated_probes::reduceNearest, "reduce 8"},
          RoundingProbe{native_probes::reduceFourBitsDown, emulated_probes::reduceFourBitsDown,
                        "reduce 0x49"},
          RoundingProbe{native_probes::roundscaleTowardZero, emulated_probes::roundscaleTowardZero,
                        "roundscale 0x0b"},
          RoundingProbe{native_probes::roundscaleFourBitsUp, emulated_probes::roundscaleFourBitsUp,
                        "roundscale 0x4a"}}) {
      p.native(a, n);
      p.emulated(a, e);
      expectSameLanes(n, e, p.what, a[0]);
    }
    native_probes::cvtpdEpu64(a, nu);
    emulated_probes::cvtpdEpu64(a, eu);
    expectSameLanes(nu, eu, "cvtpd_epu64", a[0]);
    if (HasFatalFailure()) return;
  }
}

TEST_P(BulkKernelsEmulation, IntegerLanesMoveAsOnTheProcessor) {
  std::mt19937_64 random(0x6c616e65);
  std::uint64_t a[8], b[8], n[8], e[8];
  std::uint8_t bytes[16];
  for (int round = 0; round < 200; ++round) {
    for (int i = 0; i < 8; ++i) a[i] = random(), b[i] = random();
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
    native_probes::cvtepu8Epi64(bytes, n);
    emulated_probes::cvtepu8Epi64(bytes, e);
    expectSameLanes(n, e, "cvtepu8_epi64", round);
    native_probes::alignrSeven(a, b, n);
    emulated_probes::alignrSeven(a, b, e);
    expectSameLanes(n, e, "alignr 7", round);
    native_probes::alignrThree(a, b, n);
    emulated_probes::alignrThree(a, b, e);
    expectSameLanes(n, e, "alignr 3", round);
    std::uint64_t index[8];
    for (std::uint64_t& i : index) i = random() % 8;
    native_probes::gather(index, b, n);
    emulated_probes::gather(index, b, e);
    expectSameLanes(n, e, "i64gather", round);
    const auto mask = static_cast<std::uint8_t>(random());
    std::uint64_t memN[8], memE[8];
    for (int i = 0; i < 8; ++i) memN[i] = memE[i] = b[i];
    native_probes::maskStore(a, mask, memN);
    emulated_probes::maskStore(a, mask, memE);
    expectSameLanes(memN, memE, "mask_storeu", round);
    if (HasFatalFailure()) return;
  }
}

// The processor's estimate stays within the bound the model takes; the model errs
// by nearly all of it, up and down.
TEST_P(BulkKernelsEmulation, ReciprocalEstimateModelErrsByTheProcessorsBound) {
  emulation::estimateErrors().seed(1);
  int up = 0, down = 0;
  for (std::size_t k = 0; k + 8 <= 4096; k += 8) {
    double x[8], n[8], e[8];
    for (int i = 0; i < 8; ++i) {
      x[i] = std::ldexp(1 + static_cast<double>(k + i) / 4096, static_cast<int>(k % 40) - 20);
    }
    native_probes::rcp14(x, n);
    emulated_probes::rcp14(x, e);
    for (int i = 0; i < 8; ++i) {
      const double nativeError = std::fabs(n[i] * x[i] - 1);
      const double modelError = e[i] * x[i] - 1;
      ASSERT_LT(nativeError, 0x1p-14) << x[i];
      ASSERT_LT(std::fabs(modelError), 0x1p-14) << x[i];
      ASSERT_GT(std::fabs(modelError), 0x1p-14 * (1 - 0x1p-19)) << x[i];
      (modelError > 0 ? up : down) += 1;
    }
  }
  EXPECT_GT(up, 1000);
  EXPECT_GT(down, 1000);
}
#endif

// Where the processor has AVX-512: one case; elsewhere none (nothing to hold the
// emulation to there but the kernel tests' exact steps).
INSTANTIATE_TEST_SUITE_P(, BulkKernelsEmulation,
                         ::testing::ValuesIn(processorHasAvx512() ? std::vector<bool>{true}
                                                                  : std::vector<bool>{}),
                         [](const auto&) { return std::string("processor"); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(BulkKernelsEmulation);

}  // namespace
