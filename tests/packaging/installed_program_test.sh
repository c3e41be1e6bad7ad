#!/usr/bin/env bash
# Checks of the installed program, each run in its own temporary folders:
#   installed_program_test.sh CASE BUILD_DIR SOURCE_DIR ICON_SIZE...
# desktop_files     the desktop entry, the AppStream data and a start-at-login entry validate
# install_layout    `cmake --install` into a temporary prefix lays out exactly the expected files
# user_data_folder  the installed tarsel keeps the user's files in $XDG_DATA_HOME/tarsel/, finds
#                   the installed skins and the installed simulator, and tarselctl agrees
# debian_package    the package scripts/package makes holds the install layout under /usr,
#                   declares what it needs, has udev apply the rule on install, carries the
#                   licence of LICENSE, and lintian finds no error in it
set -euo pipefail
case_name=$1
build=$2
source=$3
shift 3
icon_sizes=("$@")

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/tarsel-install-test-XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

install_into() {
  cmake --install "$build" --prefix "$1" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "cmake --install failed"; }
}

# "WIDTH HEIGHT" of a PNG file, from its header.
png_size() {
  local b
  read -ra b < <(od -An -tu1 -j16 -N8 "$1")
  echo "$(((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3])) $(((b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7]))"
}

# Waits (bounded) until a command succeeds.
wait_until() {
  local i
  for i in $(seq 300); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# Runs one of the installed programs with a home, data, config and runtime folder of its own.
# An array rather than a function, so that a program started in the background is the job itself.
run_installed=(env HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
  XDG_RUNTIME_DIR="$work/runtime")

case $case_name in
desktop_files)
  desktop-file-validate "$source/packaging/desktop/com.brenmor.tarsel.desktop"
  appstreamcli validate --no-net --pedantic "$build/packaging/com.brenmor.tarsel.metainfo.xml"
  # The entry tarselctl writes for start at login, for a program in an awkward folder.
  odd="$work/my \$dir \"q\"/bin"
  mkdir -p "$odd"
  cp "$build/bin/tarselctl" "$build/bin/tarsel" "$odd/"
  XDG_CONFIG_HOME="$work/config" "$odd/tarselctl" autostart on
  entry="$work/config/autostart/tarsel.desktop"
  desktop-file-validate "$entry"
  [ "$(XDG_CONFIG_HOME="$work/config" "$odd/tarselctl" autostart status)" = on ] ||
    fail "autostart status is not on after on"
  XDG_CONFIG_HOME="$work/config" "$odd/tarselctl" autostart off
  [ ! -e "$entry" ] || fail "autostart off left $entry"
  [ "$(XDG_CONFIG_HOME="$work/config" "$odd/tarselctl" autostart status)" = off ] ||
    fail "autostart status is not off after off"
  ;;

install_layout)
  prefix="$work/prefix"
  install_into "$prefix"
  {
    echo bin/tarsel
    echo bin/tarselctl
    echo bin/tarsel-kbdsim
    (cd "$build/bin" && find png -type f | sed 's|^|share/tarsel/|')
    echo share/applications/com.brenmor.tarsel.desktop
    echo share/metainfo/com.brenmor.tarsel.metainfo.xml
    for size in "${icon_sizes[@]}"; do echo "share/icons/hicolor/${size}x${size}/apps/tarsel.png"; done
    echo lib/udev/rules.d/70-tarsel-keyboard.rules
    for program in tarsel tarselctl tarsel-kbdsim; do echo "share/man/man1/$program.1.gz"; done
    echo share/bash-completion/completions/tarselctl
    echo share/doc/tarsel/copyright
    echo share/doc/tarsel/changelog.gz
  } | sort >"$work/expected"
  (cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort) >"$work/actual"
  diff -u "$work/expected" "$work/actual" || fail "the installed files differ from the layout"
  version=$(sed -n 's/^project(Tarsel VERSION \([0-9.]*\) .*/\1/p' "$source/CMakeLists.txt")
  [ -n "$version" ] || fail "no project version in CMakeLists.txt"
  for program in tarsel tarselctl tarsel-kbdsim; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
    "$prefix/bin/$program" --help >"$work/help" || fail "$program --help failed"
    grep -q "^usage: $program" "$work/help" || fail "$program --help prints no usage"
    # Without any display: --version is answered before a toolkit would look for one.
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$prefix/bin/$program" --version \
      >"$work/version" 2>&1 || { cat "$work/version" >&2; fail "$program --version failed"; }
    [ "$(cat "$work/version")" = "$program $version" ] ||
      fail "$program --version says '$(cat "$work/version")', not '$program $version'"
    # The manual page is man's own reading of it, with the program's options and version in it.
    page="$prefix/share/man/man1/$program.1.gz"
    gzip -t "$page" || fail "$page is not gzipped"
    man_text=$(LC_ALL=C MANWIDTH=100 man -l "$page" 2>"$work/man.err") || fail "man cannot read $page"
    [ ! -s "$work/man.err" ] || { cat "$work/man.err" >&2; fail "man complains about $page"; }
    for part in "$program" "--help" "--version" "$version"; do
      grep -qF -- "$part" <<<"$man_text" || fail "the manual page of $program lacks '$part'"
    done
  done
  for size in "${icon_sizes[@]}"; do
    [ "$(png_size "$prefix/share/icons/hicolor/${size}x${size}/apps/tarsel.png")" = "$size $size" ] ||
      fail "icon ${size}x${size} has the wrong size"
  done
  ;;

