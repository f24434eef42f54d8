#!/usr/bin/env bash
# Proves the README's test and package commands on fresh Debian systems, on a clone of the current
# commit (uncommitted changes are not in it):
#   1. runs `VYX_SKIP_TSAN=1 bash scripts/test.sh` as root in a clean trixie root made with
#      `debootstrap --variant=minbase`, prints the ctest summary, and builds the Debian packages
#      there (`bash scripts/package.sh`);
#   2. installs those packages with apt into a second fresh trixie root (they bring their
#      dependencies and nothing else) and runs `zyntra-terminal --help` and `zyntra-terminal --run`
#      against the installed zyntra-sim there;
#   3. builds the packages on this machine and does the same in a fresh root of this machine's
#      own release (Debian 12 here).
#
#   sudo bash scripts/test-debian13.sh
#
# Needs root and deb.debian.org (or $DEBIAN_MIRROR); installs debootstrap with apt-get when it is
# missing. Each bare root is kept as a tarball in <build>/debian13/ (build, or $BUILD_DIR) for the
# next run; delete it to start from a new download. Each run unpacks the roots under
# <build>/debian13/ with /proc, /sys, /dev, /dev/pts and /dev/shm bound in, and unmounts them
# however the run ends; a root is removed after it passed and kept after a failure until the next
# run. The whole package set is downloaded on every run, so this is not part of .ci/run: run it
# whenever scripts/setup-deps.sh or the packaging changes. The logs are <build>/debian13/*.log.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -ne 0 ]; then
    echo "test-debian13.sh needs root (chroot, mounts): sudo bash scripts/test-debian13.sh" >&2
    exit 2
fi

repo=$(pwd)
work="$repo/${BUILD_DIR:-build}/debian13"
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
mounts=(proc sys dev dev/pts dev/shm)
roots=()
started=$SECONDS
host_suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
host_release=$(. /etc/os-release && echo "$VERSION_ID")

if ! command -v debootstrap >/dev/null; then
    echo "Installing debootstrap (used by this script only)"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends debootstrap
fi

# Process ids whose root directory is $1.
inside() {
    local p
    for p in /proc/[0-9]*; do
        [ "$(readlink "$p/root" 2>/dev/null)" = "$1" ] && echo "${p#/proc/}"
    done
    return 0
}

# Ends what still runs inside root $1, then unmounts in reverse order. A root is removed only when
# nothing is mounted in it any more, so a removal can never reach the host's /dev or /proc.
release_root() {
    local root=$1
    [ -d "$root" ] || return 0
    local real pid i
    real=$(realpath "$root")
    for ((i = 0; i < 50; i++)); do
        local left=0
        for pid in $(inside "$real"); do
            kill -KILL "$pid" 2>/dev/null && left=1
        done
        [ "$left" -eq 0 ] && break
        sleep 0.1
    done
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
        if mountpoint -q "$root/${mounts[i]}"; then
            umount "$root/${mounts[i]}" 2>/dev/null || umount -l "$root/${mounts[i]}"
        fi
    done
    if findmnt -rno TARGET | grep -q "^$real/"; then
        echo "still mounted under $root; not removing it" >&2
        return 1
    fi
}
remove_root() {
    release_root "$1" && rm -rf --one-file-system "$1"
}
release_all() {
    local root
    for root in ${roots[@]+"${roots[@]}"}; do
        release_root "$root" || true
    done
}
trap 'release_all' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# make_root SUITE ROOT: a fresh minimal root of SUITE in ROOT, with the mounts bound in.
make_root() {
    local suite=$1 root=$2
    local tarball="$work/$suite-minbase.tar.gz"
    roots+=("$root")
    remove_root "$root"  # left over from a run that failed or was killed
    if [ ! -f "$tarball" ]; then
        echo "Making a minimal $suite root with debootstrap (kept as $tarball)"
        debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$work/debootstrap-$suite.log"
        tar -C "$root" -czf "$tarball.part" .
        mv "$tarball.part" "$tarball"
        remove_root "$root"
    fi
    mkdir -p "$root"
    tar -C "$root" -xzf "$tarball"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    # Nothing the packages bring along starts as a service inside the root.
    printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
    chmod 755 "$root/usr/sbin/policy-rc.d"
    local m
    for m in "${mounts[@]}"; do
        mkdir -p "$root/$m"
        mount --bind "/$m" "$root/$m"
    done
}

# in_root ROOT COMMAND: runs the bash COMMAND as root inside ROOT with a clean environment.
in_root() {
    chroot "$1" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" VYX_SKIP_TSAN=1 \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin bash -c "$2"
}

