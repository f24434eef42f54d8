#!/usr/bin/env bash
# Time and peak memory of the script runner on a bench of eight simulators against one, unpaced
# and paced at 19200 baud (goals: at most 1.3 times the time, at most 2 MB more per device).
# Median of RUNS runs (default 3). Needs no display.
#
# usage: bench/runner_bench.sh [build folder] [runs]
#   cmake --build build --target zyntra-terminal zyntra-sim -j2
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-3}
exec /usr/bin/python3 "$root/bench/runner_bench.py" "$build" "$runs"
