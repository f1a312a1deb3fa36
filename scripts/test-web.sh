#!/usr/bin/env bash
# Builds the web page and runs its tests: those that drive the page in a browser
# (through web/tests/browser.mjs) in headless Chromium, Firefox ESR and WebKit in
# turn (REIHE_BROWSERS: fewer, or another order), the texts compared with the
# native reihe-cli of build/ (built before); the others once, under Node.js; and
# ESLint over the page's JavaScript (web/eslint.config.js).
# puppeteer-core and ESLint come from the npm registry at the versions of
# web/package-lock.json; nothing downloads a browser. Every engine runs, even
# after one fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build-web.sh"
cd "$root/web"
PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund
export REIHE_SITE="$root/build-web/site" REIHE_CLI="$root/build/cli/reihe-cli"
mapfile -t in_browser < <(grep -l "from './browser.mjs'" tests/*.test.mjs)
mapfile -t plain < <(grep -L "from './browser.mjs'" tests/*.test.mjs)
failed=()
started=$SECONDS
echo "# ESLint"
npx --no-install eslint . || failed+=(eslint)
if ((${#plain[@]})); then
  node --test "${plain[@]}" || failed+=(node)
fi
for engine in ${REIHE_BROWSERS:-chromium firefox webkit}; do
  echo "# The page in $engine"
  from=$SECONDS
  # One file at a time: the pace the page measures wants the machine to itself.
  REIHE_BROWSER=$engine node --test --test-concurrency=1 "${in_browser[@]}" || failed+=("$engine")
  echo "# $engine: $((SECONDS - from)) s"
done
echo "# The web tests: $((SECONDS - started)) s"
if ((${#failed[@]})); then
  echo "test-web.sh: failed in ${failed[*]}" >&2
  exit 1
fi
