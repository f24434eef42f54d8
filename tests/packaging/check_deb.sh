#!/usr/bin/env bash
# The Debian packages as a user gets them: builds them with CPack from a configured and built
# build folder and checks their control fields, that every file sits where Debian and the desktop
# look for it, that the desktop entry, the AppStream metainfo and the man pages are valid, that
# the man pages name every option the programs list, and that the packaged program finds its
# resources and runs a script against the packaged simulator.
#
#   bash tests/packaging/check_deb.sh BUILD VERSION APPSTREAM_ID
set -uo pipefail

build=$(realpath "$1")
version=$2
appstream_id=$3
out="$build/package-check"
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

rm -rf "$out"
mkdir -p "$out"
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1; then
    cat "$out/cpack.log"
    echo "FAIL: cpack"
    exit 1
fi
terminal="$out/zyntra-terminal_${version}_$(dpkg --print-architecture).deb"
sim="$out/zyntra-sim_${version}_$(dpkg --print-architecture).deb"
for deb in "$terminal" "$sim"; do
    [ -f "$deb" ] || { ls "$out"; echo "FAIL: no $deb"; exit 1; }
done

# field DEB NAME: the control field's value.
field() { dpkg-deb --field "$1" "$2"; }
# expect_field DEB NAME REGEX
expect_field() {
    local value
    value=$(field "$1" "$2")
    [[ "$value" =~ $3 ]] || fail "$(basename "$1"): $2 is '$value', expected /$3/"
}
for deb in "$terminal" "$sim"; do
    expect_field "$deb" Version "^${version//./\\.}$"
    expect_field "$deb" Section '^electronics$'
    expect_field "$deb" Maintainer '^[^<]+ <[^>]+@[^>]+>$'
    # Computed from the programs' libraries: never empty, and the C++ runtime is always in it.
    expect_field "$deb" Depends 'libstdc\+\+6'
done
expect_field "$terminal" Package '^zyntra-terminal$'
expect_field "$sim" Package '^zyntra-sim$'
expect_field "$terminal" Suggests '(^|, )zyntra-sim($|,)'
for lib in 'libgtk-3-0' 'libwebkit2gtk-4\.1-0' 'libpcre2-8-0' 'libglib2\.0-0'; do
    expect_field "$terminal" Depends "(^|, )$lib(t64)?( |,|$)"
done
# The simulator is plain C++ and POSIX: nothing of the desktop comes with it.
[[ "$(field "$sim" Depends)" =~ gtk|webkit|glib|pcre ]] && fail "zyntra-sim depends on $(field "$sim" Depends)"
expect_field "$terminal" Description '^desktop terminal for the Zyntra'
expect_field "$sim" Description '^simulated Zyntra'

# Contents: the paths each package must hold, and nothing outside /usr.
contents() { dpkg-deb --contents "$1" | awk '{ sub(/^\./, "", $6); print $6 (NF > 6 ? " " $7 " " $8 : "") }'; }
contents "$terminal" >"$out/terminal.list"
contents "$sim" >"$out/sim.list"
for path in \
    "/usr/bin/zyntra-terminal -> ../lib/zyntra-terminal/zyntra-terminal" \
    /usr/lib/zyntra-terminal/zyntra-terminal \
    /usr/lib/zyntra-terminal/VYX-Resourcen/terminal_de.lng \
    /usr/lib/zyntra-terminal/VYX-Resourcen/terminal_en.lng \
    /usr/share/applications/zyntra-terminal.desktop \
    /usr/share/icons/hicolor/16x16/apps/zyntra-terminal.png \
    /usr/share/icons/hicolor/32x32/apps/zyntra-terminal.png \
    /usr/share/icons/hicolor/48x48/apps/zyntra-terminal.png \
    /usr/share/icons/hicolor/64x64/apps/zyntra-terminal.png \
    /usr/share/icons/hicolor/128x128/apps/zyntra-terminal.png \
    /usr/share/icons/hicolor/256x256/apps/zyntra-terminal.png \
    /usr/share/icons/hicolor/scalable/apps/zyntra-terminal.svg \
    "/usr/share/metainfo/$appstream_id.metainfo.xml" \
    /usr/share/man/man1/zyntra-terminal.1.gz; do
    grep -qxF "$path" "$out/terminal.list" || fail "zyntra-terminal lacks $path"
done
for path in /usr/bin/zyntra-sim /usr/share/man/man1/zyntra-sim.1.gz; do
    grep -qxF "$path" "$out/sim.list" || fail "zyntra-sim lacks $path"
done
grep -h -v -e '^/usr/' -e '^/$' "$out/terminal.list" "$out/sim.list" && fail "files outside /usr"
grep -h -v '/$' "$out/terminal.list" "$out/sim.list" | sort | uniq -d | grep . && fail "files in both packages"

root="$out/root"
dpkg-deb --extract "$terminal" "$root"
dpkg-deb --extract "$sim" "$root"

desktop-file-validate "$root/usr/share/applications/zyntra-terminal.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/$appstream_id.metainfo.xml" || fail "metainfo"
# Every icon has the size of the folder it is in.
for png in "$root"/usr/share/icons/hicolor/*x*/apps/zyntra-terminal.png; do
    size=$(basename "$(dirname "$(dirname "$png")")")
    file -b "$png" | grep -q "^PNG image data, ${size/x/ x }," || fail "$png is $(file -b "$png")"
done

# man pages: no formatting warnings, and each option the program lists is described.
for program in zyntra-terminal zyntra-sim; do
    page="$root/usr/share/man/man1/$program.1.gz"
    warnings=$(zcat "$page" | LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 2>&1)
    [ -z "$warnings" ] || fail "$program.1: $warnings"
    text=$(zcat "$page" | LC_ALL=C.UTF-8 groff -man -rHY=0 -rLL=200n -Tutf8 -P -cbou 2>/dev/null)
    help=$("$root/usr/bin/$program" --help) || fail "$program --help exit $?"
    for option in $(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
        grep -q -- "$option\b" <<<"$text" || fail "$program.1 does not describe $option"
    done
done

# The packaged program, through its link, runs a script against the packaged simulator and
# finds its resources (the status text of the answer comes from them).
sim_out="$out/sim.out"
"$root/usr/bin/zyntra-sim" >"$sim_out" 2>&1 &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null' EXIT
for ((i = 0; i < 100; i++)); do
    [ -s "$sim_out" ] && break
    sleep 0.05
done
pty=$(head -n 1 "$sim_out")
printf 'm:main\nmode\n' >"$out/script.txt"
result=$(XDG_CONFIG_HOME="$out/config" VYX_PORT_COM1="$pty" \
    "$root/usr/bin/zyntra-terminal" --run "$out/script.txt" --port COM1 2>&1)
status=$?
[ "$status" -eq 0 ] || fail "packaged zyntra-terminal --run exit $status: $result"
grep -qF "< OK: OK (status 00=OK)" <<<"$result" || fail "packaged --run printed: $result"

if [ "$failed" -ne 0 ]; then
    echo "--- zyntra-terminal"
    dpkg-deb --info "$terminal"
    exit 1
fi
echo "zyntra-terminal: $(field "$terminal" Depends)"
echo "zyntra-sim: $(field "$sim" Depends)"
echo "packages checked: $(basename "$terminal") $(basename "$sim")"
