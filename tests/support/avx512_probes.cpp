// The probes of avx512_probes.h, over the emulation (REIHE_EMULATED_INTRINSICS)
// or for the processor.
#include "support/avx512_probes.h"

#if defined(REIHE_EMULATED_INTRINSICS)
#include REIHE_EMULATED_INTRINSICS
#define REIHE_PROBES emulated_probes
#define REIHE_TARGET
#elif REIHE_NATIVE_AVX512_PROBES
#include <immintrin.h>
#define REIHE_PROBES native_probes
#define REIHE_TARGET __attribute__((target("avx512f,avx512dq")))
#endif

#if defined(REIHE_PROBES)

namespace REIHE_PROBES {
namespace {

REIHE_TARGET inline __m512d loadPd(const double* a) { return _mm512_loadu_pd(a); }
REIHE_TARGET inline __m512i loadSi(const std::uint64_t* a) { return _mm512_loadu_si512(a); }

}  // namespace

REIHE_TARGET void fmadd(const double* a, const double* b, const double* c, double* out) {
  _mm512_storeu_pd(out, _mm512_fmadd_pd(loadPd(a), loadPd(b), loadPd(c)));
}
REIHE_TARGET void fnmadd(const double* a, const double* b, const double* c, double* out) {
  _mm512_storeu_pd(out, _mm512_fnmadd_pd(loadPd(a), loadPd(b), loadPd(c)));
}
REIHE_TARGET void reduceNearest(const double* a, double* out) {
  _mm512_storeu_pd(out, _mm512_reduce_pd(loadPd(a), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
}
REIHE_TARGET void reduceFourBitsDown(const double* a, double* out) {
  _mm512_storeu_pd(out, _mm512_reduce_pd(loadPd(a), 0x49));
}
REIHE_TARGET void roundscaleTowardZero(const double* a, double* out) {
  _mm512_storeu_pd(out, _mm512_roundscale_pd(loadPd(a), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
}
REIHE_TARGET void roundscaleFourBitsUp(const double* a, double* out) {
  _mm512_storeu_pd(out, _mm512_roundscale_pd(loadPd(a), 0x4a));
}
REIHE_TARGET void cvtpdEpu64(const double* a, std::uint64_t* out) {
  _mm512_storeu_si512(out, _mm512_cvtpd_epu64(loadPd(a)));
}
REIHE_TARGET void cvtepu8Epi64(const std::uint8_t* a, std::uint64_t* out) {
  _mm512_storeu_si512(out,
                      _mm512_cvtepu8_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a))));
}
REIHE_TARGET void alignrSeven(const std::uint64_t* a, const std::uint64_t* b, std::uint64_t* out) {
  _mm512_storeu_si512(out, _mm512_alignr_epi64(loadSi(a), loadSi(b), 7));
}
REIHE_TARGET void alignrThree(const std::uint64_t* a, const std::uint64_t* b, std::uint64_t* out) {
  _mm512_storeu_si512(out, _mm512_alignr_epi64(loadSi(a), loadSi(b), 3));
}
REIHE_TARGET void gather(const std::uint64_t* index, const std::uint64_t* base,
                         std::uint64_t* out) {
  _mm512_storeu_si512(out, _mm512_i64gather_epi64(loadSi(index), base, 8));
}
REIHE_TARGET void maskStore(const std::uint64_t* a, std::uint8_t mask, std::uint64_t* mem) {
  _mm512_mask_storeu_epi64(mem, mask, loadSi(a));
}
REIHE_TARGET void rcp14(const double* a, double* out) {
  _mm512_storeu_pd(out, _mm512_rcp14_pd(loadPd(a)));
}

}  // namespace REIHE_PROBES

#endif