user_data_folder)
  prefix="$work/prefix"
  install_into "$prefix"
  mkdir -p "$work/home" "$work/runtime"
  chmod 700 "$work/runtime"
  # The folders tarselctl names are the ones the window is about to use.
  "${run_installed[@]}" "$prefix/bin/tarselctl" folders >"$work/folders"
  grep -qx "data: $work/data/tarsel/" "$work/folders" || { cat "$work/folders"; fail "data folder"; }
  grep -qx "resources: $prefix/share/tarsel/" "$work/folders" ||
    { cat "$work/folders"; fail "resource folder"; }

  "${run_installed[@]}" "$prefix/bin/tarsel-kbdsim" >"$work/kbdsim.log" 2>&1 &
  pids+=($!)
  wait_until "${run_installed[@]}" "$prefix/bin/tarselctl" list >"$work/list" 2>&1 ||
    { cat "$work/list" "$work/kbdsim.log"; fail "tarselctl list finds no simulated keyboard"; }
  grep -q "firmware: [0-9]" "$work/list" || { cat "$work/list"; fail "no firmware version listed"; }

  before=$(cd "$prefix" && find . | sort)
  "${run_installed[@]}" "$prefix/bin/tarsel" >"$work/tarsel.log" 2>&1 &
  tarsel_pid=$!
  pids+=("$tarsel_pid")
  data="$work/data/tarsel"
  wait_until test -f "$data/keymap.bin" -a -f "$data/MacroDefine.bin" ||
    { cat "$work/tarsel.log"; fail "tarsel made no keymap.bin and MacroDefine.bin in $data"; }
  [ "$(stat -c %a "$data")" = 700 ] || fail "$data is not private (mode $(stat -c %a "$data"))"
  [ "$(stat -c %s "$data/keymap.bin")" = 206920 ] || fail "keymap.bin has the wrong size"
  kill -TERM "$tarsel_pid"
  wait "$tarsel_pid" || { cat "$work/tarsel.log"; fail "tarsel did not end cleanly"; }
  after=$(cd "$prefix" && find . | sort)
  [ "$before" = "$after" ] || fail "tarsel wrote into its installation: $(diff <(echo "$before") <(echo "$after"))"
  ;;

debian_package)
  # Everything cpack writes stays in the temporary folder, the package included.
  (cd "$build" && cpack -G DEB -B "$work/cpack" -D CPACK_OUTPUT_FILE_PREFIX="$work/package") \
    >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
  debs=("$work"/package/tarsel_*.deb)
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single tarsel_*.deb"
  deb=${debs[0]}
  install_into "$work/prefix"
  (cd "$work/prefix" && find . -type f -o -type l | sed 's|^\./|usr/|' | sort) >"$work/expected"
  dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | sort >"$work/actual"
  diff -u "$work/expected" "$work/actual" || fail "the package's files differ from the install layout"
  # Libraries come from dpkg-shlibdeps; a package without them would install and not start.
  depends=$(dpkg-deb -f "$deb" Depends)
  for needed in libqt6widgets6 libqt6gui6 libpng16-16 libhidapi-hidraw0 libudev1; do
    grep -q "\b$needed\b" <<<"$depends" || fail "Depends lacks $needed: $depends"
  done
  recommends=$(dpkg-deb -f "$deb" Recommends)
  for wanted in udev fonts-liberation fonts-wqy-microhei qt6-translations-l10n; do
    grep -q "\b$wanted\b" <<<"$recommends" || fail "Recommends lacks $wanted: $recommends"
  done
  dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./postinst | grep -q "udevadm control --reload" ||
    fail "installing does not reload udev's rules"
  # Debian's own checks: no error. The warnings that remain are explained in packaging/README.md.
  status=0
  lintian --no-cfg --fail-on error "$deb" >"$work/lintian.log" 2>&1 || status=$?
  if grep -q '^E: ' "$work/lintian.log"; then
    cat "$work/lintian.log" >&2
    fail "lintian reports errors"
  fi
  [ "$status" -eq 0 ] || { cat "$work/lintian.log" >&2; fail "lintian did not run (exit $status)"; }
  # The copyright file carries the project's licence word for word.
  dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/tarsel/copyright >"$work/copyright"
  grep -qx 'License: MIT' "$work/copyright" || fail "the copyright file does not say License: MIT"
  sed -n '/^License: MIT$/,$p' "$work/copyright" | tail -n +2 | sed 's/^ \.$//; s/^ //' \
    >"$work/licence"
  diff -u <(tail -n +5 "$source/LICENSE") "$work/licence" ||
    fail "the copyright file's licence text is not the one in LICENSE"
  ;;

*)
  fail "unknown case $case_name"
  ;;
esac
echo "ok: $case_name"
