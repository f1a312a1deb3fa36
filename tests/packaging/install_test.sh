#!/usr/bin/env bash
# Installs into a staging prefix, checks the layout, the manual pages and the
# desktop files; then builds the .deb, checks its fields and runs lintian on it.
# Args: build dir, then the icon sizes the build installs.
set -euo pipefail
build=$1
shift
sizes=("$@")
(( ${#sizes[@]} )) || { echo "no icon sizes given"; exit 1; }
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
# The temporary files of the tools run here go into the stage and go with it;
# lintian's would otherwise stay behind in /tmp.
export TMPDIR=$stage/tmp
mkdir "$TMPDIR"
fail() { echo "$*"; exit 1; }
cmake --install "$build" --prefix "$stage/usr" >/dev/null

doc=usr/share/doc/gelvante-reihe
expected=(
  usr/bin/Reihe
  usr/bin/reihe-cli
  usr/share/applications/de.gelvante.reihe.desktop
  usr/share/metainfo/de.gelvante.reihe.metainfo.xml
  usr/share/icons/hicolor/scalable/apps/de.gelvante.reihe.svg
  usr/share/man/man1/Reihe.1.gz
  usr/share/man/man1/reihe-cli.1.gz
  $doc/copyright
  $doc/changelog.gz
  usr/share/lintian/overrides/gelvante-reihe
)
for size in "${sizes[@]}"; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/de.gelvante.reihe.png")
done
actual=$(cd "$stage" && find . -type f | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
if [[ "$actual" != "$wanted" ]]; then
  echo "installed files differ:"; diff <(echo "$wanted") <(echo "$actual"); exit 1
fi
for size in "${sizes[@]}"; do
  file "$stage/usr/share/icons/hicolor/${size}x${size}/apps/de.gelvante.reihe.png" | grep -q "$size x $size"
done
[[ -x "$stage/usr/bin/Reihe" && -x "$stage/usr/bin/reihe-cli" ]]
"$stage/usr/bin/reihe-cli" --quiet 1 | grep -q '^Fertig$'

# The manual pages: gzipped without a time stamp, and free of groff's warnings.
for page in Reihe reihe-cli; do
  gz=$stage/usr/share/man/man1/$page.1.gz
  file "$gz" | grep -q 'gzip compressed data, max compression' || fail "$page.1.gz: $(file -b "$gz")"
  ! file "$gz" | grep -q 'last modified' || fail "$page.1.gz carries a time stamp"
  warnings=$(zcat "$gz" | groff -man -ww -z 2>&1)
  [[ -z "$warnings" ]] || fail "$page.1: $warnings"
done
# One version everywhere: the project's, in the metainfo, the manual pages, the
# changelog and the package (a native one: no Debian revision).
version=$(sed -n 's/^project(gelvante_reihe VERSION \([0-9.]*\) .*/\1/p' "$source_dir/CMakeLists.txt")
[[ -n "$version" ]] || fail "no project version found"
grep -q "<release version=\"$version\"" "$stage/usr/share/metainfo/de.gelvante.reihe.metainfo.xml" ||
  fail "the metainfo has no release $version"
for page in Reihe reihe-cli; do
  zcat "$stage/usr/share/man/man1/$page.1.gz" | grep -q "^\.TH .*\"gelvante-reihe $version\"" ||
    fail "$page.1 does not name version $version"
done
changelog_version=$(zcat "$stage/$doc/changelog.gz" | sed -n '1s/^gelvante-reihe (\([^)]*\)).*/\1/p')
[[ "$changelog_version" == "$version" ]] || fail "the changelog's first entry is $changelog_version, not $version"
grep -q '^License: Expat$' "$stage/$doc/copyright"

desktop-file-validate "$stage/usr/share/applications/de.gelvante.reihe.desktop"
grep -qx 'Exec=Reihe --fast' "$stage/usr/share/applications/de.gelvante.reihe.desktop"
# Pedantic, and every remark counts.
appstream=$(appstreamcli validate --pedantic --no-net --explain \
  "$stage/usr/share/metainfo/de.gelvante.reihe.metainfo.xml" 2>&1) || fail "$appstream"
remarks=$(grep -E '^[EWIP]: ' <<<"$appstream" || true)
[[ -z "$remarks" ]] || fail "appstreamcli: $remarks"

(cd "$build" && cpack -G DEB -B "$stage/deb" >/dev/null)
deb=$(ls "$stage"/deb/*.deb)
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "the package's version is not $version"
# The description as apt shows it, exactly as packaging/CMakeLists.txt writes it: the
# summary, then each line of the long text indented by a space, an empty one as " .".
packaging_cmake=$source_dir/packaging/CMakeLists.txt
summary=$(sed -n 's/^set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "\(.*\)")$/\1/p' "$packaging_cmake")
long=$(sed -n '/^set(CPACK_PACKAGE_DESCRIPTION \[=\[$/,/\]=\])$/p' "$packaging_cmake" |
  sed '1d; s/\]=\])$//; s/^$/./; s/^/ /')
[[ -n "$summary" && -n "$long" ]] || fail "no description found in $packaging_cmake"
description=$(dpkg-deb -f "$deb" Description)
[[ "$description" == "$summary"$'\n'"$long" ]] ||
  fail "the package's description differs:"$'\n'"$(diff <(echo "$summary"$'\n'"$long") <(echo "$description"))"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 libc6 qt6-wayland; do
  grep -q "$lib" <<<"$depends" || fail "missing dependency $lib"
done
contents=$(dpkg-deb -c "$deb")
grep -q './usr/bin/Reihe$' <<<"$contents"
grep -q "./$doc/copyright$" <<<"$contents"

# lintian at every level: the only tags allowed are those the placeholder
# maintainer address gives (no real address exists yet), in the control file
# and in the changelog's trailer.
touch "$stage/before-lintian"
lintian_out=$(lintian --display-info --pedantic --fail-on none "$deb" 2>"$stage/lintian.err") ||
  fail "lintian did not run: $(cat "$stage/lintian.err")"
left=$(find /tmp -maxdepth 1 -name 'mldbm-*' -newer "$stage/before-lintian")
[[ -z "$left" ]] || fail "lintian left files in /tmp: $left"
echo "$lintian_out"
placeholder='gelvante-reihe@localhost'
tags=$(grep -E '^[EWIPX]: ' <<<"$lintian_out" |
  grep -vE "^E: gelvante-reihe: bogus-mail-host(-in-debian-changelog)? .*$placeholder" || true)
[[ -z "$tags" ]] || fail "lintian: $tags"
echo "install layout, manual pages, desktop entry, metainfo and .deb are fine"
