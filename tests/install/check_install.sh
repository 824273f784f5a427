#!/usr/bin/env bash
# check_install.sh <build folder>
# Installs the build into a scratch prefix, checks every installed file, the
# desktop files, the manual pages (rendered by man) and the bash completion
# (run through bash's complete machinery), then builds the .deb and checks its
# contents and its library dependencies. Last, installs under a prefix of its own and starts
# the menu entry's launcher as a user who owns nothing of the installation,
# on a private X server, driving the dialog with xdotool.
set -uo pipefail
build="$1"
scratch=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
passed=0
failed=0
skipped=0
check() {  # check <description> <command...>
  local what="$1"; shift
  if "$@" >"$scratch/out" 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: $what"
    sed 's/^/    /' "$scratch/out"
  fi
}

# 1. cmake --install into a staging folder
DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr >"$scratch/install.log" 2>&1 \
  || { echo "FAIL: install"; cat "$scratch/install.log"; exit 1; }
root="$scratch/root/usr"
expected=(
  bin/orvane
  bin/orvane-cli
  libexec/orvane/orvane
  libexec/orvane/orvane-launcher
  libexec/orvane/QIVGenerator.qiv
  share/applications/org.orvane.Orvane.desktop
  share/metainfo/org.orvane.Orvane.metainfo.xml
  share/mime/packages/org.orvane.Orvane.xml
  share/orvane/examples/QIVGenerator.qiv
  share/icons/hicolor/scalable/apps/org.orvane.Orvane.svg
  share/man/man1/orvane.1.gz
  share/man/man1/orvane-cli.1.gz
  share/bash-completion/completions/orvane-cli
)
for size in 16 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/org.orvane.Orvane.png")
done
for f in "${expected[@]}"; do
  check "installed: $f" test -e "$root/$f"
done
check "bin/orvane links to the program" test "$(readlink -f "$root/bin/orvane")" = "$(readlink -f "$root/libexec/orvane/orvane")"
check "desktop entry validates" desktop-file-validate "$root/share/applications/org.orvane.Orvane.desktop"
check "the menu entry starts the launcher beside the program" \
  grep -qx 'Exec=/usr/libexec/orvane/orvane-launcher %f' "$root/share/applications/org.orvane.Orvane.desktop"
check "the launcher is executable" test -x "$root/libexec/orvane/orvane-launcher"
check "metainfo validates" appstreamcli validate --no-net "$root/share/metainfo/org.orvane.Orvane.metainfo.xml"
check "installed orvane-cli runs" "$root/bin/orvane-cli" check "$root/share/orvane/examples/QIVGenerator.qiv"
check "installed orvane-cli draws without a display" env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
  "$root/bin/orvane-cli" draw "$root/share/orvane/examples/QIVGenerator.qiv" -o "$scratch/timing.svg"

# The manual pages: man renders each without a warning.
render() {  # render <page> <text file>
  MANWIDTH=80 man --warnings -l "$1" >"$2" 2>"$2.warnings" || return 1
  if [ -s "$2.warnings" ]; then cat "$2.warnings"; return 1; fi
  [ -s "$2" ]
}
check "man -l renders orvane(1) without a warning" render "$root/share/man/man1/orvane.1.gz" "$scratch/orvane.txt"
check "man -l renders orvane-cli(1) without a warning" \
  render "$root/share/man/man1/orvane-cli.1.gz" "$scratch/orvane-cli.txt"
# section <heading> <text file>: the lines of a rendered page's section.
section() { awk -v heading="$1" '/^[A-Z]/ { within = ($0 == heading) } within' "$2"; }
check "orvane(1) has the synopsis" grep -qE '^ +orvane \[SETTINGS_FILE\]$' "$scratch/orvane.txt"
check "orvane(1) lists the exit statuses 0 and 255" \
  bash -c '[ "$(grep -cE "^ +(0|255) " <<<"$1")" = 2 ]' _ "$(section 'EXIT STATUS' "$scratch/orvane.txt")"
check "orvane(1) names the Standard Timing dialog and the link panel's way out" \
  bash -c 'grep -q "Standard Timing" <<<"$1" && grep -q "Use 1200 Mbps" <<<"$1"' _ "$(tr -s ' \n' '  ' <"$scratch/orvane.txt")"
check "orvane(1) breaks no line after an opening parenthesis" bash -c '! grep -qE "\((‐|-)?$" "$1"' _ "$scratch/orvane.txt"
check "orvane-cli(1): generate's paragraph on standard timings stands apart" \
  bash -c 'grep -B1 -E "^ +With --vic, --dmt" "$1" | head -1 | grep -qE "^ *$"' _ "$scratch/orvane-cli.txt"

