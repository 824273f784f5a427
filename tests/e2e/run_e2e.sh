#!/usr/bin/env bash
# End-to-end rows for orvane: the real binary on a private X server, driven
# with xdotool as an operator at the keyboard and a launcher that starts it on
# a file and reads the exit status. Every row checks the exit status and the
# files on disk.
#
#   run_e2e.sh <orvane> [<orvane-cli> [<e2e_colours>]]
#
# E2E_ONLY=<regex> runs only the rows whose names match.
#
# Each row runs in its own subshell, in its own folder, on a fresh copy of the
# fixture below. Every wait is bounded; a row that fails says what it did and
# what it found, and the program it started is killed.
set -u -o pipefail
umask 022

if [ $# -lt 1 ] || [ ! -x "$1" ]; then
  echo "usage: $0 <orvane> [<orvane-cli> [<e2e_colours>]]" >&2
  exit 2
fi
ORVANE=$(realpath "$1")
CLI=""
if [ -n "${2:-}" ] && [ -x "$2" ]; then CLI=$(realpath "$2"); fi
COLOURS="" # counts the pixels of given colours in a window
if [ -n "${3:-}" ] && [ -x "$3" ]; then COLOURS=$(realpath "$3"); fi

WAIT=${E2E_WAIT:-20} # seconds that any single wait may take

WORK=$(mktemp -d "${TMPDIR:-/tmp}/orvane-e2e.XXXXXX")
chmod 755 "$WORK" # rows that run the program as another user read below it
XVFB_PID=""

cleanup() {
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# --- the X server -----------------------------------------------------------

# One server for all rows; it picks a free display number itself and writes it
# to descriptor 3 once it accepts connections.
start_xserver() {
  local numberFile="$WORK/display" deadline=$((SECONDS + WAIT))
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$numberFile" >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  until grep -q '^[0-9]' "$numberFile" 2>/dev/null; do
    if ! kill -0 "$XVFB_PID" 2>/dev/null || [ $SECONDS -ge $deadline ]; then
      echo "Xvfb did not start:"
      cat "$WORK/xvfb.log"
      exit 1
    fi
    sleep 0.05
  done
  DISPLAY=":$(head -n 1 "$numberFile")"
  export DISPLAY
  mkdir -m 700 "$WORK/runtime"
}

# --- the fixture ------------------------------------------------------------

# 1920 x 1080 (YUV 4:2:2, so 960 clocks a line) at 30 fps on a 74.25 MHz
# pixel clock: FrameWidth = HSIP + HSPP, FrameHeight = VSSP + VSPP.
FIXTURE="$WORK/fixture.qiv"
cat >"$FIXTURE" <<'EOF'
; Orvane settings
[File]
Format = 1

[ActiveVideo]
Width = 960
Height = 1080

[Timing]
VSSP = 45
VSPP = 2474955
HSSP = 1000
HSPP = 960
HSIP = 1240
HSPR = 1080
DESP = 1000
DEPP = 960
DEIP = 1240
DEPR = 1080
FrameWidth = 2200
FrameHeight = 2475000
PclkMHz = 74.25

[MIPI]
PixelFormat = 0
BusBits = 16
WordBits = 32
DataRateMbps = 800
LaneIndex = 3
ContinuousClock = 1
ExtSyncMode = 0
ByteSwap = 0

[Window]
TabIndex = 0
EOF

# --- a user whom permission bits stop ---------------------------------------

# CI runs as root, whom a read-only file does not stop. There the rows about
# permissions run the program as nobody; otherwise as the current user.
OPERATOR=""
if [ "$(id -u)" -ne 0 ]; then
  OPERATOR=self
elif command -v setpriv >/dev/null && id -u nobody >/dev/null 2>&1; then
  NOBODY_UID=$(id -u nobody)
  NOBODY_GID=$(id -g nobody)
  if setpriv --reuid="$NOBODY_UID" --regid="$NOBODY_GID" --clear-groups test -x "$ORVANE"; then
    OPERATOR=nobody
  fi
fi

# --- helpers for one row (they run inside the row's subshell) ---------------

# The page's tab stops in tab order. On start the focus is on Apply, the
# dialog's first tab stop; RESTORE SET and SAVE SET follow, then the page.
PAGE_TAB_ORDER=(1062 1063 1064 1203 1204 1205 1206 1207 1208 1209 1210 1211 1212
                1057 1058 1179 1054 1178 1080 1053 1072 1409 1128 1129 1130 1131 1410)
IDC_VSSP=1203
IDC_HSPP=1206
IDC_EASY_TIMING_GENERATOR=1072
IDC_STANDARD_TIMING=1409
IDC_LANE_COUNT=1178

# The CSI-2 Link panel's load bar: bluish green for ok, vermillion for over.
LOAD_OK_COLOUR=009e73
LOAD_OVER_COLOUR=d55e00

APP_BIN="" # the executable a row starts; the built one unless the row copies it
APP_CMD=() # what runs it: env, or setpriv for another user
APP_PID=""
APP_STATUS=""

fail() {
  echo "    $*"
  exit 1
}

skip() {
  echo "    skipped: $*"
  exit 77
}

# Whether the program is still running (a finished child stays a zombie until
# it is waited for).
running() {
  [ -n "$APP_PID" ] || return 1
  local state
  state=$(sed 's/^.*) //; s/ .*//' "/proc/$APP_PID/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

start_app() { # start_app <working folder> [arguments...]
  local cwd=$1
  shift
  (cd "$cwd" && exec "${APP_CMD[@]}" "$APP_BIN" "$@") >>"$CASE_LOG" 2>&1 &
  APP_PID=$!
  echo "    started: ${APP_BIN##*/} $* (in $cwd)" >>"$CASE_TRACE"
}

wait_exit() { # wait_exit <what should have ended it>
  local deadline=$((SECONDS + WAIT))
  while running; do
    [ $SECONDS -lt $deadline ] || fail "orvane still running ${WAIT}s after $1"
    sleep 0.05
  done
  wait "$APP_PID"
  APP_STATUS=$?
  APP_PID=""
  echo "    ended with status $APP_STATUS after $1" >>"$CASE_TRACE"
}

stop_app() {
  running || return 0
  kill -TERM "$APP_PID" 2>/dev/null
  sleep 0.3
  running && kill -KILL "$APP_PID" 2>/dev/null
  wait "$APP_PID" 2>/dev/null
  APP_PID=""
}

visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null; }

# await_window <variable> <title regex>: waits for a visible window with that
# title (other than any ids given after the title) and stores its id.
await_window() {
  local _var=$1 _title=$2 _deadline=$((SECONDS + WAIT)) _w _ignore
  shift 2
  while :; do
    for _w in $(visible "$_title"); do
      for _ignore in "$@"; do [ "$_w" = "$_ignore" ] && continue 2; done
      printf -v "$_var" '%s' "$_w"
      echo "    window '$_title' is $_w" >>"$CASE_TRACE"
      sleep 0.3 # let the toolkit finish showing it before keys arrive
      return 0
    done
    running || { wait_exit "waiting for '$_title'"; fail "orvane ended with status $APP_STATUS instead of showing '$_title'"; }
    [ $SECONDS -lt $_deadline ] || fail "no window '$_title' within ${WAIT}s"
    sleep 0.05
  done
}

# gone <id> <title regex> [seconds]: whether the window is no longer visible.
gone() {
  local deadline=$((SECONDS + ${3:-$WAIT}))
  while visible "$2" | grep -qx "$1"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
  return 0
}

await_gone() { gone "$1" "$2" || fail "window '$2' still open after ${WAIT}s"; }

focus() {
  timeout "$WAIT" xdotool windowfocus --sync "$1" >/dev/null 2>&1 || fail "could not focus window $1"
}

keys() {
  echo "    keys: $*" >>"$CASE_TRACE"
  xdotool key --delay 40 "$@"
}

typ() {
  echo "    types: $1" >>"$CASE_TRACE"
  xdotool type --delay 25 "$1"
}

# In the focused main window: types 90 into VSSP and presses Return, which
# applies; the program must end with status 0 and <file> hold the new VSSP and
# the frame height that follows it.
enter_vssp_edit() { # <file>
  tab_to $IDC_VSSP
  keys ctrl+a
  typ 90
  keys Return
  wait_exit "Return in VSSP"
  expect_status 0
  expect_values "$1" VSSP=90 FrameHeight=2475045
}

# From the focus at start-up to the page control with this id.
tab_to() {
  local i
  for i in "${!PAGE_TAB_ORDER[@]}"; do
    if [ "${PAGE_TAB_ORDER[$i]}" = "$1" ]; then
      # shellcheck disable=SC2046
      keys $(printf 'Tab %.0s' $(seq 1 $((i + 3))))
      return 0
    fi
  done
  fail "control $1 is not in the page's tab order"
}

# Types a path into a file dialog's name box and accepts it. The name box's
# completer may be showing a list, which takes a Return for itself; a further
# Return is sent only while the file dialog is still open. Titles match as
# prefixes: the toolkit may add the application's name to a dialog's title.
# On a loaded machine a keystroke of the typed path is now and then lost (the
# dialog then shows a folder or a wrong name and stays open), so the path is
# typed afresh once before the row fails; the row's own checks then show
# whether the right file was used.
file_dialog_enter() { # <title> <path>
  local title=$1 path=$2 dlg _ attempt
  await_window dlg "^$title"
  for attempt in 1 2; do
    focus "$dlg"
    keys ctrl+a
    typ "$path"
    sleep 0.3
    for _ in 1 2 3; do
      keys Return
      gone "$dlg" "^$title" 2 && return 0
      focus "$dlg"
    done
    echo "    the dialog is still open after attempt $attempt" >>"$CASE_TRACE"
  done
  fail "the '$title' dialog did not take $path"
}

await_file() {
  local deadline=$((SECONDS + WAIT))
  until [ -f "$1" ]; do
    [ $SECONDS -lt $deadline ] || fail "$1 was not written within ${WAIT}s"
    sleep 0.05
  done
}

expect_status() {
  [ "$APP_STATUS" = "$1" ] || fail "exit status $APP_STATUS, expected $1"
}

expect_same() { # expect_same <file> [<original>]: byte for byte
  local original=${2:-$FIXTURE}
  [ -f "$1" ] || fail "$1 is missing"
  cmp -s "$original" "$1" || {
    diff -u "$original" "$1" | sed 's/^/      /'
    fail "$1 changed"
  }
}

expect_only() { # expect_only <folder> <names...>: nothing else in the folder
  local expected actual
  expected=$(printf '%s\n' "${@:2}" | sort)
  actual=$(find "$1" -mindepth 1 -maxdepth 1 -printf '%f\n' | sort)
  [ "$expected" = "$actual" ] || fail "$1 holds [${actual//$'\n'/ }], expected [${expected//$'\n'/ }]"
}

# The "key = value" lines of a settings file, sorted.
values_of() {
  awk '/^[[:space:]]*([;#[]|$)/ { next }
       { i = index($0, "="); k = substr($0, 1, i - 1); v = substr($0, i + 1)
         gsub(/^[ \t]+|[ \t\r]+$/, "", k); gsub(/^[ \t]+|[ \t\r]+$/, "", v)
         print k " = " v }' "$1" | sort
}

value_of() { values_of "$1" | awk -v key="$2" '$1 == key { print $3 }'; }

# expect_values <file> [KEY=VALUE...]: the file holds the fixture's values
# with exactly these changed.
expect_values() {
  local file=$1 expected actual
  shift
  [ -f "$file" ] || fail "$file was not written"
  expected=$(values_of "$FIXTURE" | awk -v changes="$*" '
    BEGIN { n = split(changes, c, " ")
            for (i = 1; i <= n; i++) { j = index(c[i], "="); want[substr(c[i], 1, j - 1)] = substr(c[i], j + 1) } }
    $1 in want { print $1 " = " want[$1]; delete want[$1]; next }
    { print }
    END { for (k in want) print "(no key " k " in the fixture)" }' | sort)
  actual=$(values_of "$file")
  [ "$expected" = "$actual" ] || {
    diff -u <(echo "$expected") <(echo "$actual") | sed 's/^/      /'
    fail "$file does not hold the expected values (- expected, + found)"
  }
}

# Runs the program as a user whom permission bits stop, or skips the row.
# The row's folder then belongs to that user.
use_operator() {
  case $OPERATOR in
  self) ;;
  nobody)
    local aux="$WORK/$CASE_NAME.home"
    mkdir -p "$aux/runtime"
    chmod 700 "$aux/runtime"
    chown -R "$NOBODY_UID:$NOBODY_GID" "$aux" "$CASE_DIR"
    APP_CMD=(setpriv --reuid="$NOBODY_UID" --regid="$NOBODY_GID" --clear-groups
             env HOME="$aux" XDG_RUNTIME_DIR="$aux/runtime")
    ;;
  *) skip "no user whom permission bits stop (root without setpriv or nobody)" ;;
  esac
}

# The edit most rows make: 5000 in HSPP, which makes the frame width
# HSIP + HSPP = 1240 + 5000 = 6240.
HSPP_EDIT=(HSPP=5000 FrameWidth=6240)

# type_hspp_edit <window>: focuses the dialog and types 5000 into HSPP, from
# the focus at start-up.
type_hspp_edit() {
  focus "$1"
  tab_to $IDC_HSPP
  keys ctrl+a
  typ 5000
}

# apply_hspp_edit <window> <file>: types 5000 into HSPP and applies with
# Alt+A: status 0, and the file holds the edit and the frame width
# recomputed from it, with nothing else changed.
apply_hspp_edit() {
  type_hspp_edit "$1"
  keys alt+a
  wait_exit "Alt+A"
  expect_status 0
  expect_values "$2" "${HSPP_EDIT[@]}"
}

# --- the rows -----------------------------------------------------------------

# An edit in HSPP, then Alt+A: status 0, the file holds the edit and the
# frame width recomputed from it, and nothing else changes.
case_apply_after_edit() {
  local main
  start_app "$CASE_DIR" "$CASE_DIR/s.qiv"
  await_window main '^Orvane$'
  apply_hspp_edit "$main" "$CASE_DIR/s.qiv"
}

# Return in a timing box applies. The file is named relative to the working
# folder, as a launcher may do.
case_enter_applies() {
  local main
  start_app "$CASE_DIR" s.qiv
  await_window main '^Orvane$'
  focus "$main"
  enter_vssp_edit "$CASE_DIR/s.qiv"
}

# Escape with an edit in a timing box: status 255, nothing written.
case_escape_discards() {
  local main
  start_app "$CASE_DIR" "$CASE_DIR/s.qiv"
  await_window main '^Orvane$'
  type_hspp_edit "$main"
  keys Escape
  wait_exit "Escape in HSPP"
  expect_status 255
  expect_same "$CASE_DIR/s.qiv"
  expect_only "$CASE_DIR" s.qiv
}

# A settings file that does not exist: a warning (the only window: the dialog
# would apply on Return), status 255, no file created.
case_missing_file() { # <absent|empty>
  local box arg=""
  rm "$CASE_DIR/s.qiv"
  [ "$1" = absent ] && arg="$CASE_DIR/absent.qiv"
  start_app "$CASE_DIR" "$arg"
  await_window box '^Orvane$'
  focus "$box"
  keys Return
  wait_exit "Return on the warning"
  expect_status 255
  expect_only "$CASE_DIR"
}

# No argument: the settings file is QIVGenerator.qiv beside the executable,
# never one in the working folder. <beside>: whether there is one.
case_default_file() {
  local beside=$1 w
  mkdir "$CASE_DIR/bin" "$CASE_DIR/cwd"
  cp "$ORVANE" "$CASE_DIR/bin/orvane"
  APP_BIN="$CASE_DIR/bin/orvane"
  mv "$CASE_DIR/s.qiv" "$CASE_DIR/cwd/QIVGenerator.qiv"
  [ "$beside" = yes ] && cp "$FIXTURE" "$CASE_DIR/bin/QIVGenerator.qiv"
  start_app "$CASE_DIR/cwd"
  await_window w '^Orvane$'
  focus "$w"
  if [ "$beside" = yes ]; then
    enter_vssp_edit "$CASE_DIR/bin/QIVGenerator.qiv"
  else
    keys Return
    wait_exit "Return on the warning"
    expect_status 255
    expect_only "$CASE_DIR/bin" orvane
  fi
  expect_same "$CASE_DIR/cwd/QIVGenerator.qiv"
}

# A file that exists but does not load: a warning first, then the dialog;
# Escape leaves the file as it was. <kind>: garbage, newer, unreadable.
case_unloadable() {
  local box main file="$CASE_DIR/s.qiv" original="$WORK/$CASE_NAME.original"
  case $1 in
  garbage) { head -n 12 "$FIXTURE"; echo garbage; tail -n +13 "$FIXTURE"; } >"$original" ;;
  newer) sed 's/^Format = 1$/Format = 2/' "$FIXTURE" >"$original" ;;
  unreadable) cp "$FIXTURE" "$original" ;;
  esac
  cp "$original" "$file"
  if [ "$1" = unreadable ]; then
    use_operator
    chmod 000 "$file"
  else
    cmp -s "$FIXTURE" "$file" && fail "the fixture was not spoilt"
  fi
  start_app "$CASE_DIR" "$file"
  await_window box '^Orvane$'
  focus "$box"
  keys Return
  await_gone "$box" '^Orvane$'
  await_window main '^Orvane$'
  focus "$main"
  keys Escape
  wait_exit "Escape in the dialog"
  expect_status 255
  chmod 644 "$file"
  expect_same "$file" "$original"
  expect_only "$CASE_DIR" s.qiv
}

