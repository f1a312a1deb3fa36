#!/usr/bin/env bash
# Builds the web page and runs its tests: those that drive the page in a browser
# (through web/tests/browser.mjs) in headless Chromium, Firefox ESR and WebKit in
# turn (REIHE_BROWSERS: fewer, or another order), the texts compared with the
# native reihe-cli of build/ (built before); the others once, under Node.js.
# puppeteer-core comes from the npm registry at the version of web/package-lock.json;
# it downloads no browser. Every engine runs, even after one fails.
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
if ((${#plain[@]})); then
  node --test "${plain[@]}" || failed+=(node)
fi
for engine in ${REIHE_BROWSERS:-chromium firefox webkit}; do
  echo "# The page in $engine"
  from=$SECONDS
  REIHE_BROWSER=$engine node --test "${in_browser[@]}" || failed+=("$engine")
  echo "# $engine: $((SECONDS - from)) s"
done
echo "# The web tests: $((SECONDS - started)) s"
if ((${#failed[@]})); then
  echo "test-web.sh: failed in ${failed[*]}" >&2
  exit 1
fi
