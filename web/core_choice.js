// Which build of the core this browser runs: reihe.wasm uses WebAssembly's 128-bit
// vectors, which some engines lack (Safari before 16.4); reihe-nosimd.wasm is the
// same core without them. "?ohne-simd" takes the one without anyway (the tests do).
export const WITH_SIMD = 'reihe.wasm';
export const WITHOUT_SIMD = 'reihe-nosimd.wasm';

// The smallest module with a vector instruction: one function () -> v128 whose
// body is i32.const 0, i8x16.splat. An engine without vectors rejects it.
export const simdProbe = new Uint8Array([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, // "\0asm", version 1
  0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7b, // type section: one type, () -> v128
  0x03, 0x02, 0x01, 0x00, // function section: one function of type 0
  0x0a, 0x08, 0x01, 0x06, 0x00, // code section: one body of 6 bytes, no locals
  0x41, 0x00, // i32.const 0
  0xfd, 0x0f, // i8x16.splat
  0x0b, // end
]);

export function coreFile(search, validate = (bytes) => WebAssembly.validate(bytes)) {
  if (new URLSearchParams(search).has('ohne-simd')) return WITHOUT_SIMD;
  let simd = false;
  try {
    simd = validate(simdProbe);
  } catch {
    // an engine that cannot even say: the core without vectors runs everywhere
  }
  return simd ? WITH_SIMD : WITHOUT_SIMD;
}
