#!/usr/bin/env bash
# Sets up, builds and opens Orvane on the bundled example settings file
# (build/app/QIVGenerator.qiv), or on the file given as $1. Builds only the
# program (the tests and benchmarks are left for scripts/test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --parallel "$(nproc)" --target orvane
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  echo "run: start Orvane from a desktop session, or under a virtual display:" >&2
  echo "run:   xvfb-run -a build/app/orvane ${1:-}" >&2
  exit 1
fi
status=0
build/app/orvane "$@" || status=$?
echo "orvane exited with status $status"
exit "$status"