# completion <word...>: the installed completion's replies, one per line, for
# the cursor at the end of the last word (an empty last word: after a blank),
# as bash gives them: the script sourced, the function that `complete`
# registered for orvane-cli called with COMP_WORDS and COMP_CWORD set.
completion() {
  # shellcheck disable=SC2016 # expanded by the inner shell
  bash --norc --noprofile -c '
    source "$1" || exit 1
    function=$(complete -p orvane-cli | sed -n "s/.*-F \([^ ]*\) .*/\1/p")
    [ -n "$function" ] || { echo "no completion function for orvane-cli" >&2; exit 1; }
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    "$function" orvane-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}"' _ "$root/share/bash-completion/completions/orvane-cli" "$@"
}
holds() { grep -qxF -- "$1" <<<"$2"; }  # holds <line> <lines>
check "the completion offers lint for 'orvane-cli li'" holds lint "$(completion orvane-cli li)"
check "the completion offers --json among lint's options" holds --json "$(completion orvane-cli lint settings.qiv --)"

# orvane-cli(1) shows every command the completion offers, each in a usage
# line of the synopsis, and every option the completion offers for it.
mapfile -t commands < <(completion orvane-cli '')
check "the completion offers the commands" test "${#commands[@]}" -ge 2
for command in "${commands[@]}"; do
  check "orvane-cli(1) has a usage line for $command" grep -qE "^ +orvane-cli $command( |\$)" "$scratch/orvane-cli.txt"
  for option in $(completion orvane-cli "$command" -); do
    check "orvane-cli(1) names $command's option $option" \
      grep -qE -- "(^|[^[:alnum:]-])$option([^[:alnum:]-]|\$)" "$scratch/orvane-cli.txt"
  done
done

# 2. the Debian package
(cd "$scratch" && cpack -G DEB -B "$scratch/pkg" --config "$build/CPackConfig.cmake") >"$scratch/cpack.log" 2>&1 \
  || { echo "FAIL: cpack"; cat "$scratch/cpack.log"; exit 1; }