# The generator from the keyboard: Tab along the page to the button, Space,
# 1280 x 720 with the rest as it comes (30 fps and a V-blank of 45 from the
# page), Return, then Alt+A. The X server has no window manager to hand the
# keyboard back to the main dialog when the generator closes: the dialog must
# take it back itself. <then>: focus (the row focuses the dialog first, as a
# window manager would) or keys (the generator button's Space again, Escape,
# then Alt+A, all without help).
case_generator() {
  local then=$1 main gen file="$CASE_DIR/s.qiv"
  start_app "$CASE_DIR" "$file"
  await_window main '^Orvane$'
  focus "$main"
  tab_to $IDC_EASY_TIMING_GENERATOR
  keys space
  await_window gen '^MIPI Easy Timing Generator'
  focus "$gen"
  keys ctrl+a
  typ 1280
  keys Tab ctrl+a
  typ 720
  keys Return
  await_gone "$gen" '^MIPI Easy Timing Generator'
  if [ "$then" = focus ]; then
    focus "$main"
  else
    # The focus is back on the generator button: Space opens it again.
    sleep 0.3
    keys space
    await_window gen '^MIPI Easy Timing Generator'
    keys Escape
    await_gone "$gen" '^MIPI Easy Timing Generator'
    sleep 0.3
  fi
  keys alt+a
  wait_exit "Alt+A"
  expect_status 0
  [ -f "$file" ] || fail "$file is missing"

  # What holds whatever the synthesis gives: YUV takes half the width in
  # clocks, the frame sums, the 148.5 MHz clock, the V-blank kept.
  local key want
  for want in DEPP=640 DEPR=720 Width=640 Height=720 PclkMHz=148.5 VSSP=45 PixelFormat=0; do
    key=${want%%=*}
    [ "$(value_of "$file" "$key")" = "${want#*=}" ] || fail "$key = $(value_of "$file" "$key"), expected ${want#*=}"
  done
  [ $(($(value_of "$file" VSSP) + $(value_of "$file" VSPP))) = "$(value_of "$file" FrameHeight)" ] ||
    fail "VSSP + VSPP != FrameHeight: $(values_of "$file" | tr '\n' ' ')"
  [ $(($(value_of "$file" HSIP) + $(value_of "$file" HSPP))) = "$(value_of "$file" FrameWidth)" ] ||
    fail "HSIP + HSPP != FrameWidth: $(values_of "$file" | tr '\n' ' ')"

  # The exact values, from the command-line tool's synthesis.
  if [ -n "$CLI" ]; then
    local synth
    synth=$("$CLI" synth --width 1280 --height 720 --fps 30 --vblank 45) || fail "orvane-cli synth failed"
    # shellcheck disable=SC2046
    expect_values "$file" $(echo "$synth" | sed -n 's/^ *\([A-Za-z]*\) *= *\([-0-9]*\) *$/\1=\2/p') \
      Width=640 Height=720 PclkMHz=148.5
  else
    echo "    note: no orvane-cli; only the sums and the fixed values were checked" >>"$CASE_TRACE"
  fi
}

