#!/usr/bin/env bash
# Builds the benchmarks, runs them all and writes bench/results.md.
#
#   bash bench/run.sh [BUILD_FOLDER] [--only NAME[,NAME...]]   (default: build)
#
# --only runs the named benchmark programs alone (synthesis, fit, file, page,
# view, templates, startup, batch) and replaces only their rows in the
# results file, keeping every other row of its earlier run.
#
# The folder must be an optimised build (Release or RelWithDebInfo, no
# sanitizers); a folder that does not exist yet is configured as
# RelWithDebInfo. The raw JSON of each program stays in
# BUILD_FOLDER/bench/results/.
#
# Environment:
#   ORVANE_BENCH_REPETITIONS  repetitions of each micro-benchmark (default 15)
#   ORVANE_BENCH_PROCESSES    processes per start-up program (default 30)
#   ORVANE_BENCH_BATCH_RUNS   processes per batch job (default 11)
#   ORVANE_BENCH_OUTPUT       the Markdown file to write (default bench/results.md)
#   ORVANE_BENCH_TMPDIR       where the settings-file benchmarks write (default: the system's)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
all="synthesis fit file page view templates startup batch"
dir=build
only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --only) [ $# -ge 2 ] || { echo "run.sh: --only needs a list of names" >&2; exit 2; }
            only="${2//,/ }"; shift 2 ;;
    --only=*) only="${1#--only=}"; only="${only//,/ }"; shift ;;
    -*) echo "run.sh: unknown option $1" >&2; exit 2 ;;
    *) dir="$1"; shift ;;
  esac
done
for name in $only; do
  case " $all " in
    *" $name "*) ;;
    *) echo "run.sh: unknown benchmark '$name' (one of: $all)" >&2; exit 2 ;;
  esac
done
selected="${only:-$all}"
wanted() { case " $selected " in *" $1 "*) return 0 ;; *) return 1 ;; esac; }
[[ "$dir" = /* ]] || dir="$root/$dir"
repetitions="${ORVANE_BENCH_REPETITIONS:-15}"
processes="${ORVANE_BENCH_PROCESSES:-30}"
batch_repetitions="${ORVANE_BENCH_BATCH_RUNS:-11}"
output="${ORVANE_BENCH_OUTPUT:-$root/bench/results.md}"

cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$dir/CMakeCache.txt"; }

if [ -f "$dir/CMakeCache.txt" ]; then
  type="$(cache_value CMAKE_BUILD_TYPE)"
  case "$type" in
    Release|RelWithDebInfo) ;;
    *) echo "run.sh: $dir is a '$type' build; benchmarks need Release or RelWithDebInfo (pass another folder)" >&2
       exit 2 ;;
  esac
  if [ "$(cache_value ORVANE_SANITIZE)" = ON ]; then
    echo "run.sh: $dir is built with sanitizers; pass another folder" >&2
    exit 2
  fi
  if [ "$(cache_value ORVANE_BUILD_BENCH)" != ON ]; then
    cmake -S "$root" -B "$dir" -DORVANE_BUILD_BENCH=ON >/dev/null
  fi
else
  type=RelWithDebInfo
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_BUILD_BENCH=ON >/dev/null
fi
echo "run.sh: building the benchmarks in $dir ($type)"
if [ -z "$only" ]; then
  cmake --build "$dir" -j2 --target bench_all
else
  targets=()
  for name in $selected; do targets+=("bench_$name"); done
  cmake --build "$dir" -j2 --target "${targets[@]}"
fi

bin="$dir/bench"
results="$bin/results"
mkdir -p "$results"
for name in $selected; do rm -f "$results/$name.json"; done

run() {
  local name="$1" program="$2"
  shift 2
  wanted "$name" || return 0
  echo "run.sh: $program $*"
  "$bin/$program" --benchmark_format=json "$@" >"$results/$name.json"
}

export QT_QPA_PLATFORM=offscreen
status=0
run synthesis bench_synthesis --benchmark_repetitions="$repetitions" || status=1
run fit bench_fit --benchmark_repetitions="$repetitions" || status=1
run file bench_file --benchmark_repetitions="$repetitions" || status=1
run page bench_page --benchmark_repetitions="$repetitions" || status=1
run view bench_view --benchmark_repetitions="$repetitions" || status=1
run templates bench_templates --benchmark_repetitions="$repetitions" || status=1
run startup bench_startup --benchmark_repetitions="$processes" --benchmark_enable_random_interleaving=true || status=1
run batch bench_batch --benchmark_repetitions="$batch_repetitions" --benchmark_enable_random_interleaving=true || status=1

commit="$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)"
if [ -n "$(git -C "$root" status --porcelain 2>/dev/null)" ]; then commit="$commit with local changes"; fi
qt="$(sed -n 's/^Qt6Core_DIR:PATH=//p' "$dir/CMakeCache.txt")"
qt_version="$(sed -n 's/.*PACKAGE_VERSION "\([0-9.]*\)".*/\1/p' "$qt/Qt6CoreConfigVersionImpl.cmake" 2>/dev/null | head -n 1)"
compiler="$("$(cache_value CMAKE_CXX_COMPILER)" --version | head -n 1)"

only_args=()
[ -z "$only" ] || only_args=(--only "${selected// /,}")
python3 "$root/bench/report.py" "$results" "$output" "${only_args[@]}" \
  --note "Run on $(date -u '+%Y-%m-%d %H:%M UTC'), commit $commit; $type build ($compiler, Qt ${qt_version:-6}); QT_QPA_PLATFORM=offscreen." \
  || status=1
echo "run.sh: wrote $output"
exit "$status"
