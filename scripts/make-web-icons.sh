#!/usr/bin/env bash
# Draws the page's app icons from the program's SVG icon with headless Chromium
# (ImageMagick here has no SVG renderer): 192 and 512 px as they are, and the
# maskable ones (the icon on its aqua within the middle 80 %, opaque) at 180 for
# iOS's home screen and at 512. Run once after the icon changes; the PNGs are kept
# in web/icons/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
svg="$root/packaging/icons/gelvante-reihe.svg"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sandbox=()
[[ $(id -u) == 0 ]] && sandbox=(--no-sandbox)
draw() { # NAME SIZE CSS
  printf '<!doctype html><style>html,body{margin:0}%s</style><div><img src="file://%s"></div>' \
    "$3" "$svg" >"$work/$1.html"
  chromium --headless "${sandbox[@]}" --disable-gpu --hide-scrollbars --default-background-color=00000000 \
    --window-size="$2,$2" --screenshot="$root/web/icons/$1.png" "file://$work/$1.html" >/dev/null 2>&1
}
for size in 192 512; do
  draw "gelvante-reihe-$size" "$size" "img{display:block;width:${size}px;height:${size}px}"
done
for size in 180 512; do
  draw "gelvante-reihe-maskable-$size" "$size" \
    "html,body{background:#00ffff}div{width:${size}px;height:${size}px;display:flex;align-items:center;justify-content:center}img{width:80%;height:80%}"
done