# SAVE SET and RESTORE SET through the real file dialogs: save an edit, make
# another (saved too, to prove it reached the form), restore the first file,
# Alt+A: the start-up file holds the restored values.
case_save_restore() {
  local main file="$CASE_DIR/s.qiv"
  start_app "$CASE_DIR" "$file"
  await_window main '^Orvane$'
  focus "$main"
  tab_to $IDC_HSPP
  keys ctrl+a
  typ 1111
  keys alt+s
  file_dialog_enter "Save Setting Set" "$CASE_DIR/saved"
  await_file "$CASE_DIR/saved.qiv"
  expect_values "$CASE_DIR/saved.qiv" HSPP=1111 FrameWidth=2351
  expect_same "$file"

  # The dialog took the keyboard back when the file dialog closed (no window
  # manager does it here), with the focus on HSPP again.
  sleep 0.3
  keys ctrl+a
  typ 2222
  keys alt+s
  file_dialog_enter "Save Setting Set" "$CASE_DIR/between"
  await_file "$CASE_DIR/between.qiv"
  expect_values "$CASE_DIR/between.qiv" HSPP=2222 FrameWidth=3462

  sleep 0.3
  keys alt+r
  file_dialog_enter "Restore Setting Set" "$CASE_DIR/saved.qiv"
  sleep 0.3
  keys alt+a
  wait_exit "Alt+A"
  expect_status 0
  expect_values "$file" HSPP=1111 FrameWidth=2351
  expect_values "$CASE_DIR/saved.qiv" HSPP=1111 FrameWidth=2351
}

