#!/usr/bin/env bash
# check_completion.sh <orvane-cli> <completion script>
# Runs the bash completion of orvane-cli as bash runs it: the script is
# sourced, the function that `complete` registered for orvane-cli is called
# with COMP_LINE, COMP_POINT, COMP_WORDS and COMP_CWORD as bash sets them, and
# COMPREPLY is read. The pixel-format names it offers are handed back to
# orvane-cli, which must take each one.
set -uo pipefail
cli=$(readlink -f "$1")
script=$(readlink -f "$2")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
passed=0
failed=0
fail() {
  failed=$((failed + 1))
  echo "FAIL: $*"
}
pass() { passed=$((passed + 1)); }

# shellcheck source=/dev/null
source "$script" || { echo "FAIL: cannot source $script"; exit 1; }
function=$(complete -p orvane-cli 2>/dev/null | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
[ -n "$function" ] || { echo "FAIL: the script registers no completion function for orvane-cli"; exit 1; }

# completes LINE: the replies for the cursor at the end of LINE, one per line
# in `replies`. The words are split as bash splits them: at blanks, with ':'
# and '=' words of their own.
completes() {
  local line=$1 word
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMP_WORDS=()
  for word in $line; do
    while [[ $word =~ ^([^:=]*)([:=])(.*)$ ]]; do
      [ -n "${BASH_REMATCH[1]}" ] && COMP_WORDS+=("${BASH_REMATCH[1]}")
      COMP_WORDS+=("${BASH_REMATCH[2]}")
      word=${BASH_REMATCH[3]}
    done
    [ -n "$word" ] && COMP_WORDS+=("$word")
  done
  [[ $line == *' ' ]] && COMP_WORDS+=('')
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  "$function" orvane-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  replies=$(printf '%s\n' "${COMPREPLY[@]}" | sort)
}

# expect LINE REPLY...: the replies are exactly these (in any order).
expect() {
  local line=$1 wanted
  shift
  completes "$line"
  wanted=$( (($#)) && printf '%s\n' "$@" | sort)
  if [ "$replies" = "$wanted" ]; then pass; else fail "'$line' offers [${replies//$'\n'/ }], expected [$*]"; fi
}

# offers LINE REPLY...: the replies hold these, maybe among others.
offers() {
  local line=$1 each
  shift
  completes "$line"
  for each; do
    if grep -qxF -- "$each" <<<"$replies"; then pass; else fail "'$line' does not offer $each: [${replies//$'\n'/ }]"; fi
  done
}

# The commands: those of the usage lines of --help.
mapfile -t commands < <("$cli" --help | sed -n 's/^\(Usage:\)\{0,1\} *orvane-cli \([a-z][a-z-]*\).*/\2/p' | sort -u)
[ "${#commands[@]}" -ge 2 ] || fail "no commands read from orvane-cli --help"
expect 'orvane-cli ' "${commands[@]}"
expect 'orvane-cli li' lint
expect 'orvane-cli -' -h --help -v --version

# Options, once the command is known; FILE before the options.
cd "$scratch" || exit 1
touch settings.qiv monitor.bin
mkdir folder
expect 'orvane-cli lint -' -h --help --json --receiver --strict
expect 'orvane-cli lint settings.qiv --s' --strict
expect 'orvane-cli lint ' folder monitor.bin settings.qiv
expect 'orvane-cli lint settings.qiv ' -h --help --json --receiver --strict
expect 'orvane-cli lint -- -' # after "--" only files, and none starts with '-'
offers 'orvane-cli generate settings.qiv --' --fit --vic --edid --max-load --any-clock
offers 'orvane-cli synth ' --width --batch
expect 'orvane-cli synth s'
expect 'orvane-cli synth --width '
expect 'orvane-cli nonsense '

# Only the options that go with those on the line, each once: the options
# of every form that takes all of them. The help is offered on an empty line.
expect 'orvane-cli generate settings.qiv --fit ' --width --height --fps --format --max-load --receiver
expect 'orvane-cli generate settings.qiv --fit --v'
expect 'orvane-cli generate settings.qiv --vblank 45 --f' --fps --format
expect 'orvane-cli generate settings.qiv --format=rgb888 --m' --modeline --max-load
expect 'orvane-cli generate settings.qiv --vic 16 --' --format --any-clock
expect 'orvane-cli fit --batch '
expect 'orvane-cli synth --width 1920 --b'
expect 'orvane-cli lint settings.qiv --json ' --receiver --strict
expect 'orvane-cli draw settings.qiv -o x.png --' --size --receiver
expect 'orvane-cli export settings.qiv --dt --' --receiver --json
expect 'orvane-cli modes --all --re' --receiver
expect 'orvane-cli modes --gtf 1280x960@75 --r' --rate --receiver
expect 'orvane-cli modes --cvt 1920x1080@60 --r' --rate --rb --receiver
expect 'orvane-cli generate settings.qiv --cvt 1920x1080@60 --' --rb --format --any-clock

# The versions of CVT's blanking after --rb.
expect 'orvane-cli modes --cvt 1920x1080@60 --rb ' 0 1 2

# File names where a file goes.
expect 'orvane-cli draw settings.qiv -o ' folder monitor.bin settings.qiv
expect 'orvane-cli draw settings.qiv --output=m' monitor.bin
expect 'orvane-cli modes --edid m' monitor.bin
expect 'orvane-cli generate s' settings.qiv

# Receiver ids where a receiver goes: those `orvane-cli receivers --ids`
# prints when completing, the user's own included, and file names. The
# completion runs the program the line names, here found on the PATH.
export XDG_CONFIG_HOME=$scratch/folder/config
mkdir -p "$XDG_CONFIG_HOME/Orvane/receivers"
printf 'id = "bench-rx"\nname = "Bench receiver"\nsource = "bench notes"\n' >"$XDG_CONFIG_HOME/Orvane/receivers/bench.toml"
PATH=$(dirname "$cli"):$PATH
mapfile -t ids < <("$cli" receivers --ids)
if [ "${#ids[@]}" -lt 2 ] || ! printf '%s\n' "${ids[@]}" | grep -qx bench-rx; then
  fail "receivers --ids prints [${ids[*]}]"
fi
expect 'orvane-cli receivers ' "${ids[@]}" folder monitor.bin settings.qiv
expect 'orvane-cli receivers be' bench-rx
expect 'orvane-cli receivers stm32' stm32mp25-csi
expect 'orvane-cli receivers -' -h --help --json --ids
expect 'orvane-cli receivers --json --' # --json and --ids do not go together
expect 'orvane-cli lint settings.qiv --receiver ' "${ids[@]}" folder monitor.bin settings.qiv
expect 'orvane-cli lint settings.qiv --receiver=be' bench-rx
expect 'orvane-cli modes --edid monitor.bin --receiver stm32' stm32mp25-csi
expect 'orvane-cli export settings.qiv --dt --receiver be' bench-rx
expect 'orvane-cli draw settings.qiv -o x.svg --receiver ' "${ids[@]}" folder monitor.bin settings.qiv
unset XDG_CONFIG_HOME

# Pixel formats after --format: every name, each taken by orvane-cli as the
# shell passes the reply on.
completes 'orvane-cli fit --format '
mapfile -t formats <<<"$replies"
if [ "${#formats[@]}" -lt 2 ]; then
  fail "--format offers [${replies//$'\n'/ }]"
fi
for reply in "${formats[@]}"; do
  eval "name=$reply"  # the shell's own reading of the reply
  # shellcheck disable=SC2154 # set by eval
  "$cli" fit --width 1920 --height 1080 --fps 30 --format "$name" >/dev/null 2>"$scratch/err"
  status=$?
  if [ "$status" -eq 0 ] || [ "$status" -eq 1 ]; then pass; else fail "--format $reply: exit status $status: $(cat "$scratch/err")"; fi
done
# A name typed in part, with bash's split at ':' and '=' (readline replaces
# only what follows the last of them), and with case ignored.
expect 'orvane-cli fit --format YUV4:2' '2:2\ 8bit'
expect 'orvane-cli fit --format=raw8' 'Raw8\(16bpp\)'
expect 'orvane-cli modes --format rgb' RGB888

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
