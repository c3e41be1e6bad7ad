#!/usr/bin/env bash
# tarselctl's bash completion, sourced as bash-completion would, completing the words of a table
# of command lines:  bash_completion_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
export LC_ALL=C
build=$1
source=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/tarsel-completion-test-XXXXXX")
trap 'rm -rf "$work"' EXIT

# shellcheck source=/dev/null
source "$source/packaging/completion/tarselctl"
[ "$(complete -p tarselctl)" = "complete -F _tarselctl tarselctl" ] ||
  { echo "FAIL: no completion registered for tarselctl" >&2; exit 1; }

mkdir -p "$work/program/Configure" "$work/files"
touch "$work/program/Configure/My Game.bin" "$work/program/Configure/work.bin" \
  "$work/files/keymap.bin" "$work/files/key notes.txt"
ctl=$build/bin/tarselctl

# The words offered for the last word of a command line, sorted, one space between them.
offered() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMPREPLY=()
  _tarselctl
  if [ ${#COMPREPLY[@]} -gt 0 ]; then printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd' ' -; fi
}

failed=0
check() {
  local expected=$1
  shift
  local actual
  actual=$(offered "$@")
  if [ "$actual" != "$expected" ]; then
    echo "FAIL: $* -> '$actual', expected '$expected'" >&2
    failed=1
  fi
}

# expected words                          | the command line, its last word being completed
check "apply assign autostart folders follow-focus list macros profile-apps profiles read sdk-server set show watch" "$ctl" ""
check "profile-apps profiles"               "$ctl" pro
check "--ack-timeout-ms --help --log-reports --program-folder --version --wait" "$ctl" --
check "list"                                "$ctl" --program-folder "$work/program" li
check "--json"                              "$ctl" list -
check "--json"                              "$ctl" folders ""
check "--launch"                            "$ctl" watch ""
check "status"                              "$ctl" autostart s
check ""                                    "$ctl" autostart on ""
check "off on"                              "$ctl" sdk-server o
check "--port"                              "$ctl" sdk-server on ""
check "brightness"                          "$ctl" set br
check "down left right up"                  "$ctl" set direction ""
check "game-mode"                           "$ctl" set palette 2 '#ff0000' g
check "off on"                              "$ctl" set palette 2 '#ff0000' win-lock ""
check "open-file open-folder"               "$ctl" assign k.bin Esc open-
check "--macros"                            "$ctl" assign k.bin Esc macro Fire -
check "$work/files/key notes.txt $work/files/keymap.bin" "$ctl" show "$work/files/key"
check "$work/files/keymap.bin"              "$ctl" assign "$work/files/keym"
check "--profile"                           "$ctl" apply --
# Profile names come from tarselctl itself, in the folder the line names.
check "My\\ Game work"                      "$ctl" --program-folder "$work/program" apply --profile ""
check "My\\ Game"                           "$ctl" --program-folder "$work/program" apply --profile M
check "add remove"                          "$ctl" profile-apps work ""
check "fallback"                            "$ctl" follow-focus f
# A profile with applications is still completed by its name alone; its applications by remove.
printf 'hl2_linux\n/usr/games/my game\n' >"$work/program/Configure/My Game.apps"
check "My\\ Game"                           "$ctl" --program-folder "$work/program" apply --profile M
check "My\\ Game none work"                 "$ctl" --program-folder "$work/program" follow-focus fallback ""
check "/usr/games/my\\ game hl2_linux"      "$ctl" --program-folder "$work/program" profile-apps "My Game" remove ""
[ "$failed" -eq 0 ] || exit 1
echo "ok: bash completion"