# Apply when the save fails: the error box over the dialog, which stays open.
# <how>: folder (the file's folder is replaced by a plain file while the dialog
# is open, which stops root too) or read-only (a read-only file in a writable
# folder, for a user whom permission bits stop). <then>: cancel (Escape: 255,
# the file as it was) or retry (put the folder back, Alt+A: 0, saved).
case_save_fails() {
  local how=$1 then=$2 main box folder="$CASE_DIR/set"
  mkdir "$folder"
  mv "$CASE_DIR/s.qiv" "$folder/s.qiv"
  if [ "$how" = read-only ]; then
    use_operator
    chmod 444 "$folder/s.qiv"
  fi
  start_app "$CASE_DIR" "$folder/s.qiv"
  await_window main '^Orvane$'
  if [ "$how" = folder ]; then
    mv "$folder" "$CASE_DIR/away"
    echo "not a folder" >"$folder"
  fi
  type_hspp_edit "$main"
  keys alt+a
  await_window box '^Orvane$' "$main"
  running || fail "orvane ended on the failed save"
  focus "$box"
  keys Return
  await_gone "$box" '^Orvane$'
  sleep 0.3
  running || { wait_exit "Return on the error"; fail "the dialog closed (status $APP_STATUS) after the failed save"; }
  visible '^Orvane$' | grep -qx "$main" || fail "the dialog is no longer shown after the failed save"

  if [ "$how" = folder ]; then
    [ "$(cat "$folder")" = "not a folder" ] || fail "the file in the folder's place changed"
    rm "$folder"
    mv "$CASE_DIR/away" "$folder"
  fi
  # The dialog took the keyboard back when the error box closed.
  sleep 0.3
  if [ "$then" = cancel ]; then
    keys Escape
    wait_exit "Escape after the failed save"
    expect_status 255
    expect_same "$folder/s.qiv"
  else
    keys alt+a
    wait_exit "Alt+A with the folder back"
    expect_status 0
    expect_values "$folder/s.qiv" "${HSPP_EDIT[@]}"
  fi
  expect_only "$folder" s.qiv
}

