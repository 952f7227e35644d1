#!/bin/sh
# Builds the libFuzzer target of the table engine with clang into the build
# tree (build_fuzzers.sh) and runs it. Usage: run_fuzz.sh BUILD_DIR SECONDS
# (CTest runs it for a few seconds; a longer run: run_fuzz.sh build 3600).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$1"
out="$(cd "$1" && pwd)/xbase-fuzz"
secs="${2:-5}"
sh "$here/build_fuzzers.sh" "$1"
mkdir -p "$out/work" "$out/corpus" "$out/findings"
"$out/make_seeds" "$out/work" "$out/corpus"
cd "$out/findings"
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
exec "$out/fuzz_table" -max_total_time="$secs" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$out/corpus"
