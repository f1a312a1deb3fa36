#!/usr/bin/env bash
# Installs into a staging prefix, checks the layout and validates the desktop
# files; then builds the .deb and checks its dependencies. Args: build dir.
set -euo pipefail
build=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cmake --install "$build" --prefix "$stage/usr" >/dev/null

expected=(
  usr/bin/Reihe
  usr/bin/reihe-cli
  usr/share/applications/de.gelvante.Reihe.desktop
  usr/share/metainfo/de.gelvante.Reihe.metainfo.xml
  usr/share/icons/hicolor/scalable/apps/de.gelvante.Reihe.svg
)
for size in 16 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/de.gelvante.Reihe.png")
done
actual=$(cd "$stage" && find . -type f | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
if [[ "$actual" != "$wanted" ]]; then
  echo "installed files differ:"; diff <(echo "$wanted") <(echo "$actual"); exit 1
fi
for size in 16 32 48 64 128 256; do
  file "$stage/usr/share/icons/hicolor/${size}x${size}/apps/de.gelvante.Reihe.png" | grep -q "$size x $size"
done
[[ -x "$stage/usr/bin/Reihe" && -x "$stage/usr/bin/reihe-cli" ]]
"$stage/usr/bin/reihe-cli" --quiet 1 | grep -q '^Fertig$'

desktop-file-validate "$stage/usr/share/applications/de.gelvante.Reihe.desktop"
appstreamcli validate --no-net --explain "$stage/usr/share/metainfo/de.gelvante.Reihe.metainfo.xml"

(cd "$build" && cpack -G DEB -B "$stage/deb" >/dev/null)
deb=$(ls "$stage"/deb/*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 libc6; do
  grep -q "$lib" <<<"$depends" || { echo "missing dependency $lib"; exit 1; }
done
contents=$(dpkg-deb -c "$deb")
grep -q './usr/bin/Reihe$' <<<"$contents"
echo "install layout, desktop entry, metainfo and .deb are fine"