# pixels <window> <RRGGBB>: how many pixels of that colour the window shows.
pixels() {
  local count
  count=$(XDG_RUNTIME_DIR="$WORK/runtime" "$COLOURS" "$1" "$2" | awk '{ print $2 }') || fail "could not read the colours of window $1"
  echo "    window $1 shows $count pixels of #$2" >>"$CASE_TRACE"
  echo "$count"
}

# await_bar <window> <colour that must show> <colour that must not>: the load
# bar changes colour as the panel follows the form.
await_bar() {
  local deadline=$((SECONDS + WAIT)) on off
  while :; do
    on=$(pixels "$1" "$2")
    off=$(pixels "$1" "$3")
    [ "$on" -ge 50 ] && [ "$off" -eq 0 ] && return 0
    [ $SECONDS -lt $deadline ] || fail "the load bar shows $on pixels of #$2 and $off of #$3"
    sleep 0.1
  done
}

# The link panel follows a pick: the fixture's line fits 4 lanes (green bar);
# picking 1 lane with the keyboard turns it red (over), without Apply. Alt+A
# then saves the pick, and lint finds the same verdict in the file.
case_link_verdict() {
  local main file="$CASE_DIR/s.qiv"
  [ -n "$COLOURS" ] || skip "no e2e_colours to read the screen with"
  start_app "$CASE_DIR" "$file"
  await_window main '^Orvane$'
  await_bar "$main" $LOAD_OK_COLOUR $LOAD_OVER_COLOUR
  focus "$main"
  tab_to $IDC_LANE_COUNT
  keys Up Up Up
  await_bar "$main" $LOAD_OVER_COLOUR $LOAD_OK_COLOUR
  expect_same "$file"
  keys alt+a
  wait_exit "Alt+A"
  expect_status 0
  expect_values "$file" LaneIndex=0
  if [ -n "$CLI" ]; then
    local lint status
    lint=$("$CLI" lint "$file" --json)
    status=$?
    [ $status = 1 ] || fail "orvane-cli lint exited with $status, expected 1 (an error finding)"
    echo "$lint" | grep -q '"verdict": "over"' || fail "lint does not say over: $lint"
    echo "$lint" | grep -q '"code": "link-over"' || fail "lint has no link-over finding: $lint"
  fi
}

