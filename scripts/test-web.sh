#!/usr/bin/env bash
# Builds the web page and runs its tests in headless Chromium, the texts compared
# with the native reihe-cli of build/ (built before). puppeteer-core comes from
# the npm registry at the version of web/package-lock.json; it downloads no browser.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build-web.sh"
cd "$root/web"
PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund
REIHE_SITE="$root/build-web/site" REIHE_CLI="$root/build/cli/reihe-cli" node --test tests/
