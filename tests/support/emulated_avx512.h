#pragma once
// The intrinsics of series/engine/avx512_kernels.cpp in portable C, so that the
// kernel tests run that set on any processor (tests/CMakeLists.txt builds it a
// second time with this header in place of <immintrin.h>). SIMDe provides most of
// them; what SIMDe 0.7.4 lacks, or computes other than the processor does, is
// written here from Intel's description of each instruction, and the 14-bit
// reciprocal estimate is a model of its worst error.
//
// Finite lanes only, as the kernels use them; no exceptions are raised or masked.
#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/avx512.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "support/emulated_lanes.h"
#include "support/emulation_stream.h"

namespace emulated_avx512 {

// The estimate errs by less than 2^-14 of 1/x (Intel: "the maximum relative error
// for this approximation is less than 2^-14"); the model by 2^-14 (1 - 2^-20),
// rounded once more, which stays below it.
inline constexpr double kEstimateError = 0x1p-14 * (1 - 0x1p-20);

using emulation::fromLanes;
using emulation::toLanes;

// VRCP14PD: an estimate of 1/x, here as far from it as allowed, up or down as
// the stream says.
inline simde__m512d rcp14_pd(simde__m512d x) {
  double lanes[8];
  toLanes(x, lanes);
  for (double& lane : lanes) lane = emulation::farthestReciprocal(lane, kEstimateError);
  return fromLanes<simde__m512d>(lanes);
}

// VFMADD...PD and VFNMADD...PD: a b + c and -(a b) + c, rounded once (SIMDe 0.7.4
// rounds the product first where the processor has no FMA).
inline simde__m512d fmadd_pd(simde__m512d a, simde__m512d b, simde__m512d c) {
  return emulation::fusedLanes(a, b, c, 1);
}
inline simde__m512d fnmadd_pd(simde__m512d a, simde__m512d b, simde__m512d c) {
  return emulation::fusedLanes(a, b, c, -1);
}

// The whole number nearest x by imm8's rounding: bits 1:0 nearest even, down, up,
// toward zero; bit 2 the current mode (nearest even, which the program keeps).
inline double roundedBy(double x, int imm8) {
  if ((imm8 & 4) != 0) return std::nearbyint(x);
  switch (imm8 & 3) {
    case 0:
      return std::nearbyint(x);
    case 1:
      return std::floor(x);
    case 2:
      return std::ceil(x);
    default:
      return std::trunc(x);
  }
}

// x - y rounded by imm8's rounding: to nearest, then one step where the exact
// difference (its error by TwoSum) lies on the other side; an exact zero is -0
// when rounding down.
inline double differenceRoundedBy(double x, double y, int imm8) {
  const double d = x - y;
  const double yy = d - x;
  const double error = (x - (d - yy)) + (-y - yy);  // x - y = d + error, exactly
  const int mode = (imm8 & 4) != 0 ? 0 : imm8 & 3;
  if (d == 0 && error == 0) return mode == 1 ? -0.0 : 0.0;
  const double inf = std::numeric_limits<double>::infinity();
  if ((mode == 1 && error < 0) || (mode == 3 && error < 0 && d > 0)) return std::nextafter(d, -inf);
  if ((mode == 2 && error > 0) || (mode == 3 && error > 0 && d < 0)) return std::nextafter(d, inf);
  return d;
}

// VREDUCEPD: x less x rounded to M = imm8[7:4] fraction bits, by the rounding of
// imm8[2:0] (imm8[3] suppresses the precision exception), the subtraction rounded
// the same way.
inline simde__m512d reduce_pd(simde__m512d a, int imm8) {
  double lanes[8];
  toLanes(a, lanes);
  const int m = (imm8 >> 4) & 15;
  for (double& x : lanes)
    x = differenceRoundedBy(x, std::ldexp(roundedBy(std::ldexp(x, m), imm8), -m), imm8);
  return fromLanes<simde__m512d>(lanes);
}

// VRNDSCALEPD: x rounded to M = imm8[7:4] fraction bits, as above (SIMDe 0.7.4
// returns x itself for imm8 = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC).
inline simde__m512d roundscale_pd(simde__m512d a, int imm8) {
  double lanes[8];
  toLanes(a, lanes);
  const int m = (imm8 >> 4) & 15;
  for (double& x : lanes) x = std::ldexp(roundedBy(std::ldexp(x, m), imm8), -m);
  return fromLanes<simde__m512d>(lanes);
}

// VCVTPD2UQQ: to an unsigned 64-bit integer by the current rounding; out of range
// the integer indefinite, 2^64 - 1.
inline simde__m512i cvtpd_epu64(simde__m512d a) {
  double lanes[8];
  std::uint64_t out[8];
  toLanes(a, lanes);
  for (int i = 0; i < 8; ++i) {
    const double r = std::nearbyint(lanes[i]);
    out[i] = r >= 0 && r < 0x1p64 ? static_cast<std::uint64_t>(r) : UINT64_MAX;
  }
  return fromLanes<simde__m512i>(out);
}

// VPMOVZXBQ: the eight low bytes of a, each zero-extended to a lane.
inline simde__m512i cvtepu8_epi64(simde__m128i a) {
  std::uint8_t bytes[16];
  std::memcpy(bytes, &a, sizeof(bytes));
  std::uint64_t out[8];
  for (int i = 0; i < 8; ++i) out[i] = bytes[i];
  return fromLanes<simde__m512i>(out);
}

// VALIGNQ: a above b, 16 lanes, shifted down by imm8[2:0] lanes; the low eight.
inline simde__m512i alignr_epi64(simde__m512i a, simde__m512i b, int imm8) {
  std::uint64_t high[8], low[8], out[8];
  toLanes(a, high);
  toLanes(b, low);
  const int shift = imm8 & 7;
  for (int i = 0; i < 8; ++i) out[i] = i + shift < 8 ? low[i + shift] : high[i + shift - 8];
  return fromLanes<simde__m512i>(out);
}

// VPGATHERQQ: lane i from base + index_i * scale (the index signed).
inline simde__m512i i64gather_epi64(simde__m512i vindex, const void* base, int scale) {
  std::int64_t index[8];
  std::uint64_t out[8];
  toLanes(vindex, index);
  for (int i = 0; i < 8; ++i) {
    std::memcpy(&out[i], static_cast<const char*>(base) + index[i] * scale, sizeof(out[i]));
  }
  return fromLanes<simde__m512i>(out);
}

// VMOVDQU64 with a mask: the lanes whose bit is set are stored; the memory of the
// others is neither read nor written.
inline void mask_storeu_epi64(void* mem, simde__mmask8 k, simde__m512i a) {
  std::uint64_t lanes[8];
  toLanes(a, lanes);
  for (int i = 0; i < 8; ++i) {
    if (((k >> i) & 1) != 0) {
      std::memcpy(static_cast<char*>(mem) + 8 * i, &lanes[i], sizeof(lanes[i]));
    }
  }
}

}  // namespace emulated_avx512

