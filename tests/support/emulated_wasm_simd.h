#pragma once
// The intrinsics of series/engine/wasm_simd_kernels.cpp in portable C, so that the
// kernel tests run that set on any processor (tests/CMakeLists.txt builds it a
// second time with this header in place of <wasm_simd128.h>). SIMDe emulates each
// of them exactly: every lane operation the set uses is a double operation rounded
// once (or the floor), a comparison, a bit operation or integer arithmetic modulo
// 2^64.
#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/wasm/simd128.h>
