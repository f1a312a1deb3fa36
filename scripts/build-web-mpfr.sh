#!/usr/bin/env bash
# Builds MPFR for the web page (wasm32, Debian's emscripten) from Debian's own
# source packages gmp and mpfr4: MPFR on GMP's mini-gmp, static, into
# BUILD/deps/prefix (include/mpfr.h, include/gmp.h, lib/libmpfr.a, lib/libgmp.a).
#   scripts/build-web-mpfr.sh [BUILD]      BUILD defaults to the repository's build-web
# Does nothing when the prefix already holds the libraries. A build is kept
# outside the tree, in ~/.cache/gelvante-reihe/web-mpfr/ (XDG_CACHE_HOME), under the
# Debian versions of gmp, mpfr4 and emscripten (the installed ones, whose sources it
# fetches) and this script's own hash: another clone, or the next run of a fresh
# one, copies it from there in place of minutes of building.
#
# mini-gmp in place of the whole of GMP: one C file, so no GMP build, a smaller
# module, and all that harmonic/ needs. Its limbs are made 64 bits wide (its
# MINI_GMP_LIMB_TYPE, baked into the copied header so that MPFR and every
# includer agree): on wasm32 the default long gives 32-bit limbs, several times
# slower on the large bounds. lib/libgmp.a is mini-gmp alone and include/gmp.h
# stands for GMP's header, so the two libraries are found and linked as GMP and
# MPFR are natively (MPFR first, then GMP).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-web}")
deps=$build/deps
src=$deps/src
work=$deps/work
logs=$deps/logs
prefix=$deps/prefix
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

stage() { echo "-- $*"; }
fail() { echo "build-web-mpfr: $*" >&2; exit 1; }
# Runs a command with its output in a log; on failure shows the log's end.
quiet() {
  local log=$logs/$1
  shift
  if ! "$@" >"$log" 2>&1; then
    echo "build-web-mpfr: failed: $* (log: $log)" >&2
    tail -n 40 "$log" >&2
    exit 1
  fi
}

complete() {  # PREFIX
  [[ -f $1/lib/libmpfr.a && -f $1/lib/libgmp.a && -f $1/include/mpfr.h && -f $1/include/gmp.h ]]
}
if complete "$prefix"; then
  echo "MPFR for the web page (on mini-gmp) is in $prefix"
  exit 0
fi

# The source versions of the installed packages: the ones fetched below.
source_version() {  # BINARY-PACKAGE
  dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null ||
    fail "$1 is not installed (scripts/install-deps.sh installs it)"
}
gmp_version=$(source_version libgmp-dev)
mpfr_version=$(source_version libmpfr-dev)
emscripten_version=$(dpkg-query -W -f='${Version}' emscripten 2>/dev/null || echo none)
recipe=$(sha256sum "$0" | cut -c1-12)
key="gmp_${gmp_version}-mpfr4_${mpfr_version}-emscripten_${emscripten_version}-${recipe}"
kept=${XDG_CACHE_HOME:-$HOME/.cache}/gelvante-reihe/web-mpfr/${key//[:~]/_}
if complete "$kept"; then
  mkdir -p "$deps"
  rm -rf "$prefix"
  cp -a "$kept" "$prefix"
  echo "MPFR for the web page (on mini-gmp) copied to $prefix from $kept"
  exit 0
fi

for tool in emconfigure emmake emar make; do
  command -v "$tool" >/dev/null || fail "$tool not found (Debian's emscripten and make are needed)"
done
mkdir -p "$logs"

# The active deb entries of Debian's archives, as deb-src entries in a file of
# their own (deb822 stanzas and one-line entries each in their own format).
debian_sources_deb822() {
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [[ -f $file && $file != "$1" ]] || continue
    awk '
      function flush() {
        if (types ~ /(^|[ \t])deb([ \t]|$)/ && uris ~ /\/debian/ && enabled !~ /^[ \t]*no/) {
          print "Types: deb-src"
          print "URIs:" uris
          print "Suites:" suites
          print "Components:" comps
          if (signed != "") print "Signed-By:" signed
          print ""
        }
        types = uris = suites = comps = signed = enabled = key = ""
      }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      /^[ \t]/ { if (key == "signed-by:") signed = signed "\n" $0; next }
      {
        key = tolower($1); val = $0; sub(/^[^:]*:/, "", val)
        if (key == "types:") types = val
        else if (key == "uris:") uris = val
        else if (key == "suites:") suites = val
        else if (key == "components:") comps = val
        else if (key == "signed-by:") signed = val
        else if (key == "enabled:") enabled = val
      }
      END { flush() }' "$file"
  done
}
debian_sources_list() {
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $file && $file != "$1" ]] || continue
    sed -n -E 's|^[[:space:]]*deb([[:space:]]+\[[^]]*\])?([[:space:]]+[a-z]+://[^[:space:]]*/debian[^[:space:]]*[[:space:]].*)$|deb-src\1\2|p' "$file"
  done
}
have_source_index() {
  apt-cache showsrc mpfr4 2>/dev/null | grep -c '^Package: mpfr4$' >/dev/null
}