# The Standard Timing dialog from the keyboard: the filter has the focus,
# Shift+Tab reaches the pixel format (Down: RGB888), Tab past "Show only ..."
# reaches the list, Down takes the first 1080p60 row and Return is OK. Alt+A
# writes VIC 16's timing in RGB888, which is tight on the fixture's 4 lanes at
# 800 Mbps.
case_standard_timing() {
  local main std file="$CASE_DIR/s.qiv"
  start_app "$CASE_DIR" "$file"
  await_window main '^Orvane$'
  focus "$main"
  tab_to $IDC_STANDARD_TIMING
  keys space
  await_window std '^Standard Timing'
  focus "$std"
  typ 1080p60
  keys shift+Tab Down Tab Tab Tab Down Return
  await_gone "$std" '^Standard Timing'
  focus "$main"
  keys alt+a
  wait_exit "Alt+A"
  expect_status 0
  expect_values "$file" VSSP=11000 VSPP=2464000 HSSP=44 HSIP=44 HSPP=2156 HSPR=1125 DESP=90392 DEPP=1920 \
    DEIP=280 DEPR=1080 Width=1920 Height=1080 FrameWidth=2200 FrameHeight=2475000 PclkMHz=148.5 PixelFormat=1 \
    BusBits=24 WordBits=24
  if [ -n "$CLI" ]; then
    local lint
    lint=$("$CLI" lint "$file" --json) || fail "orvane-cli lint exited with $?, expected 0 (a warning)"
    echo "$lint" | grep -q '"verdict": "tight"' || fail "lint does not say tight: $lint"
  fi
}

