#!/usr/bin/env bash
# Renders the main dialog, the easy timing generator and the About box to PNG
# files in build/screenshots/ (or the folder given as $1), without a display:
# each dialog's client area, each window with a caption bar (*-window.png), the
# main dialog's context menu (menu.png), the main dialog on its Timing tab
# (timing.png), the CSI-2 Link panel as loaded (link.png), on one lane
# (link-over.png) and with a receiver that refuses 4 lanes (link-receiver.png),
# and the Standard Timing dialog on VIC 16 (standard.png) and on
# a row the device cannot make (standard-greyed.png). Extra environment is passed
# through; look at least at these three:
#   scripts/render-dialogs.sh
#   QT_SCALE_FACTOR=2 scripts/render-dialogs.sh build/screenshots-2x
#   QT_ENABLE_HIGHDPI_SCALING=0 QT_FONT_DPI=144 scripts/render-dialogs.sh build/screenshots-large-font
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/screenshots}"
bash scripts/build.sh build >/dev/null
QT_QPA_PLATFORM=offscreen build/tests/render/render_dialogs "$out" "${2:-res/QIVGenerator.qiv}"
ls "$out"/*.png
