#!/usr/bin/env bash
# startup_time.sh BUILD_DIR [RUNS]
# The goals of the program's start and rest, each printed with its figure: on a private X server
# with a system tray, every start from an empty cache folder, start-up to the first painted frame
# and proportional memory (PSS) of tarsel beside a bare Qt window, and tarsel in the tray (private
# memory, wake-ups and idle CPU, first frame when shown again, each dialog's opening); then one
# paint pass of the main window (tarsel_paint_bench). Exits non-zero when a goal is missed.
# TARSEL_STARTUP_SHOTS=DIR also saves the windows as they were on the screen.
set -euo pipefail
build=${1:?usage: startup_time.sh BUILD_DIR [RUNS]}
cmake --build "$build" --target tarsel_startup_bench tarsel_paint_bench
status=0
"$build/bench/tarsel_startup_bench" "${2:-15}" || status=1
"$build/bench/tarsel_paint_bench" || status=1
exit $status
