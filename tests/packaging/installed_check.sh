#!/usr/bin/env bash
# Runs inside a fresh Debian root (scripts/test-debian13.sh): installs the given .deb files with
# apt, which brings their dependencies and nothing else, and uses the installed program as a user
# would: its help, and a script run against the installed simulator.
#
#   bash installed_check.sh /root/debs/zyntra-terminal_*.deb /root/debs/zyntra-sim_*.deb
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive

before=$(dpkg-query -W -f='${Status}\n' | grep -c ' installed$')
apt-get update -qq
apt-get install -y -qq --no-install-recommends "$@"
after=$(dpkg-query -W -f='${Status}\n' | grep -c ' installed$')
echo "installed $((after - before)) packages: zyntra-terminal $(dpkg-query -W -f='${Version}' zyntra-terminal)," \
    "zyntra-sim $(dpkg-query -W -f='${Version}' zyntra-sim) and their dependencies"
dpkg -L zyntra-terminal zyntra-sim | grep -E '^/usr/(bin/|lib/zyntra-terminal/|share/(applications|icons|metainfo|man)/.*\.)'

zyntra-terminal --help >/dev/null
echo "zyntra-terminal --help: exit 0"

work=$(mktemp -d)
zyntra-sim >"$work/sim.out" 2>&1 &
sim=$!
trap 'kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null; rm -rf "$work"' EXIT
for ((i = 0; i < 100; i++)); do
    [ -s "$work/sim.out" ] && break
    sleep 0.05
done
pty=$(head -n 1 "$work/sim.out")
printf 'm:main\nmode mm\xB0pwr 01\n' >"$work/setup.txt"
VYX_PORT_COM1="$pty" zyntra-terminal --run "$work/setup.txt" --port COM1
echo "zyntra-terminal --run against zyntra-sim on $pty: exit 0"
