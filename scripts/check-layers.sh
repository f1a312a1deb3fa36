#!/usr/bin/env bash
# Fails if the core includes what its layers forbid, as the compiler sees it: each
# file of series/ is preprocessed with its own compile command (BUILD's
# compile_commands.json, default build/) for its dependencies (-M, with headers
# that are not found named as written: -MG) and its include tree (-H). Then
#   numbers/ includes nothing of engine/ or run/, engine/ nothing of run/
#   (series/CMakeLists.txt), in every file and every header it opens;
#   nothing of series/ includes Qt or a file of the tree outside series/ (ui/,
#   cli/, web/, harmonic/, ...): the core knows nothing of its views.
# Exit status 0: no such include; 1: one or more, each named; 2: nothing checked.
#   scripts/check-layers.sh [BUILD [FILE...]]    FILE...: only these files of series/
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
database=$build/compile_commands.json
declare -A only=()
for file in "${@:2}"; do only[$file]=1; done
if [[ ! -f $database ]]; then
  echo "check-layers: no $database (cmake --preset release writes it)" >&2
  exit 2
fi

# One compile command of the database a line: directory, TAB, file, TAB, command
# (JSON strings unescaped; CMake writes the command for a POSIX shell).
entries() {
  sed -n -E 's/^ *"(directory|command|file)": "(.*)",?$/\1\t\2/p' "$database" |
    awk -F'\t' '
      { gsub(/\\"/, "\"", $2); gsub(/\\\\/, "\\", $2); value[$1] = $2 }
      $1 == "file" { print value["directory"] "\t" value["file"] "\t" value["command"] }'
}

# What FILE opens, one line an include: FILE, TAB, includer, TAB, included, TAB,
# found or missing. -H prints a line for each header opened, as many dots as its
# depth, so each one's includer is the last header a level up; -M names every
# header, so those it names and -H does not are the ones not found (-MG), as
# written in their #include.
includes() {  # DIRECTORY FILE COMMAND
  local directory=$1 file=$2 args=() compile=() arg skip=0 deps
  eval "args=($3)"
  for arg in "${args[@]}"; do
    if ((skip)); then
      skip=0
    elif [[ $arg == -o ]]; then
      skip=1
    elif [[ $arg != -c && ${arg##*/} != ccache ]]; then
      compile+=("$arg")
    fi
  done
  cd "$directory"
  if ! deps=$("${compile[@]}" -M -MG -H -MT dependencies 2>"$tmp/tree"); then
    echo "check-layers: cannot preprocess $file:" >&2
    cat "$tmp/tree" >&2
    exit 2
  fi
  tr -s ' \\' '\n\n' <<<"$deps" | sed '/^$/d; /^dependencies:$/d' |
    awk -v file="$file" -v dir="$directory" -v tree="$tmp/tree" '
      function path(p) { return p ~ /^\// ? p : dir "/" p }
      BEGIN {
        while ((getline line < tree) > 0) {
          if (line !~ /^\.+ /) continue
          depth = index(line, " ") - 1
          stack[depth] = path(substr(line, depth + 2))
          opened[stack[depth]] = 1
          print file "\t" (depth == 1 ? file : stack[depth - 1]) "\t" stack[depth] "\tfound"
        }
      }
      # The header the compiler includes first (stdc-predef.h) is not in the tree.
      $0 == file || path($0) in opened { next }
      { print file "\t" file "\t" $0 "\t" ($0 ~ /^\// ? "found" : "missing") }'
}

# The rules over every include: names each one a layer may not have, with the
# file compiled and, for a header's own include, the header.
judge() {
  awk -F'\t' -v root="$root" -v order="numbers engine run" '
    function normal(p,    n, part, i, out, k) {
      n = split(p, part, "/"); k = 0
      for (i = 1; i <= n; i++) {
        if (part[i] == "" || part[i] == ".") continue
        if (part[i] == "..") { if (k) k--; continue }
        out[++k] = part[i]
      }
      p = ""
      for (i = 1; i <= k; i++) p = p "/" out[i]
      return p
    }
    function tree(p) { p = normal(p); return index(p, root "/") == 1 ? substr(p, length(root) + 2) : p }
    function layer(p,    i) { for (i = 1; i <= count; i++) if (index(p, "series/" name[i] "/") == 1) return i; return 0 }
    # Empty when a file of layer OWN may include DEP, else the reason.
    function forbidden(own, dep, found,    other) {
      if (found == "missing")
        return dep ~ /^(Q[A-Za-z]*|Qt[A-Za-z]+\/.*)$/ ? "Qt" : "not found"
      if (dep ~ /^\//) return dep ~ /\/(qt[0-9]*|Qt[A-Z][A-Za-z]*)\// ? "Qt" : ""
      other = layer(dep)
      if (!other) return "outside the core'"'"'s layers"
      return other > own ? name[other] "/ is above " name[own] "/" : ""
    }
    function report(text) { if (!(text in told)) print "check-layers: " text; told[text] = 1; bad = 1 }
    BEGIN { count = split(order, name, " ") }
    {
      file = tree($1); includer = tree($2)
      dep = $4 == "found" ? tree($3) : $3
      own = layer(file)
      # Against the file compiled: each header the first forbidden one on its way
      # in (those it brings in come with it).
      reason = forbidden(own, dep, $4)
      if (reason != "" && !((file, includer) in above)) {
        report(file (includer == file ? "" : ", through " includer ",") " includes " dep ": " reason)
      }
      if (reason != "") above[file, dep] = 1
      # Against the header that includes it, in the core.
      if (includer != file && layer(includer)) {
        reason = forbidden(layer(includer), dep, $4)
        if (reason != "") report(includer " includes " dep ": " reason)
      }
    }
    END { exit bad }'
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The files preprocessed side by side, as many at a time as there are processors.
jobs=$(nproc)
checked=0
pids=()
while IFS=$'\t' read -r directory file command; do
  [[ $file == "$root"/series/* ]] || continue
  # The core as its own library builds it: a test that compiles a file of the core
  # again (the kernel sets over emulated intrinsics) adds the tests' includes.
  [[ $directory == "$build"/series ]] || continue
  ((${#only[@]} == 0)) || [[ -v only[${file#"$root"/}] ]] || continue
  checked=$((checked + 1))
  mkdir "$tmp/$checked"
  (tmp=$tmp/$checked; includes "$directory" "$file" "$command" >"$tmp/includes") &
  pids+=($!)
  if ((${#pids[@]} >= jobs)); then
    wait "${pids[0]}" || exit 2
    pids=("${pids[@]:1}")
  fi
done < <(entries)
for pid in "${pids[@]}"; do
  wait "$pid" || exit 2
done
if ((checked == 0)); then
  echo "check-layers: no file of series/ in $database" >&2
  exit 2
fi
if ! for ((i = 1; i <= checked; i++)); do cat "$tmp/$i/includes"; done | judge >&2; then
  exit 1
fi
echo "layers: $checked files of series/: numbers -> engine -> run, no arrow upwards, no Qt, nothing from outside series/"
