#!/usr/bin/env bash
# Builds the benchmarks, runs them and writes bench/results.md.
#
#   bash bench/run.sh [BUILD_FOLDER] [--only NAME[,NAME...]]   (default: build)
#
# The folder must be an optimised build (Release or RelWithDebInfo, no
# sanitizers); a folder that does not exist yet is configured as
# RelWithDebInfo. The raw results of each program stay in
# BUILD_FOLDER/bench/results/.
#
# The start-up benchmarks run on each platform of ORVANE_BENCH_PLATFORMS: on
# "offscreen" (Qt draws into memory) and on "xcb", a real X server: an Xvfb
# that this script starts for the run and stops afterwards. Where valgrind is
# installed, the instructions Orvane and the same-widget baseline execute are
# also counted on each platform (one run each under callgrind), a figure the
# machine's load does not change.
#
# --only builds and runs the named benchmark programs alone (synthesis, fit,
# file, page, view, templates, startup, batch); the other figures in the
# report are those earlier runs left in the results folder, each section
# saying when it was measured.
#
# Environment:
#   ORVANE_BENCH_REPETITIONS  repetitions of each micro-benchmark (default 15)
#   ORVANE_BENCH_PROCESSES    processes per start-up program and platform (default 30)
#   ORVANE_BENCH_PLATFORMS    start-up platforms (default "offscreen xcb")
#   ORVANE_BENCH_BATCH_RUNS   processes per batch job (default 11)
#   ORVANE_BENCH_OUTPUT       the Markdown file to write (default bench/results.md)
#   ORVANE_BENCH_TMPDIR       where the settings-file benchmarks write (default: the system's)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
all="synthesis fit file page view templates startup batch"
usage="usage: bash bench/run.sh [BUILD_FOLDER] [--only NAME[,NAME...]]"
dir=""
only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --only) [ $# -ge 2 ] || { echo "run.sh: --only needs a list of names ($usage)" >&2; exit 2; }
            only="${2//,/ }"; shift 2 ;;
    --only=*) only="${1#--only=}"; only="${only//,/ }"; shift ;;
    -*) echo "run.sh: unknown option $1 ($usage)" >&2; exit 2 ;;
    *) if [ -n "$dir" ]; then echo "run.sh: one build folder only ($usage)" >&2; exit 2; fi
       dir="$1"; shift ;;
  esac
done
for name in $only; do
  case " $all " in
    *" $name "*) ;;
    *) echo "run.sh: unknown benchmark '$name' (one of: $all)" >&2; exit 2 ;;
  esac
