#pragma once
// The instructions that tests/support/emulated_avx512.h writes itself, each on
// eight lanes from memory: built once over the emulation (namespace
// emulated_probes) and, where GCC or Clang compile for x86-64, once for the
// processor (native_probes), so that the kernel tests can hold the emulation to
// the processor where it has AVX-512 (avx512_probes.cpp).

#include <cstdint>

#define REIHE_AVX512_PROBES_OF(space)                                                      \
  namespace space {                                                                        \
  void fmadd(const double* a, const double* b, const double* c, double* out);              \
  void fnmadd(const double* a, const double* b, const double* c, double* out);             \
  void reduceNearest(const double* a, double* out);        /* imm8 8, as the kernels */    \
  void reduceFourBitsDown(const double* a, double* out);   /* imm8 0x49 */                 \
  void roundscaleTowardZero(const double* a, double* out); /* imm8 0x0b, as the kernels */ \
  void roundscaleFourBitsUp(const double* a, double* out); /* imm8 0x4a */                 \
  void cvtpdEpu64(const double* a, std::uint64_t* out);                                    \
  void cvtepu8Epi64(const std::uint8_t* a, std::uint64_t* out); /* 16 bytes */             \
  void alignrSeven(const std::uint64_t* a, const std::uint64_t* b, std::uint64_t* out);    \
  void alignrThree(const std::uint64_t* a, const std::uint64_t* b, std::uint64_t* out);    \
  void gather(const std::uint64_t* index, const std::uint64_t* base, std::uint64_t* out);  \
  void maskStore(const std::uint64_t* a, std::uint8_t mask, std::uint64_t* mem);           \
  void rcp14(const double* a, double* out);                                                \
  }

REIHE_AVX512_PROBES_OF(emulated_probes)
#if defined(__x86_64__) && defined(__GNUC__)
#define REIHE_NATIVE_AVX512_PROBES 1
REIHE_AVX512_PROBES_OF(native_probes)
#endif
#undef REIHE_AVX512_PROBES_OF
