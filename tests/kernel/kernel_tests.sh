#!/bin/bash
# The keyboard's real path inside the guest that scripts/kernel-test boots: the simulator as a USB
# device on dummy_hcd, usbhid's hidraw nodes, the real hidapi and libudev adapters, udev's rules.
# Runs as root; the access case also as the unprivileged user "tester".
#
#   kernel_tests.sh [CASE...]    runs the named cases (default: all); logs go to $TARSEL_LOGS
#
# Prints one line per case and "kernel tests: N passed, N failed"; exits 1 when one failed.
set -uo pipefail

root=${TARSEL_ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
build=${TARSEL_BUILD:-$root/build}
bin=$build/bin
logs=${TARSEL_LOGS:-/run/vm-out/logs}
mkdir -p "$logs"
chmod 777 "$logs"
work=${TARSEL_KERNEL_WORK:-$(mktemp -d /tmp/kernel-tests.XXXXXX)}
export TARSEL_KERNEL_WORK=$work
mkdir -p "$work"
chmod 755 "$work"

# usbhid for the keyboard, and a USB tablet on QEMU's own controller: a HID device that is not the
# keyboard, so that "nothing else" means something.
if [ "${1:-}" != --case ]; then
  modprobe -a uhci_hcd usbhid hid_generic 2>/dev/null
  udevadm settle -t 10
fi

stamp() { date +%s.%N | cut -c1-14; }
say() { echo "  $(stamp) $*"; }

sim_pid=
# start_usb_sim NAME [OPTION...]: the simulator as a USB device, logging to $logs/NAME.log.
start_usb_sim() {
  local name=$1 ready=$work/$1.ready
  shift
  mkdir -p "$work/ctl"
  "$bin/tarsel-kbdsim" --usb --dir "$work/ctl" --log "$logs/$name.log" "$@" \
    > "$ready" 2> "$logs/$name.stderr" &
  sim_pid=$!
  for _ in $(seq 200); do
    grep -q 'serving as USB device' "$ready" && break
    kill -0 "$sim_pid" 2>/dev/null || { cat "$logs/$name.stderr"; return 1; }
    sleep 0.1
  done
  grep -q 'serving as USB device' "$ready" || { echo "the USB simulator did not come up"; return 1; }
  wait_for_nodes 4
}
# start_socket_sim NAME [OPTION...]: the simulator on sockets in $work/runtime/tarsel.
start_socket_sim() {
  local name=$1 ready=$work/$1.ready
  shift
  mkdir -p "$work/runtime/tarsel"
  chmod 700 "$work/runtime"
  "$bin/tarsel-kbdsim" --dir "$work/runtime/tarsel" --log "$logs/$name.log" "$@" \
    > "$ready" 2> "$logs/$name.stderr" &
  sim_pid=$!
  for _ in $(seq 100); do
    grep -q 'serving in' "$ready" && return 0
    sleep 0.1
  done
  echo "the socket simulator did not come up"
  return 1
}
stop_sim() {
  [ -n "$sim_pid" ] || return 0
  kill -TERM "$sim_pid" 2>/dev/null
  wait "$sim_pid" 2>/dev/null
  sim_pid=
  udevadm settle -t 10
}
unplug() { "$bin/tarsel-kbdsim" unplug --dir "$work/ctl" && udevadm settle -t 10; }
plug() { "$bin/tarsel-kbdsim" plug --dir "$work/ctl" && wait_for_nodes 4; }

# The hidraw nodes of the keyboard (04D9:A1DD), and all the others, by the HID device each
# belongs to (sysfs names it bus:vendor:product.instance). Globs only: every process started costs
# a good part of a second in an emulated guest.
keyboard_nodes() {
  local node
  for node in /sys/bus/hid/devices/0003:04D9:A1DD.*/hidraw/hidraw*; do
    [ -e "$node" ] && echo "/dev/${node##*/}"
  done
  return 0
}
other_nodes() {
  local node
  for node in /sys/bus/hid/devices/*/hidraw/hidraw*; do
    [[ -e $node && $node != */0003:04D9:A1DD.* ]] && echo "/dev/${node##*/}"
  done
  return 0
}
wait_for_nodes() {
  local want=$1
  udevadm settle -t 10
  for _ in $(seq 100); do
    [ "$(keyboard_nodes | wc -l)" -ge "$want" ] && return 0
    sleep 0.1
  done
  echo "the keyboard's hidraw nodes did not appear ($(keyboard_nodes | wc -l) of $want)"
  return 1
}

