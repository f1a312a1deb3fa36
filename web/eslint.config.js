// ESLint over the page's JavaScript, its build scripts and its tests:
//   npx eslint .      (scripts/test-web.sh runs it)
// The recommended rules, with the globals each file really has.
import js from '@eslint/js';
import globals from 'globals';

export default [
  { ignores: ['node_modules/'] },
  js.configs.recommended,
  {
    // The page's modules, in the browser.
    files: ['*.js'],
    languageOptions: { sourceType: 'module', globals: globals.browser },
  },
  {
    // The workers' classic scripts; createReihe is the glue's (reihe.js).
    files: ['run_worker.js'],
    languageOptions: { sourceType: 'script', globals: { ...globals.worker, createReihe: 'readonly' } },
  },
  {
    files: ['service_worker.js'],
    languageOptions: { sourceType: 'script', globals: globals.serviceworker },
  },
  {
    // Node.js: the build's scripts, the server, the tests (whose page functions
    // run in the browser).
    files: ['*.mjs', 'tests/*.mjs'],
    languageOptions: { globals: { ...globals.node } },
  },
  {
    files: ['tests/*.mjs', 'speed.mjs', 'kernels_speed.mjs', 'pace_spread.mjs', 'first_visit.mjs'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
];
