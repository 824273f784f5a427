#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer
# (and LeakSanitizer) in build-asan/ and runs it. Any sanitizer report fails
# the run, also one from a child process whose exit status a test ignores:
# reports go to files in build-asan/sanitizer-logs/, which must stay empty.
#
#   scripts/test-sanitized.sh [extra ctest arguments]
#
# The tests that run the program on a real display server are left out: the
# end-to-end suite and the install test (whose menu-entry launcher check opens
# the installed program under Xvfb). There the system's D-Bus library, which Qt
# loads for a real display, keeps an allocation that LeakSanitizer reports;
# every other test runs the same code on the offscreen platform.
#
# The power-cut test runs here too: strace traces the sanitized save_helper
# and orvane-cli as well as plain ones. LeakSanitizer stops a process with
# ptrace when it exits, which cannot work under strace, so the test turns the
# leak check off in the children it traces; the kill and command-line tests run
# the same programs untraced, with the leak check.
#
# Compiled with clang (CXX overrides it), unoptimised and with line tables
# only: a third of the build time of g++ -O2 -g, and reports still name file
# and line. Assertions stay on (no NDEBUG).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
dir=build-asan
jobs=2
cxx="${CXX:-clang++}"
debug_info=-g1
if "$cxx" --version 2>/dev/null | grep -qi clang; then debug_info=-gline-tables-only; fi

cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 $debug_info" \
  -DORVANE_SANITIZE=ON -DORVANE_WERROR=ON -DORVANE_BUILD_BENCH=OFF -DORVANE_BUILD_FUZZ=OFF >/dev/null
cmake --build "$dir" --parallel "$jobs"

logs="$root/$dir/sanitizer-logs"
rm -rf "$logs"
mkdir -p "$logs"
# Tests run some children as an unprivileged user; they must be able to
# write their report too.
chmod 1777 "$logs"

common="halt_on_error=1:abort_on_error=1:print_stacktrace=1:log_path=$logs/report:log_exe_name=1"
export ASAN_OPTIONS="$common:detect_leaks=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="$common"

status=0
ctest --test-dir "$dir" --output-on-failure --timeout 600 -E "^(e2e|install_and_package)$" "$@" || status=$?

shopt -s nullglob
reports=("$logs"/report*)
if [ ${#reports[@]} -gt 0 ]; then
  for report in "${reports[@]}"; do
    echo "=== sanitizer report $report" >&2
    cat "$report" >&2
  done
  echo "test-sanitized: ${#reports[@]} sanitizer report(s)" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "test-sanitized: tests failed" >&2
  exit "$status"
fi
echo "test-sanitized: all tests passed without a sanitizer report"
