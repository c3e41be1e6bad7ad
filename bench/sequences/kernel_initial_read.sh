#!/bin/bash
# The initial read over the kernel's path, inside the kernel-test guest:
#   scripts/kernel-test --run bench/sequences/kernel_initial_read.sh [BUILD_DIR]
# Starts the USB simulator at 1 ms per page, then initial_read_bench over hidraw and, for the
# ratio beside it, over sockets.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
modprobe -a usbhid hid_generic
mkdir -m 700 -p /tmp/kbdsim
"$build/bin/tarsel-kbdsim" --usb --page-delay-ms 1 --dir /tmp/kbdsim > /tmp/sim.out 2>&1 &
sim=$!
trap 'kill $sim; wait $sim' EXIT
for _ in $(seq 200); do grep -q 'serving as USB device' /tmp/sim.out && break; sleep 0.1; done
grep -q 'serving as USB device' /tmp/sim.out || { cat /tmp/sim.out; exit 1; }
udevadm settle -t 10
sleep 1
"$build/bin/initial_read_bench" --hidraw 7
"$build/bin/initial_read_bench" 7
