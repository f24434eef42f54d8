#!/usr/bin/env bash
# Builds the Debian packages on a Debian 12 or 13 machine: installs missing packages, configures,
# builds the program and the simulator with -j2, and makes zyntra-terminal_<version>_<arch>.deb and
# zyntra-sim_<version>_<arch>.deb in the build folder (build, or $BUILD_DIR) with CPack. A package
# depends on the libraries of the release it was built on: build it on the release it is for.
#
#   bash scripts/package.sh
#   sudo apt install ./build/zyntra-terminal_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-deps.sh
build=${BUILD_DIR:-build}
# Only what the packages hold is built here; the install step must not build the tests first.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON
cmake --build "$build" -j2 --target zyntra-terminal zyntra-sim zyntra-terminal-icons zyntra-terminal-man \
    zyntra-sim-man
(cd "$build" && cpack -G DEB)
ls -1 "$build"/zyntra-terminal_*.deb "$build"/zyntra-sim_*.deb
