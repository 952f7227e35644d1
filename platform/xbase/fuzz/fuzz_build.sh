#!/bin/sh
# Builds one libFuzzer program (or a helper of its run) with clang: each
# source compiled on its own, as many at once as there are cores, then linked.
# Usage: fuzz_build.sh OUTPUT "COMPILE FLAGS" "LINK LIBRARIES" SOURCE...
# With ccache installed the compiles go through it, the checkout's folder
# written as "." (as in the CMake build), so a fresh clone's smoke runs take
# their objects from the cache instead of compiling the engine again.
set -eu
output=$1
flags=$2
libs=$3
shift 3
cxx=${FUZZ_CXX:-clang++}
top=$(cd "$(dirname "$0")/../../.." && pwd)
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$top"
  flags="$flags -ffile-prefix-map=$top=."
  cxx="ccache $cxx"
fi
# Every compile runs in the output's folder (ccache counts the folder in):
# the programs built there share the objects of the sources they share.
cd "$(dirname "$output")"
name=$(basename "$output")
rm -rf "$name.objects"
mkdir -p "$name.objects"
# One compile per source; the object is named after the source (the names
# of one program's sources differ).
printf '%s\n' "$@" |
  CXX="$cxx" FLAGS="$flags" OBJECTS="$name.objects" xargs -P "$(nproc)" -I{} \
    sh -c '$CXX $FLAGS -c "$1" -o "$OBJECTS/$(basename "$1" .cpp).o"' sh {}
# shellcheck disable=SC2086 # the flags and libraries are lists
${FUZZ_CXX:-clang++} $flags "$name.objects"/*.o $libs -o "$name.new"
mv "$name.new" "$name"
