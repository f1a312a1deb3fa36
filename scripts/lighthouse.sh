#!/usr/bin/env bash
# Lighthouse for the built web page (scripts/build-web.sh first), mobile and desktop,
# in Debian's Chromium: the reports in build-web/lighthouse/, and here the four
# category scores of each and the failed audits of accessibility, best practices
# and SEO. A report, not a test: it fails only when Lighthouse cannot run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
site=$root/build-web/site
out=$root/build-web/lighthouse
[[ -f $site/index.html ]] || { echo "no page in $site: run scripts/build-web.sh" >&2; exit 1; }

# Lighthouse, pinned in tools/lighthouse/package-lock.json, installed there only.
(cd "$root/tools/lighthouse" && npm ci --no-audit --no-fund --silent)

# The page on a free loopback port.
mkdir -p "$out"
node "$root/web/serve.mjs" "$site" 0 >"$out/serve.log" &
server=$!
trap 'kill "$server"' EXIT
until url=$(grep -o 'http://[^ ]*' "$out/serve.log"); do sleep 0.1; done

# Debian's Chromium, with no connections of its own (this machine's network is closed).
flags="--headless=new --disable-gpu --disable-quic --no-first-run --disable-background-networking"
flags+=" --disable-component-update --disable-sync --disable-default-apps"
[[ $(id -u) == 0 ]] && flags+=" --no-sandbox"
export CHROME_PATH=${CHROMIUM:-/usr/bin/chromium}

for preset in mobile desktop; do
  args=()
  [[ $preset == desktop ]] && args=(--preset=desktop)
  "$root/tools/lighthouse/node_modules/.bin/lighthouse" "$url" "${args[@]}" --quiet \
    --chrome-flags="$flags" --output=json --output=html --output-path="$out/$preset"
  node - "$preset" "$out/$preset.report.json" <<'EOF'
const [preset, file] = process.argv.slice(2);
const report = JSON.parse(require('node:fs').readFileSync(file, 'utf8'));
const { categories, audits } = report;
const score = (c) => (c.score === null ? '-' : Math.round(c.score * 100));
console.log(`${preset}: ${Object.values(categories).map((c) => `${c.title} ${score(c)}`).join(', ')}`);
const failed = ['accessibility', 'best-practices', 'seo'].flatMap((id) =>
  categories[id].auditRefs
    .map((ref) => audits[ref.id])
    .filter((a) => a.score !== null && a.score < 1 && !['informative', 'manual'].includes(a.scoreDisplayMode))
    .map((a) => `  ${categories[id].title}: failed: ${a.title}`));
console.log(failed.length ? failed.join('\n') : '  no failed audit in accessibility, best practices or SEO');
EOF
done
echo "reports: $out/{mobile,desktop}.report.{html,json}"