deb=$(ls "$scratch"/pkg/*.deb 2>/dev/null | head -n 1)
check "a .deb was built" test -f "$deb"
if [ -f "$deb" ]; then
  dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||' >"$scratch/contents"
  for f in "${expected[@]}"; do
    check "package holds $f" grep -qx "usr/$f" "$scratch/contents"
  done
  check "package holds nothing but /usr" bash -c "! grep -v '^usr/' '$scratch/contents' | grep -q ."
  depends=$(dpkg-deb -f "$deb" Depends)
  check "dependencies come from dpkg-shlibdeps (Qt Widgets)" bash -c "grep -q 'libqt6widgets6' <<<'$depends'"
  check "dependencies come from dpkg-shlibdeps (Qt SVG)" bash -c "grep -q 'libqt6svg6' <<<'$depends'"
  check "dependencies include the C++ runtime" bash -c "grep -q 'libstdc++6' <<<'$depends'"
  suggests=$(dpkg-deb -f "$deb" Suggests)
  check "the package suggests bash-completion, which reads its completion file" \
    bash -c "grep -qx 'bash-completion' <<<'$suggests'"
  check "the package's menu entry starts /usr/libexec/orvane/orvane-launcher" bash -c \
    "dpkg-deb --fsys-tarfile '$deb' | tar -xO ./usr/share/applications/org.orvane.Orvane.desktop |
     grep -qx 'Exec=/usr/libexec/orvane/orvane-launcher %f'"
fi

# 3. The menu entry's launcher. Installed under a prefix of its own (so that
# the paths in the menu entry are real) and run as a user who owns nothing of
# the installation: root in CI, whom no permission stops, runs it as nobody.
# The first start copies the example to the user's settings folder and opens
# the copy, whose Apply then works; the second start opens the copy as it is;
# a file from the file manager goes straight through.
# The prefix holds a blank, as "/opt/My Tools" would: the menu entry quotes the
# launcher's path, and the launcher runs from there.
prefix="$scratch/my prefix"
cmake --install "$build" --prefix "$prefix" >"$scratch/install-prefix.log" 2>&1 \
  || { echo "FAIL: install under $prefix"; cat "$scratch/install-prefix.log"; exit 1; }
launcher="$prefix/libexec/orvane/orvane-launcher"
example="$prefix/libexec/orvane/QIVGenerator.qiv"
check "the menu entry under a prefix with a blank starts its launcher, quoted" \
  grep -qxF "Exec=\"$launcher\" %f" "$prefix/share/applications/org.orvane.Orvane.desktop"
check "that menu entry validates" desktop-file-validate "$prefix/share/applications/org.orvane.Orvane.desktop"

as_user=()
user_id=$(id -u)
if [ "$user_id" -ne 0 ]; then
  as_user=(env)
elif command -v setpriv >/dev/null && id -u nobody >/dev/null 2>&1; then
  user_id=$(id -u nobody)
  as_user=(setpriv --reuid="$user_id" --regid="$(id -g nobody)" --clear-groups env)
fi

WAIT=20
launched_pid=""

# launch [VAR=value...] -- [arguments...]: starts the launcher as the user,
# with a umask that shows in the modes of what it creates.
launch() {
  local vars=()
  while [ "$1" != -- ]; do vars+=("$1"); shift; done
  shift
  (umask 027 && cd "$home" && exec timeout $((WAIT * 2)) "${as_user[@]}" -u XDG_CONFIG_HOME HOME="$home" \
     XDG_RUNTIME_DIR="$home/runtime" DISPLAY="$DISPLAY" "${vars[@]}" "$launcher" "$@") >>"$scratch/launcher.log" 2>&1 &
  launched_pid=$!
}

# Waits for the dialog and focuses it; false when it does not come.
dialog_shown() {
  local deadline=$((SECONDS + WAIT)) w
  while [ $SECONDS -lt $deadline ]; do
    w=$(xdotool search --onlyvisible --name '^Orvane$' 2>/dev/null | head -n 1)
    if [ -n "$w" ]; then
      sleep 0.3
      timeout "$WAIT" xdotool windowfocus --sync "$w" >/dev/null 2>&1
      return 0
    fi
    sleep 0.05
  done
  return 1
}

# The launched program's exit status (124: still running after the limit).
ended() { wait "$launched_pid"; }

# Types HSPP into the dialog (the ninth tab stop) and presses Alt+A.
apply_with_hspp() {
  xdotool key --delay 40 Tab Tab Tab Tab Tab Tab Tab Tab Tab ctrl+a
  xdotool type --delay 25 "$1"
  xdotool key alt+a
}

launcher_runs() {
  local copy="$home/.config/Orvane/QIVGenerator.qiv" status
  mkdir -p "$home/runtime"
  chmod 700 "$home/runtime"
  cp "$example" "$home/mine.qiv"
  chown -R "$user_id" "$home"

  # First start: the copy, made with the user's umask, owned by the user, and
  # Apply writes it.
  launch --
  check "first start: the dialog opens" dialog_shown
  check "first start: the example is copied" cmp "$example" "$copy"
  # shellcheck disable=SC2016 # expanded by the inner shell
  check "first start: the copy belongs to the user" bash -c '[ "$(stat -c %u "$1")" = "$2" ]' _ "$copy" "$user_id"
  # shellcheck disable=SC2016
  check "first start: folders and copy follow the umask (750 750 640)" \
    bash -c 'stat -c %a "$@" && [ "$(stat -c %a "$@" | tr "\n" " ")" = "750 750 640 " ]' _ \
    "$home/.config" "$home/.config/Orvane" "$copy"
  apply_with_hspp 5000
  ended
  status=$?
  check "first start: Apply ends with status 0 (got $status)" test "$status" = 0
  check "first start: Apply wrote the copy" grep -qx 'HSPP = 5000' "$copy"

  # Second start: the copy is opened as it is (Apply without an edit keeps
  # the value of the first start).
  launch --
  check "second start: the dialog opens" dialog_shown
  xdotool key alt+a
  ended
  status=$?
  check "second start: Apply ends with status 0 (got $status)" test "$status" = 0
  check "second start: the copy was not replaced" grep -qx 'HSPP = 5000' "$copy"

  # A file opened from the file manager goes straight through; no copy is
  # made for it.
  launch XDG_CONFIG_HOME="$home/xdg" -- "$home/mine.qiv"
  check "file argument: the dialog opens" dialog_shown
  apply_with_hspp 6000
  ended
  status=$?
  check "file argument: Apply ends with status 0 (got $status)" test "$status" = 0
  check "file argument: Apply wrote that file" grep -qx 'HSPP = 6000' "$home/mine.qiv"
  check "file argument: no settings folder made" test ! -e "$home/xdg"

  # XDG_CONFIG_HOME names the settings folder.
  launch XDG_CONFIG_HOME="$home/xdg" --
  check "XDG_CONFIG_HOME: the dialog opens" dialog_shown
  xdotool key Escape
  ended
  status=$?
  check "XDG_CONFIG_HOME: Escape ends with status 255 (got $status)" test "$status" = 255
  check "XDG_CONFIG_HOME: the example is copied there" cmp "$example" "$home/xdg/Orvane/QIVGenerator.qiv"
  check "XDG_CONFIG_HOME: the copy in ~/.config is left alone" grep -qx 'HSPP = 5000' "$copy"
}

if [ ${#as_user[@]} -eq 0 ] || ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
  echo "SKIP: the launcher runs (need Xvfb, xdotool, and setpriv with a user nobody when run as root)"
  skipped=1
else
  home="$scratch/home"
  mkdir -p "$home"
  chmod 755 "$scratch"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
  xvfb_pid=$!
  deadline=$((SECONDS + WAIT))
  until grep -q '^[0-9]' "$scratch/display" 2>/dev/null || [ $SECONDS -ge $deadline ]; do sleep 0.05; done
  if grep -q '^[0-9]' "$scratch/display"; then
    DISPLAY=":$(head -n 1 "$scratch/display")"
    export DISPLAY
    launcher_runs
    if [ "$failed" -ne 0 ] && [ -s "$scratch/launcher.log" ]; then
      echo "launcher output:"
      sed 's/^/    /' "$scratch/launcher.log"
    fi
  else
    echo "FAIL: Xvfb did not start"
    cat "$scratch/xvfb.log"
    failed=$((failed + 1))
  fi
fi

summary="$passed passed, $failed failed"
[ "$skipped" -gt 0 ] && summary+=", the launcher runs skipped"
echo "$summary"
[ "$failed" -eq 0 ]