if [[ ! -f $src/.fetched ]]; then
  if ! have_source_index; then
    [[ $(id -u) == 0 ]] || fail "Debian's source packages are not reachable, and adding them needs root"
    stage "adding Debian's source archives to apt"
    list822=/etc/apt/sources.list.d/debian-src.sources
    listold=/etc/apt/sources.list.d/debian-src.list
    entries=$(debian_sources_deb822 "$list822")
    [[ -z $entries ]] || printf '%s\n' "$entries" >"$list822"
    lines=$(debian_sources_list "$listold")
    [[ -z $lines ]] || printf '%s\n' "$lines" >"$listold"
    [[ -n $entries$lines ]] || fail "no deb entry of a Debian archive found in /etc/apt"
    quiet apt-update.log apt-get update -qq
    have_source_index || fail "mpfr4's source package still not found after apt-get update"
  fi
  if ! command -v dpkg-source >/dev/null; then
    stage "installing dpkg-dev (for apt-get source)"
    quiet apt-install.log env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq dpkg-dev
  fi
  stage "fetching the sources of gmp and mpfr4 (apt-get source)"
  rm -rf "$src"
  mkdir -p "$src"
  (cd "$src" && quiet apt-source.log apt-get source -qq "gmp=$gmp_version" "mpfr4=$mpfr_version")
  touch "$src/.fetched"
fi

gmp_src=$(find "$src" -mindepth 1 -maxdepth 1 -type d -name 'gmp-*' | head -n 1)
mpfr_src=$(find "$src" -mindepth 1 -maxdepth 1 -type d -name 'mpfr4-*' | head -n 1)
[[ -f $gmp_src/mini-gmp/mini-gmp.c && -f $gmp_src/mini-gmp/mini-gmp.h ]] ||
  fail "no mini-gmp in the gmp source under $src"
[[ -x $mpfr_src/configure ]] || fail "no mpfr4 source under $src"

# Built in copies, so the fetched sources stay as Debian ships them.
stage "preparing mini-gmp ($(basename "$gmp_src")) with 64-bit limbs"
rm -rf "$work" "$prefix"
mkdir -p "$work/mini-gmp"
cp "$gmp_src"/mini-gmp/mini-gmp.[ch] "$work/mini-gmp/"
sed -i 's/^#define MINI_GMP_LIMB_TYPE long$/#define MINI_GMP_LIMB_TYPE long long/' \
  "$work/mini-gmp/mini-gmp.h"
grep -q '^#define MINI_GMP_LIMB_TYPE long long$' "$work/mini-gmp/mini-gmp.h" ||
  fail "mini-gmp.h has no default limb type to widen"
cp -a "$mpfr_src" "$work/mpfr"

stage "configuring MPFR ($(basename "$mpfr_src")) for wasm32"
# Configure cannot run what emcc builds, so it is told what wasm's doubles and
# long doubles are (IEEE binary64 and binary128, little-endian).
(cd "$work/mpfr" && quiet mpfr-configure.log emconfigure ./configure --host=none \
   --prefix="$prefix" --enable-static --disable-shared \
   --with-mini-gmp="$work/mini-gmp" CFLAGS=-O2 \
   mpfr_cv_c_double_format="IEEE double, little endian" \
   mpfr_cv_c_long_double_format="IEEE quad, little endian")
grep -q 'GMP_NUMB_BITS\.\.\. 64 bits' "$logs/mpfr-configure.log" ||
  fail "MPFR was not configured for 64-bit limbs (log: $logs/mpfr-configure.log)"

stage "building MPFR"
quiet mpfr-make.log emmake make -C "$work/mpfr/src" -j"$(nproc)"
quiet mpfr-install.log emmake make -C "$work/mpfr/src" install

stage "splitting mini-gmp out into libgmp.a"
lib=$prefix/lib
emar t "$lib/libmpfr.a" | grep -c '^mini-gmp\.o$' >/dev/null ||
  fail "libmpfr.a holds no mini-gmp.o"
(cd "$work" && emar x "$lib/libmpfr.a" mini-gmp.o && emar d "$lib/libmpfr.a" mini-gmp.o)
rm -f "$lib"/*.la
cat >"$prefix/include/gmp.h" <<'EOF'
/* GMP's mini-gmp in place of GMP: MPFR here is built on it (lib/libgmp.a). */
#ifndef GMP_H_MINI_GMP
#define GMP_H_MINI_GMP
#include "mini-gmp.h"
#ifndef MPFR_USE_MINI_GMP
#define MPFR_USE_MINI_GMP 1
#endif
/* mini-gmp has no random state, but mpfr.h names its type. */
typedef long int gmp_randstate_t[1];
#endif
EOF
# Last, as the sign that the prefix is complete.
emar rcs "$lib/libgmp.a" "$work/mini-gmp.o"

# Kept for the next build: copied whole, then moved into place.
mkdir -p "$(dirname "$kept")"
rm -rf "$kept.new.$$"
cp -a "$prefix" "$kept.new.$$"
rm -rf "$kept"
mv "$kept.new.$$" "$kept"
echo "MPFR for the web page (on mini-gmp) is in $prefix, and kept in $kept"
