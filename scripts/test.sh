#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds Orvane and runs every test:
#  1. the whole suite (CTest: unit, dialog, command-line, install and
#     end-to-end tests, the locale variants);
#  2. the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer;
#  3. a bounded fuzzing run of the settings-file parser.
# Any failure stops the run with a non-zero status.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build
ctest --test-dir build --output-on-failure --timeout 600
bash scripts/test-sanitized.sh
bash scripts/fuzz.sh "${ORVANE_FUZZ_SECONDS:-60}"
echo "stages: 3 passed, 0 failed"
