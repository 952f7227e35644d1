#!/bin/sh
# Compiles the sources of libFuzzer programs with clang, each source on its
# own and as many at once as there are cores, into a fresh OBJECTS folder:
# OBJECTS/<source's name>.o (the names of the sources given differ). The
# programs built from one folder link its objects, so sources they share
# compile once.
# Usage: fuzz_build.sh OBJECTS "COMPILE FLAGS" SOURCE...
# With ccache installed the compiles go through it, the checkout's folder
# written as "." (as in the CMake build), so a fresh clone's smoke runs take
# their objects from the cache instead of compiling the engine again.
set -eu
objects=$1
flags=$2
shift 2
cxx=${FUZZ_CXX:-clang++}
top=$(cd "$(dirname "$0")/../../.." && pwd)
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$top"
  flags="$flags -ffile-prefix-map=$top=."
  cxx="ccache $cxx"
fi
rm -rf "$objects"
mkdir -p "$objects"
# Every compile runs in the objects' folder (ccache counts the folder in).
cd "$(dirname "$objects")"
name=$(basename "$objects")
printf '%s\n' "$@" |
  CXX="$cxx" FLAGS="$flags" OBJECTS="$name" xargs -P "$(nproc)" -I{} \
    sh -c '$CXX $FLAGS -c "$1" -o "$OBJECTS/$(basename "$1" .cpp).o"' sh {}
