#!/bin/sh
# Builds the libFuzzer target of the table engine with clang into the build
# tree and runs it. Usage: run_fuzz.sh BUILD_DIR SECONDS
# (CTest runs it for a few seconds; a longer run: run_fuzz.sh build 3600).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
src="$here/.."
mkdir -p "$1"
out="$(cd "$1" && pwd)/xbase-fuzz"
secs="${2:-5}"
mkdir -p "$out/work" "$out/corpus" "$out/findings"
sources="$src/Record.cpp $src/RecordBatch.cpp $src/Table.cpp $src/TableRead.cpp $src/TableWrite.cpp $src/TableLocks.cpp $src/BatchRead.cpp $src/RedoLog.cpp $src/Nsx.cpp $src/DbfHeader.cpp $src/MemoFile.cpp $src/DbfCipher.cpp $src/Lock.cpp $src/PackGuard.cpp $src/ActionJournals.cpp"
flags="-std=c++20 -g -O1 -I$src"
if [ ! -x "$out/fuzz_table" ] || [ -n "$(find $sources "$here/fuzz_table.cpp" "$src"/*.h "$here"/*.h -newer "$out/fuzz_table" 2>/dev/null)" ]; then
  sh "$here/fuzz_build.sh" "$out/fuzz_table" "$flags -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined" \
    -lcrypto "$here/fuzz_table.cpp" $sources
  sh "$here/fuzz_build.sh" "$out/make_seeds" "$flags" -lcrypto "$here/make_seeds.cpp" $sources
fi
"$out/make_seeds" "$out/work" "$out/corpus"
cd "$out/findings"
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
exec "$out/fuzz_table" -max_total_time="$secs" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$out/corpus"
