#!/bin/sh
# Builds the libFuzzer target of RcptAuth's answer reading with clang into
# the build tree and runs it. Usage: run_fuzz.sh BUILD_DIR SECONDS
set -eu
here=$(cd "$(dirname "$0")" && pwd)
src="$here/.."
top="$src/.."
mkdir -p "$1"
out="$(cd "$1" && pwd)/rcptauth-fuzz"
secs="${2:-5}"
mkdir -p "$out/corpus" "$out/findings"
sources="$src/AuthCodec.cpp $src/AuthEngine.cpp $src/AuthExchange.cpp $src/AuthLog.cpp $src/AuthSettings.cpp $src/AuthSocket.cpp $src/Cipher.cpp $top/platform/cp949/cp949.cpp"
# Line tables are all a finding's report needs (file and line of each frame).
flags="-std=c++20 -gline-tables-only -O1 -I$src -I$top -I$top/platform/cp949 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined"
if [ ! -x "$out/fuzz_answer" ] || [ -n "$(find $sources "$here/fuzz_answer.cpp" "$src"/*.h "$here/run_fuzz.sh" \
     "$top/platform/xbase/fuzz/fuzz_build.sh" -newer "$out/fuzz_answer" 2>/dev/null)" ]; then
  # shellcheck disable=SC2086 # the sources are a list
  sh "$top/platform/xbase/fuzz/fuzz_build.sh" "$out/objects" "$flags" "$here/fuzz_answer.cpp" $sources
  ${FUZZ_CXX:-clang++} -gline-tables-only -fsanitize=fuzzer,address,undefined "$out/objects"/*.o -lcrypto -o "$out/fuzz_answer.new"
  mv "$out/fuzz_answer.new" "$out/fuzz_answer"
fi
# Seeds: a plain approval answer and an open answer with their lengths.
printf '\0020190%0190d' 0 > "$out/corpus/approval"
printf '\0010100%0100d' 0 > "$out/corpus/open"
cd "$out/findings"
exec "$out/fuzz_answer" -max_total_time="$secs" -max_len=512 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$out/corpus"
