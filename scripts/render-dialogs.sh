#!/usr/bin/env bash
# Renders the main dialog, the easy timing generator and the About box to PNG
# files in build/screenshots/ (or the folder given as $1), without a display.
# Extra environment such as QT_SCALE_FACTOR=2 is passed through.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/screenshots}"
bash scripts/build.sh build >/dev/null
QT_QPA_PLATFORM=offscreen build/tests/render/render_dialogs "$out" "${2:-res/QIVGenerator.qiv}"
ls "$out"/*.png
