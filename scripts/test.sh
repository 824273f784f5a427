#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds Orvane and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build
ctest --test-dir build --output-on-failure --timeout 600
