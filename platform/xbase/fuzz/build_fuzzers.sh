#!/bin/sh
# Builds the table engine's libFuzzer programs with clang into
# BUILD_DIR/xbase-fuzz when a source or header is newer than they are:
# fuzz_table (damaged .DBF/.SMT files), fuzz_expr (expressions), fuzz_nsx
# (.NSX index pages) and make_seeds (fuzz_table's seed tables). The
# engine's sources compile once, with the fuzzer's instrumentation, and
# every program links them; the smoke runs that start side by side take
# turns here, so the second finds the programs built.
# Usage: build_fuzzers.sh BUILD_DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
src="$here/.."
mkdir -p "$1"
out="$(cd "$1" && pwd)/xbase-fuzz"
mkdir -p "$out"
programs="fuzz_table fuzz_expr fuzz_nsx make_seeds"
sources=$(ls "$src"/*.cpp)
# Line tables are all a finding's report needs (file and line of each frame).
flags="-std=c++20 -gline-tables-only -O1 -I$src -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined"
exec 9>"$out/build.lock"
flock 9
stale=0
for p in $programs; do
  if [ ! -x "$out/$p" ] || [ -n "$(find $sources "$here/$p.cpp" "$src"/*.h "$here"/*.h "$here/fuzz_build.sh" \
       "$here/build_fuzzers.sh" -newer "$out/$p" 2>/dev/null)" ]; then
    stale=1
  fi
done
[ $stale = 1 ] || exit 0
# shellcheck disable=SC2086 # the sources are a list
sh "$here/fuzz_build.sh" "$out/objects" "$flags" $sources $(for p in $programs; do echo "$here/$p.cpp"; done)
engine=$(for s in $sources; do echo "$out/objects/$(basename "$s" .cpp).o"; done)
for p in $programs; do
  # make_seeds has a main of its own: the fuzzer's runtime stays out.
  link="-fsanitize=fuzzer,address,undefined"
  [ "$p" != make_seeds ] || link="-fsanitize=fuzzer-no-link,address,undefined"
  # shellcheck disable=SC2086 # the objects are a list
  ${FUZZ_CXX:-clang++} -gline-tables-only $link "$out/objects/$p.o" $engine -lcrypto -o "$out/$p.new"
  mv "$out/$p.new" "$out/$p"
done