# clone_commit DIR: the current commit, checked out in DIR.
clone_commit() {
    rm -rf "$1"
    git clone -q --no-checkout "$repo" "$1"
    git -C "$1" checkout -q --detach "$commit"
}

# install_check SUITE LABEL DEBS...: installs the packages into a fresh root of SUITE and runs
# tests/packaging/installed_check.sh there; prints one summary line.
install_check() {
    local suite=$1 label=$2
    shift 2
    local root="$work/$suite-install" log="$work/install-$suite.log" leg_started=$SECONDS
    local names=() deb st=0
    make_root "$suite" "$root"
    mkdir -p "$root/root/debs"
    for deb in "$@"; do
        cp "$deb" "$root/root/debs/"
        names+=("/root/debs/$(basename "$deb")")
    done
    cp "$repo/tests/packaging/installed_check.sh" "$root/root/"
    in_root "$root" "bash /root/installed_check.sh ${names[*]}" >"$log" 2>&1 || st=$?
    echo
    echo "== $label: $(basename "$1") installed with apt into a fresh root" \
        "($(cat "$root/etc/debian_version")), $(((SECONDS - leg_started) / 60)) min"
    grep -E '^(installed|zyntra-terminal )' "$log" || true
    if [ "$st" -eq 0 ]; then
        echo "pass"
        remove_root "$root"
    else
        release_root "$root" || true
        tail -n 20 "$log"
        echo "FAILED (exit $st); the root stays in $root until the next run; log: $log"
    fi
    return "$st"
}

mkdir -p "$work"
commit=$(git rev-parse HEAD)
[ -z "$(git status --porcelain --untracked-files=no)" ] || echo "Note: uncommitted changes are not tested"
echo "Testing $(git log -1 --format='%h %s' "$commit")"
status=0
failed() { [ "$status" -ne 0 ] || status=1; }

# 1. The test command, then the package command, in a fresh Debian 13.
root="$work/root"
log="$work/test.log"
make_root trixie "$root"
clone_commit "$root/root/zyntra-terminal"
echo "Running the tests on Debian $(cat "$root/etc/debian_version") (log: $log)"
test_status=0
in_root "$root" 'cd /root/zyntra-terminal && bash scripts/test.sh' >"$log" 2>&1 || test_status=$?
echo
echo "== Debian 13 ($(cat "$root/etc/debian_version")), commit ${commit:0:7}: ctest summary," \
    "$(((SECONDS - started) / 60)) min"
sed -n '/tests passed, /,$p' "$log" | grep -v '^Errors while running CTest' || tail -n 40 "$log"
[ "$test_status" -eq 0 ] || status=$test_status

debs13="$work/debs-trixie"
rm -rf "$debs13"
mkdir -p "$debs13"
package_status=0
in_root "$root" 'cd /root/zyntra-terminal && bash scripts/package.sh' >"$work/package-trixie.log" 2>&1 ||
    package_status=$?
cp "$root"/root/zyntra-terminal/build/zyntra-{terminal,sim}_*.deb "$debs13/" 2>/dev/null || package_status=1
if [ "$test_status" -eq 0 ] && [ "$package_status" -eq 0 ]; then
    remove_root "$root"
else
    release_root "$root" || true
    echo "FAILED; the root stays in $root until the next run; logs: $log, $work/package-trixie.log"
fi

# 2. The Debian 13 packages in a fresh Debian 13.
if [ "$package_status" -eq 0 ]; then
    install_check trixie "Debian 13" "$debs13"/zyntra-terminal_*.deb "$debs13"/zyntra-sim_*.deb || failed
else
    echo "== Debian 13: no packages were built (log: $work/package-trixie.log)"
    failed
fi

# 3. Packages built on this machine, in a fresh root of its own release.
if [ "$host_suite" != trixie ]; then
    src="$work/$host_suite-src"
    clone_commit "$src"
    host_status=0
    BUILD_DIR=build bash "$src/scripts/package.sh" >"$work/package-$host_suite.log" 2>&1 || host_status=$?
    if [ "$host_status" -eq 0 ]; then
        install_check "$host_suite" "Debian $host_release" "$src"/build/zyntra-terminal_*.deb \
            "$src"/build/zyntra-sim_*.deb || failed
        rm -rf "$src"
    else
        echo "== Debian $host_release: the packages did not build here (log: $work/package-$host_suite.log)"
        failed
    fi
fi

echo
[ "$status" -eq 0 ] && echo "all passed" || echo "FAILED (exit $status)"
echo "time: $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s"
exit "$status"
