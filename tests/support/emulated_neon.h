#pragma once
// The intrinsics of series/engine/neon_kernels.cpp in portable C, so that the
// kernel tests run that set on any processor (tests/CMakeLists.txt builds it a
// second time with this header in place of <arm_neon.h>). SIMDe provides most of
// them; what SIMDe 0.7.4 lacks, or computes other than the processor does, is
// written here from Arm's description of each instruction, and the reciprocal
// estimate is a model of its worst error.
//
// Finite lanes only, as the kernels use them; no exceptions are raised or masked.
#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/arm/neon.h>

#include "support/emulated_lanes.h"
#include "support/emulation_stream.h"

namespace emulated_neon {

// The estimate errs by at most 187/65536, about 2^-8.45, of 1/x (Arm's
// RecipEstimate: a table of 256 intervals); the model by 2^-8 (1 - 2^-20), the
// bound the kernels allow for, rounded once more, which stays below it.
inline constexpr double kEstimateError = 0x1p-8 * (1 - 0x1p-20);

using emulation::fromLanes;
using emulation::toLanes;

// FMLA and FMLS (vector): a + b c and a - b c, rounded once (SIMDe 0.7.4 rounds
// the product first where the processor has no FMA, and has no vfmsq_f64).
inline simde_float64x2_t fmaq_f64(simde_float64x2_t a, simde_float64x2_t b, simde_float64x2_t c) {
  return emulation::fusedLanes(b, c, a, 1);
}
inline simde_float64x2_t fmsq_f64(simde_float64x2_t a, simde_float64x2_t b, simde_float64x2_t c) {
  return emulation::fusedLanes(b, c, a, -1);
}

// FRECPE (vector): an estimate of 1/x, here as far from it as the kernels allow,
// up or down as the stream says (SIMDe 0.7.4 computes 1/x itself).
inline simde_float64x2_t recpeq_f64(simde_float64x2_t a) {
  double lanes[2];
  toLanes(a, lanes);
  for (double& lane : lanes) lane = emulation::farthestReciprocal(lane, kEstimateError);
  return fromLanes<simde_float64x2_t>(lanes);
}

}  // namespace emulated_neon

#undef vfmaq_f64
#undef vfmsq_f64
#undef vrecpeq_f64
#define vfmaq_f64 emulated_neon::fmaq_f64
#define vfmsq_f64 emulated_neon::fmsq_f64
#define vrecpeq_f64 emulated_neon::recpeq_f64