// The names SIMDe 0.7.4 gives no alias (the same type as the processor's header
// declares, should it be included as well).
typedef simde__mmask8 __mmask8;
#if !defined(_MM_FROUND_NO_EXC)
#define _MM_FROUND_NO_EXC SIMDE_MM_FROUND_NO_EXC
#endif

#undef _mm512_rcp14_pd
#undef _mm512_fmadd_pd
#undef _mm512_fnmadd_pd
#undef _mm512_reduce_pd
#undef _mm512_roundscale_pd
#undef _mm512_cvtpd_epu64
#undef _mm512_cvtepu8_epi64
#undef _mm512_alignr_epi64
#undef _mm512_i64gather_epi64
#undef _mm512_mask_storeu_epi64
#define _mm512_rcp14_pd emulated_avx512::rcp14_pd
#define _mm512_fmadd_pd emulated_avx512::fmadd_pd
#define _mm512_fnmadd_pd emulated_avx512::fnmadd_pd
#define _mm512_reduce_pd emulated_avx512::reduce_pd
#define _mm512_roundscale_pd emulated_avx512::roundscale_pd
#define _mm512_cvtpd_epu64 emulated_avx512::cvtpd_epu64
#define _mm512_cvtepu8_epi64 emulated_avx512::cvtepu8_epi64
#define _mm512_alignr_epi64 emulated_avx512::alignr_epi64
#define _mm512_i64gather_epi64 emulated_avx512::i64gather_epi64
#define _mm512_mask_storeu_epi64 emulated_avx512::mask_storeu_epi64
