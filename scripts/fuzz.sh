#!/usr/bin/env bash
# Fuzzes the settings-file parser with libFuzzer for a bounded time.
#
#   scripts/fuzz.sh [seconds]      (default 60)
#
# Builds fuzz_settings with clang (ASan + UBSan) in build-fuzz/ and runs it
# from a copy of fuzz/corpus, so the repository is not changed; new inputs
# and any crashing input land in build-fuzz/fuzz-run/. Exits non-zero when
# the fuzzer finds a crash, a sanitizer report or a broken round trip.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
dir=build-fuzz
jobs=2

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DORVANE_BUILD_FUZZ=ON -DORVANE_WERROR=ON \
  -DORVANE_BUILD_TESTS=OFF -DORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" --target fuzz_settings --parallel "$jobs"

run="$dir/fuzz-run"
rm -rf "$run"
mkdir -p "$run/corpus" "$run/artifacts"
cp fuzz/corpus/* "$run/corpus/"

export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
status=0
"$dir/fuzz/fuzz_settings" "$run/corpus" \
  -max_total_time="$seconds" -dict=fuzz/settings.dict -max_len=4096 -timeout=10 \
  -print_final_stats=1 -artifact_prefix="$run/artifacts/" >"$run/fuzz.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  cat "$run/fuzz.log" >&2
  echo "fuzz: fuzz_settings failed (status $status); inputs in $run/artifacts/:" >&2
  ls -l "$run/artifacts/" >&2
  exit 1
fi
grep -E '^(Done|stat::)' "$run/fuzz.log" || true
echo "fuzz: no findings in ${seconds} s"
