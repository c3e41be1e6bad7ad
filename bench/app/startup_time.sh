#!/usr/bin/env bash
# startup_time.sh BUILD_DIR [RUNS]
# Whole-process figures on a private X server with a system tray: start-up to the first painted
# frame and peak memory of tarsel beside a bare Qt window, and tarsel in the tray (resident memory,
# idle CPU, first frame when shown again, each dialog's opening). Exits non-zero when a goal is
# missed. TARSEL_STARTUP_SHOTS=DIR also saves the windows as they were on the screen.
set -euo pipefail
build=${1:?usage: startup_time.sh BUILD_DIR [RUNS]}
cmake --build "$build" --target tarsel_startup_bench
exec "$build/bench/tarsel_startup_bench" "${2:-15}"