# The link panel's way out: on 1 lane the line is over; the first button
# after the page's other controls is "Use 1200 Mbps", Space takes it, and
# Alt+A writes that rate with the lane count left as it was.
case_way_out() {
  local main file="$CASE_DIR/s.qiv"
  sed -i 's/^LaneIndex = .*/LaneIndex = 0/' "$file"
  start_app "$CASE_DIR" "$file"
  await_window main '^Orvane$'
  focus "$main"
  # shellcheck disable=SC2046
  keys $(printf 'Tab %.0s' $(seq 1 $((${#PAGE_TAB_ORDER[@]} + 3))))
  keys space
  sleep 0.3
  keys alt+a
  wait_exit "Alt+A"
  expect_status 0
  expect_values "$file" DataRateMbps=1200 LaneIndex=0
}

# The receiver from the keyboard: Tab to the Receiver list, type the start of
# "STM32MP25 CSI", Tab to the way out it offers (Use 2 lanes), Space, Alt+A.
# The file holds 2 lanes and nothing of the receiver; Qt's settings file of
# the row's own XDG_CONFIG_HOME keeps the choice.
case_receiver_way_out() {
  local main file="$CASE_DIR/s.qiv" conf="$WORK/$CASE_NAME.config/Orvane/orvane.conf"
  start_app "$CASE_DIR" "$file"
  await_window main '^Orvane$'
  focus "$main"
  # shellcheck disable=SC2046
  keys $(printf 'Tab %.0s' $(seq 1 $((${#PAGE_TAB_ORDER[@]} + 2))))
  keys s t m
  sleep 0.3
  keys Tab space
  sleep 0.3
  keys alt+a
  wait_exit "Alt+A"
  expect_status 0
  expect_values "$file" LaneIndex=1
  if grep -qi 'receiver\|stm32' "$file"; then fail "the settings file names the receiver"; fi
  grep -qx 'receiver=stm32mp25-csi' "$conf" 2>/dev/null || fail "$conf does not keep the receiver: $(cat "$conf" 2>&1)"
}

# Starts on the fixture, types 5000 into HSPP and goes to the Timing tab with
# Ctrl+Tab.
edit_hspp_then_timing_tab() {
  local main
  start_app "$CASE_DIR" "$CASE_DIR/s.qiv"
  await_window main '^Orvane$'
  type_hspp_edit "$main"
  keys ctrl+Tab
  sleep 0.3
}

# The Timing tab from the keyboard: an edit in HSPP, Ctrl+Tab to the Timing
# tab, a key that would land in HSPP if the page were still shown, back with
# Ctrl+Shift+Tab, Alt+A: the edit is saved, the stray key is not, and the
# settings page was the tab shown last.
case_timing_tab_and_back() {
  edit_hspp_then_timing_tab
  typ 7
  keys ctrl+shift+Tab
  sleep 0.3
  keys alt+a
  wait_exit "Alt+A back on the settings page"
  expect_status 0
  expect_values "$CASE_DIR/s.qiv" "${HSPP_EDIT[@]}"
}

# Apply on the Timing tab: the edit made on the settings page is saved, with
# the Timing tab as the one to reopen.
case_apply_on_timing_tab() {
  edit_hspp_then_timing_tab
  keys alt+a
  wait_exit "Alt+A on the Timing tab"
  expect_status 0
  expect_values "$CASE_DIR/s.qiv" "${HSPP_EDIT[@]}" TabIndex=1
}

# The toolkit's own options are no options here: argument 1 is the settings
# file, whatever its name, and later arguments have no effect. <shape>:
# first (a file named -reverse, started as "orvane -reverse", beside a
# program with a default file of its own) or after ("orvane s.qiv -platform
# offscreen", which must still show its window on the display).
case_toolkit_option() {
  local shape=$1 main file
  if [ "$shape" = first ]; then
    mkdir "$CASE_DIR/bin"
    cp "$ORVANE" "$CASE_DIR/bin/orvane"
    cp "$FIXTURE" "$CASE_DIR/bin/QIVGenerator.qiv"
    APP_BIN="$CASE_DIR/bin/orvane"
    file="$CASE_DIR/-reverse"
    mv "$CASE_DIR/s.qiv" "$file"
    start_app "$CASE_DIR" -reverse
  else
    file="$CASE_DIR/s.qiv"
    start_app "$CASE_DIR" s.qiv -platform offscreen
  fi
  await_window main '^Orvane$'
  apply_hspp_edit "$main" "$file"
  [ "$shape" = first ] && expect_same "$CASE_DIR/bin/QIVGenerator.qiv"
  return 0
}

# A settings file whose line breaks an old tool turned into CRs is read in
# full (every file starts with a comment line, which must not swallow it):
# an edit and Alt+A keep every other value. <shape>: cr (every line break a
# CR) or crlf-cr (the first CRLF, the rest CR).
case_cr_line_breaks() {
  local main file="$CASE_DIR/s.qiv"
  if [ "$1" = cr ]; then
    tr '\n' '\r' <"$FIXTURE" >"$file"
  else
    { head -n 1 "$FIXTURE" | tr -d '\n'; printf '\r\n'; tail -n +2 "$FIXTURE" | tr '\n' '\r'; } >"$file"
  fi
  local lf
  lf=$(tr -cd '\n' <"$file" | wc -c)
  [ "$lf" -eq "$([ "$1" = cr ] && echo 0 || echo 1)" ] || fail "the fixture holds $lf LF line breaks"
  start_app "$CASE_DIR" "$file"
  await_window main '^Orvane$'
  apply_hspp_edit "$main" "$file"
}

# --- the table ------------------------------------------------------------------

PASSED=0
FAILED=0
SKIPPED=0

now() { echo "${EPOCHREALTIME:-$(date +%s.%N)}"; }

# The end of a row's subshell: stop the program, and tell what the row did
# when it failed.
end_row() {
  local rc=$?
  stop_app
  if { [ "$rc" -ne 0 ] && [ "$rc" -ne 77 ]; } || [ -n "${E2E_VERBOSE:-}" ]; then
    echo "    what the row did:"
    cat "$CASE_TRACE"
    echo "    files: $(find "$CASE_DIR" -mindepth 1 -printf '%M %P; ')"
    if [ -s "$CASE_LOG" ]; then
      echo "    orvane's output:"
      sed 's/^/      /' "$CASE_LOG"
    fi
  fi
  exit "$rc"
}

run_row() { # run_row <name> <function> [arguments...]
  local name=$1 start rc
  shift
  if [ -n "${E2E_ONLY:-}" ] && ! [[ $name =~ $E2E_ONLY ]]; then return 0; fi
  start=$(now)
  (
    CASE_NAME=$name
    CASE_DIR="$WORK/$name"
    CASE_LOG="$WORK/$name.log"
    CASE_TRACE="$WORK/$name.trace"
    APP_BIN=$ORVANE
    # Each row's own configuration folder: no receiver profile or choice of
    # the user running the tests reaches the program.
    APP_CMD=(env XDG_RUNTIME_DIR="$WORK/runtime" XDG_CONFIG_HOME="$WORK/$name.config")
    mkdir "$CASE_DIR"
    : >"$CASE_LOG"
    : >"$CASE_TRACE"
    cp "$FIXTURE" "$CASE_DIR/s.qiv"
    trap end_row EXIT
    "$@"
  )
  rc=$?
  local took
  took=$(awk -v a="$start" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }')
  case $rc in
  0)
    PASSED=$((PASSED + 1))
    echo "PASS  $name (${took}s)"
    ;;
  77)
    SKIPPED=$((SKIPPED + 1))
    echo "SKIP  $name"
    ;;
  *)
    FAILED=$((FAILED + 1))
    echo "FAIL  $name (${took}s)"
    ;;
  esac
}

start_xserver
echo "orvane: $ORVANE; orvane-cli: ${CLI:-none}; display $DISPLAY; permission rows run as: ${OPERATOR:-no such user, skipped}"

run_row apply-after-edit              case_apply_after_edit
run_row enter-in-timing-box           case_enter_applies
run_row escape-discards-edit          case_escape_discards
run_row missing-file                  case_missing_file absent
run_row missing-file-empty-argument   case_missing_file empty
run_row no-argument-no-default-file   case_default_file no
run_row no-argument-default-file      case_default_file yes
run_row corrupt-file                  case_unloadable garbage
run_row newer-format-file             case_unloadable newer
run_row unreadable-file               case_unloadable unreadable
run_row generator-from-keyboard       case_generator focus
run_row generator-gives-keyboard-back case_generator keys
run_row save-set-restore-set          case_save_restore
run_row save-fails-folder-cancel      case_save_fails folder cancel
run_row save-fails-folder-retry       case_save_fails folder retry
run_row save-fails-read-only-cancel   case_save_fails read-only cancel
run_row option-name-as-file           case_toolkit_option first
run_row option-after-file             case_toolkit_option after
run_row cr-line-breaks                case_cr_line_breaks cr
run_row crlf-then-cr-line-breaks      case_cr_line_breaks crlf-cr
run_row link-verdict-follows-lanes    case_link_verdict
run_row standard-timing-from-keyboard case_standard_timing
run_row link-way-out-button           case_way_out
run_row receiver-way-out              case_receiver_way_out
run_row timing-tab-and-back           case_timing_tab_and_back
run_row apply-on-timing-tab           case_apply_on_timing_tab

summary="$PASSED passed, $FAILED failed"
[ "$SKIPPED" -gt 0 ] && summary+=", $SKIPPED skipped"
echo "$summary"
[ "$FAILED" -eq 0 ] && [ "$PASSED" -gt 0 ]