# tarselctl against a program folder of its own, so that nothing leaks between cases.
ctl() { "$bin/tarselctl" --program-folder "$work/program" "$@"; }
# The log's reports without their times.
reports() { cut -d' ' -f2- "$1"; }
# The configuration part of a keymap-format file (the rest holds the program's own records).
block_of() { head -c 10060 "$1" | md5sum; }

case_list_finds_the_keyboard_interfaces() {
  start_usb_sim list
  [ -n "$(other_nodes)" ] || { echo "no other HID device to tell the keyboard from"; return 1; }
  ctl list > "$work/list.out"
  cat "$work/list.out"
  local command event
  command=$(sed -n 's/^  command interface: //p' "$work/list.out")
  event=$(sed -n 's/^  event interface: //p' "$work/list.out")
  [[ $command =~ ^/dev/hidraw[0-9]+#mi_03$ ]] || { echo "command interface: '$command'"; return 1; }
  [[ $event =~ ^/dev/hidraw[0-9]+#mi_01\&col04$ ]] || { echo "event interface: '$event'"; return 1; }
  # Both nodes are the keyboard's, and no other HID device is named.
  # Through a variable, not a pipe: grep -q leaves at its first match, and under pipefail the
  # writer it leaves behind fails the line with a broken pipe.
  local nodes
  nodes=$(keyboard_nodes)
  grep -qx "${command%%#*}" <<< "$nodes"
  grep -qx "${event%%#*}" <<< "$nodes"
  local other
  for other in $(other_nodes); do
    ! grep -q "$other#" "$work/list.out" || { echo "$other is not the keyboard"; return 1; }
  done
  grep -Eq '^  firmware: [0-9]+\.[0-9]+$' "$work/list.out"
  stop_sim
}

case_read_and_apply_match_the_socket_path() {
  local path
  for path in usb socket; do
    mkdir -p "$work/program"
    rm -rf "${work:?}/program"/*
    if [ $path = usb ]; then start_usb_sim read-usb; else start_socket_sim read-socket; fi
    XDG_RUNTIME_DIR=$work/runtime ctl read -o "$work/$path-first.bin"
    XDG_RUNTIME_DIR=$work/runtime ctl apply "$root/tests/data/keymap.bin"
    XDG_RUNTIME_DIR=$work/runtime ctl read -o "$work/$path-second.bin"
    stop_sim
  done
  cmp "$work/usb-first.bin" "$work/socket-first.bin"
  [ "$(block_of "$work/usb-second.bin")" = "$(block_of "$root/tests/data/keymap.bin")" ] ||
    { echo "the second read is not what apply wrote"; return 1; }
  cmp "$work/usb-second.bin" "$work/socket-second.bin"
  reports "$logs/read-usb.log" > "$work/usb.reports"
  reports "$logs/read-socket.log" > "$work/socket.reports"
  say "$(wc -l < "$work/usb.reports") reports over USB, $(wc -l < "$work/socket.reports") over sockets"
  diff -q "$work/usb.reports" "$work/socket.reports" > /dev/null ||
    { diff "$work/usb.reports" "$work/socket.reports" | head -20; return 1; }
}

case_access_follows_the_udev_rule() {
  start_usb_sim access
  local node status
  # The user's own copies: the project may sit where only root can look (under /root, say).
  local tool=$work/tester-bin/tarselctl config=$work/tester-bin/keymap.bin
  mkdir -p "$work/tester-bin"
  install -m 755 "$bin/tarselctl" "$tool"
  install -m 644 "$root/tests/data/keymap.bin" "$config"
  chmod 755 "$work/tester-bin"
  # Root-only nodes: the keyboard is there but closed to this user, not missing.
  for node in $(keyboard_nodes); do
    [ "$(stat -c %a "$node")" = 600 ] || { echo "$node is open to others before the rule"; return 1; }
  done
  status=0
  runuser -u tester -- "$tool" list > "$work/denied.out" 2> "$work/denied.err" || status=$?
  cat "$work/denied.out" "$work/denied.err"
  [ $status -eq 6 ] || { echo "list as tester exited $status, not 6"; return 1; }
  grep -q '^  access: denied' "$work/denied.out"

  # The packaged rule tags exactly the keyboard's nodes for the seat's user.
  install -m 644 "$root/packaging/udev/70-tarsel-keyboard.rules" /etc/udev/rules.d/
  udevadm control --reload
  udevadm trigger --subsystem-match=hidraw --action=change
  udevadm settle -t 10
  for node in $(keyboard_nodes); do
    udevadm info -q property -n "$node" | grep -Eq '^(CURRENT_)?TAGS=.*:uaccess:' ||
      { echo "$node is not tagged uaccess"; return 1; }
  done
  for node in $(other_nodes); do
    ! udevadm info -q property -n "$node" | grep -Eq '^(CURRENT_)?TAGS=.*:uaccess:' ||
      { echo "$node is tagged uaccess but is not the keyboard"; return 1; }
  done

  # What logind does for a tagged node on the active seat: an ACL for the seat's user.
  for node in $(keyboard_nodes); do setfacl -m u:tester:rw "$node"; done
  as_tester() { runuser -u tester -- env HOME=/home/tester "$tool" "$@"; }
  as_tester list
  as_tester apply "$config"
  as_tester set brightness 2
  as_tester read -o /home/tester/again.bin
  # Into a file first: a pipe into grep -q failed the line with a broken pipe once grep had its
  # match (pipefail).
  as_tester show /home/tester/again.bin > "$work/again.txt"
  grep -q 'brightness 2,' "$work/again.txt" ||
    { echo "the brightness set as tester was not read back"; return 1; }
  rm -f /etc/udev/rules.d/70-tarsel-keyboard.rules
  udevadm control --reload
  stop_sim
}

case_watch_follows_unplug_and_plug() {
  mkdir -p "$work/program"
  rm -rf "${work:?}/program"/*
  local mark=$work/launched script=$work/mark.sh
  printf '#!/bin/sh\ntouch %q\n' "$mark" > "$script"
  chmod 755 "$script"
  cp "$root/tests/data/keymap.bin" "$work/program/keymap.bin"
  ctl assign "$work/program/keymap.bin" Esc startup "$script" > /dev/null
  start_usb_sim watch
  "$bin/tarselctl" --program-folder "$work/program" watch --launch > "$work/watch.out" 2>&1 &
  local watcher=$!
  wait_for_line() {
    local line=$1 count=${2:-1} deadline=$((SECONDS + 15))
    while [ $SECONDS -lt $deadline ]; do
      [ "$(grep -c "^$line" "$work/watch.out")" -ge "$count" ] && return 0
      sleep 0.1
    done
    echo "watch did not print '$line' ($count):"
    cat "$work/watch.out"
    kill "$watcher"
    return 1
  }
  wait_for_line watching
  unplug
  wait_for_line removed
  plug
  wait_for_line connected
  "$bin/tarsel-kbdsim" press 0x1B --dir "$work/ctl"
  wait_for_line 'key 27 launched'
  for _ in $(seq 50); do [ -e "$mark" ] && break; sleep 0.1; done
  [ -e "$mark" ] || { echo "the program bound to Esc did not run"; kill "$watcher"; return 1; }
  # A second round: the monitor keeps following.
  unplug
  wait_for_line removed 2
  plug
  wait_for_line connected 2
  kill -TERM "$watcher"
  wait "$watcher"
  cat "$work/watch.out"
  stop_sim
}

# At rest the listener's read waits whole until a report comes or the link closes: hidapi's read
# cannot be interrupted, and reading in short slices to notice a close woke it fifty times a
# second (waits of 200 ms, five).
case_listener_rests_between_reports() {
  mkdir -p "$work/program"
  start_usb_sim rest
  "$bin/tarselctl" --program-folder "$work/program" watch > "$work/rest.out" 2>&1 &
  local watcher=$! before after
  for _ in $(seq 150); do grep -q '^watching' "$work/rest.out" && break; sleep 0.1; done
  grep -q '^watching' "$work/rest.out"
  # Voluntary context switches of every thread: each is a wake-up. Builtins only (see above).
  switches() {
    local total=0 key value status
    for status in /proc/"$watcher"/task/*/status; do
      while read -r key value; do
        [ "$key" = voluntary_ctxt_switches: ] && total=$((total + value))
      done < "$status"
    done
    echo "$total"
  }
  before=$(switches)
  sleep 3
  after=$(switches)
  kill -TERM "$watcher"
  wait "$watcher" || true
  echo "woken $((after - before)) times in 3 s"
  # At most one a second; waits of 200 ms made about 15, slices of 20 ms about 150.
  [ $((after - before)) -le 3 ] || { echo "the watch did not rest: $((after - before)) wake-ups"; return 1; }
}

# Reports from the host in a log: what --exit-after counts.
host_reports() { grep -cE ' (feature-set|feature-get|page-write) ' "$1"; }

case_unplugged_mid_transfer() {
  # Where to pull the plug: counted on the socket path, whose log is the same reports as USB's.
  mkdir -p "$work/program" "$work/count"
  rm -rf "${work:?}/program"/*
  start_socket_sim count
  local read_reports all_reports
  XDG_RUNTIME_DIR=$work/runtime "$bin/tarselctl" --program-folder "$work/count" \
    read -o "$work/before.bin"
  read_reports=$(host_reports "$logs/count.log")
  XDG_RUNTIME_DIR=$work/runtime "$bin/tarselctl" --program-folder "$work/count" \
    apply "$root/tests/data/keymap.bin"
  all_reports=$(host_reports "$logs/count.log")
  stop_sim
  # The program's keymap.bin holds the keyboard's factory configuration, not the one applied.
  cp "$work/before.bin" "$work/program/keymap.bin"
  say "a read is $read_reports reports, a read and apply $all_reports"

  # Apply: the keyboard leaves the bus in the middle of the pages it is sent. The simulator's
  # --exit-after takes it off the bus at that report exactly, as a pulled cable does.
  local status
  # An apply is a read, then the writes: halfway through the writes.
  local apply_reports=$((all_reports - read_reports))
  start_usb_sim midway-apply --exit-after $((read_reports + (apply_reports - read_reports) / 2))
  status=0
  ctl apply "$root/tests/data/keymap.bin" > "$work/apply.out" 2>&1 || status=$?
  cat "$work/apply.out"
  [ $status -ne 0 ] || { echo "apply says it wrote to a keyboard that was unplugged"; return 1; }
  grep -q . "$work/apply.out" || { echo "apply failed without a word"; return 1; }
  grep -q page-write "$logs/midway-apply.log" || { echo "the unplug came before the write"; return 1; }
  cmp "$work/program/keymap.bin" "$work/before.bin" ||
    { echo "keymap.bin changed although the keyboard did not take the file"; return 1; }
  wait "$sim_pid"
  sim_pid=

  # Read: the keyboard leaves in the middle of its pages.
  start_usb_sim midway-read --exit-after $((read_reports / 2))
  status=0
  ctl read -o "$work/torn.bin" > "$work/read.out" 2>&1 || status=$?
  cat "$work/read.out"
  [ $status -eq 4 ] || [ $status -eq 2 ] || { echo "read exited $status, not 4 or 2"; return 1; }
  [ ! -e "$work/torn.bin" ] || { echo "a torn read was written"; return 1; }
  wait "$sim_pid"
  sim_pid=

  # Plugged in again, the same apply goes through whole.
  start_usb_sim midway-again
  ctl apply "$root/tests/data/keymap.bin"
  ctl read -o "$work/after.bin"
  [ "$(block_of "$work/after.bin")" = "$(block_of "$root/tests/data/keymap.bin")" ] ||
    { echo "the apply after replugging did not reach the keyboard"; return 1; }
}

case_window_on_the_kernel_path() {
  [ -x "$build/tests/tarsel_kernel_window_test" ] ||
    { echo "build tarsel_kernel_window_test first"; return 1; }
  TARSEL_KERNEL_LOGS=$logs "$build/tests/tarsel_kernel_window_test"
}

all_cases=(
  list_finds_the_keyboard_interfaces
  read_and_apply_match_the_socket_path
  access_follows_the_udev_rule
  watch_follows_unplug_and_plug
  listener_rests_between_reports
  unplugged_mid_transfer
  window_on_the_kernel_path
)

# One case, in this process: stops at its first failing command and says which; its simulator
# goes with it.
if [ "${1:-}" = --case ]; then
  set -eE
  PS4='+ ${EPOCHREALTIME} '
  set -x
  trap 'echo "failed at line $LINENO: $BASH_COMMAND"' ERR
  trap 'stop_sim' EXIT
  "case_$2"
  exit 0
fi

cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=("${all_cases[@]}")
passed=0
failed=0
for name in "${cases[@]}"; do
  started=$(date +%s)
  # A case that hangs is a failure of its own, not the end of the run.
  limit=60
  [ "$name" = window_on_the_kernel_path ] && limit=180
  timeout -k 5 $limit bash "$0" --case "$name" > "$logs/$name.out" 2>&1
  status=$?
  [ $status -eq 124 ] && echo "timed out after $limit s" >> "$logs/$name.out"
  if [ $status -eq 0 ]; then
    passed=$((passed + 1))
    echo "PASSED $name ($(($(date +%s) - started)) s)"
  else
    failed=$((failed + 1))
    echo "FAILED $name ($(($(date +%s) - started)) s)"
    tail -n 30 "$logs/$name.out" | sed 's/^/    /'
  fi
done
echo "kernel tests: $passed passed, $failed failed"
[ $failed -eq 0 ]
