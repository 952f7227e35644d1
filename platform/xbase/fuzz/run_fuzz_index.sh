#!/bin/sh
# Builds the libFuzzer targets of the expression parser and of .NSX index
# pages with clang into the build tree (build_fuzzers.sh) and runs each for
# SECONDS.
# Usage: run_fuzz_index.sh BUILD_DIR SECONDS
# (CTest runs a few seconds; a longer run: run_fuzz_index.sh build 1800).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$1"
out="$(cd "$1" && pwd)/xbase-fuzz-index"
secs="${2:-5}"
mkdir -p "$out/corpus-expr" "$out/corpus-nsx" "$out/findings"
sh "$here/build_fuzzers.sh" "$1"
programs="$(cd "$1" && pwd)/xbase-fuzz"
# Seeds: the filter and key expressions the screens use.
n=0
for e in 'DQH01+DQH08+DQH02' 'DQDK3 = " "' '( DQDK3 = " " ) .and. ( DQH08 < "00:00" )' \
         '"abc" $ KVM65' 'substr(DQH01,1,7) = "2024.03"' 'DQH01 >= "2024.03.01" .and. DQH01 <= "2024.03.31"' \
         '( SYNC12 = "Y" ) .and. !Deleted()' 'iif(DQH10 > 1, str(DQH10,5), space(5))' 'UPPER(TRIM(DQH02))+DTOS(DQH01)' \
         "('a' + '\"' + \"b\") \$ KVM65 .or. val(DQH02) = 3"; do
  n=$((n + 1))
  printf '\001%s' "$e" > "$out/corpus-expr/seed-$n-key"
  printf '\000%s' "$e" > "$out/corpus-expr/seed-$n-query"
done
cd "$out/findings"
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
"$programs/fuzz_expr" -max_total_time="$secs" -max_len=512 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$out/corpus-expr"
NSX_SEED_DIR="$out/corpus-nsx" "$programs/fuzz_nsx" -max_total_time="$secs" -max_len=65536 -timeout=20 \
  -rss_limit_mb=2048 -print_final_stats=1 "$out/corpus-nsx"
