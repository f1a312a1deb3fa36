// The choice of the core's build without a browser.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { coreFile, simdProbe, WITH_SIMD, WITHOUT_SIMD } from '../core_choice.js';

test('the probe is a valid module only with vectors', () => {
  assert.equal(WebAssembly.validate(simdProbe), true);
  // Its one vector instruction replaced by i32.eqz twice: a valid module, so the
  // probe's bytes are sound apart from the instruction it tries.
  const plain = Uint8Array.from(simdProbe);
  plain[14] = 0x7f; // the function's result: i32 for v128
  plain.set([0x45, 0x45], simdProbe.length - 3);
  assert.equal(WebAssembly.validate(plain), true);
});

test('reihe.wasm where vectors validate, reihe-nosimd.wasm elsewhere or when asked', () => {
  assert.equal(coreFile(''), WITH_SIMD);
  assert.equal(coreFile('', () => false), WITHOUT_SIMD);
  assert.equal(coreFile('', () => { throw new Error('no WebAssembly.validate'); }), WITHOUT_SIMD);
  assert.equal(coreFile('?ohne-simd'), WITHOUT_SIMD);
  assert.equal(coreFile('?sofort&ohne-simd'), WITHOUT_SIMD);
  assert.equal(coreFile('?sofort'), WITH_SIMD);
});