done
selected="$(echo ${only:-$all})"
wanted() { case " $selected " in *" $1 "*) return 0 ;; *) return 1 ;; esac; }
dir="${dir:-build}"
[[ "$dir" = /* ]] || dir="$root/$dir"
repetitions="${ORVANE_BENCH_REPETITIONS:-15}"
processes="${ORVANE_BENCH_PROCESSES:-30}"
batch_repetitions="${ORVANE_BENCH_BATCH_RUNS:-11}"
platforms="${ORVANE_BENCH_PLATFORMS:-offscreen xcb}"
output="${ORVANE_BENCH_OUTPUT:-$root/bench/results.md}"
# Start-up runs on these platforms; no other benchmark uses them.
wanted startup || platforms=""

for platform in $platforms; do
  case "$platform" in
    offscreen) ;;
    xcb) if ! command -v Xvfb >/dev/null; then
           echo "run.sh: Xvfb is not installed (scripts/setup.sh installs it), or leave xcb out of ORVANE_BENCH_PLATFORMS" >&2
           exit 2
         fi ;;
    *) echo "run.sh: unknown platform '$platform' in ORVANE_BENCH_PLATFORMS (offscreen, xcb)" >&2; exit 2 ;;
  esac
done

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
# Only the results this run makes again are dropped.
for name in $selected; do
  rm -rf "$results/$name".json
  [ "$name" != startup ] || rm -rf "$results"/startup_*.json "$results"/instructions_*
done

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

run() {
  local name="$1" program="$2"
  shift 2
  echo "run.sh: $program $*"
  "$bin/$program" --benchmark_format=json "$@" >"$results/$name.json"
}

# An X server for the xcb runs: no window manager, 24-bit colour, no network;
# -noreset keeps it from starting over each time its last client (every
# benchmarked program) ends. It picks a free display number itself.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  local waited=0
  while [ ! -s "$work/display" ]; do
    if ! kill -0 "$xvfb_pid" 2>/dev/null || [ "$waited" -ge 100 ]; then
      echo "run.sh: Xvfb did not start:" >&2
      cat "$work/xvfb.log" >&2
      exit 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  export DISPLAY=":$(head -n 1 "$work/display")"
  echo "run.sh: Xvfb on $DISPLAY"
}

# Instructions of Orvane and of the same-widget baseline, counted by callgrind
# in four parts, which the programs mark themselves (bench/startup_probe.h):
# exec to main(), main() to the show, the show to the first map, the first map
# to the end (the paint). Each program's files land in a folder of its own.
count_instructions() {
  local platform="$1" size="$2"
  if ! command -v valgrind >/dev/null; then
    echo "run.sh: valgrind is not installed: no instruction counts"
    return 0
  fi
  local name args
  for name in orvane baseline_controls; do
    if [ "$name" = orvane ]; then
      args=("$bin/bench_startup_orvane" "$root/res/QIVGenerator.qiv")
    else
      args=("$bin/bench_baseline_controls" "--size=$size")
    fi
    local out="$results/instructions_${platform}_$name"
    mkdir -p "$out"
    echo "run.sh: counting the instructions of ${args[*]} ($platform)"
    valgrind --tool=callgrind --separate-threads=yes --callgrind-out-file="$out/callgrind.%p" \
      "${args[@]}" >"$out/output.txt" 2>&1 || { echo "run.sh: valgrind failed, see $out/output.txt" >&2; status=1; }
  done
}

# Qt wants a private runtime folder, as a desktop session has.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

status=0
export QT_QPA_PLATFORM=offscreen
for name in synthesis fit file page view templates; do
  wanted "$name" || continue
  run "$name" "bench_$name" --benchmark_repetitions="$repetitions" || status=1
done
if wanted batch; then
  run batch bench_batch --benchmark_repetitions="$batch_repetitions" --benchmark_enable_random_interleaving=true \
    || status=1
fi
for platform in $platforms; do
  export QT_QPA_PLATFORM="$platform"
  [ "$platform" = xcb ] && start_xvfb
  name=startup
  [ "$platform" = offscreen ] || name="startup_$platform"
  run "$name" bench_startup --benchmark_repetitions="$processes" --benchmark_enable_random_interleaving=true || status=1
  size="$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["context"].get("dialog_size",""))' \
          "$results/$name.json" 2>/dev/null || true)"
  if [ -n "$size" ]; then
    count_instructions "$platform" "$size"
  fi
done

commit="$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)"
# The report this run rewrites is no local change of the code measured.
if [ -n "$(git -C "$root" status --porcelain -- . ":(exclude)$(realpath --relative-to="$root" "$output" 2>/dev/null || echo "$output")" 2>/dev/null)" ]; then
  commit="$commit with local changes"
fi
qt="$(sed -n 's/^Qt6Core_DIR:PATH=//p' "$dir/CMakeCache.txt")"
qt_version="$(sed -n 's/.*PACKAGE_VERSION "\([0-9.]*\)".*/\1/p' "$qt/Qt6CoreConfigVersionImpl.cmake" 2>/dev/null | head -n 1)"
compiler="$("$(cache_value CMAKE_CXX_COMPILER)" --version | head -n 1)"
what="all benchmarks"
report_options=()
if [ -n "$only" ]; then
  what="$selected alone (--only)"
  report_options=(--only "${selected// /,}")
fi
python3 "$root/bench/report.py" "$results" "$output" "${report_options[@]}" \
  --note "Written by a run of $what on $(date -u '+%Y-%m-%d %H:%M UTC'), commit $commit; $type build ($compiler, Qt ${qt_version:-6})." \
  || status=1
echo "run.sh: wrote $output"
exit "$status"
