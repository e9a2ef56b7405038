#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The package as a lab computer meets it: installed with apt, started from its desktop
# entry's command on a private Xvfb until its window maps, purged again, leaving none of its
# files. It changes the machine, so it runs only where CI is set; elsewhere it reports itself
# skipped (exit status 77).
#
# usage: round_trip_test.sh DEB|FOLDER DESKTOP_ID   (FOLDER: the one kalvetra_*.deb in it)
set -euo pipefail
deb=$(realpath "$1")
if [ -d "$deb" ]; then
    debs=("$deb"/kalvetra_*.deb)
    [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: not one kalvetra_*.deb in $deb"; exit 1; }
    deb=${debs[0]}
fi
id=$2
out_dir=$(dirname "$deb")
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if [ -z "${CI:-}" ]; then
    echo "install, start and purge skipped: they change this machine; set CI=1 to run them"
    exit 77
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
apt_get() { "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -q "$@"; }
if dpkg-query -W -f='${Status}' kalvetra 2>/dev/null | grep -q 'ok installed'; then
    echo "kalvetra was installed already; purging it first"
    apt_get purge kalvetra >/dev/null
fi
apt_get install "$deb" >"$out_dir/install.log" 2>&1 ||
    fail "apt-get install failed: $(tail -n 5 "$out_dir/install.log")"
mapfile -t installed < <(dpkg-query -L kalvetra | while read -r f; do [ -f "$f" ] && echo "$f"; done)
packaged=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/' | wc -l)
[ ${#installed[@]} -eq "$packaged" ] ||
    fail "${#installed[@]} files installed, the package has $packaged"

# Started as the desktop's menu starts it: the entry's command, its field codes dropped,
# found on the standard PATH.
command=$(sed -n 's/^Exec=//p' "/usr/share/applications/$id.desktop" | sed 's/ *%[a-zA-Z]//g')
coproc XSERVER { exec python3 "$(dirname "$0")/../support/private_x.py" --serve 800x600x24; }
read -r display <&"${XSERVER[0]}"
env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$home" DISPLAY="$display" \
    sh -c "exec $command" >"$out_dir/start.log" 2>&1 &
app=$!
mapped=
for _ in $(seq 200); do
    window=$(DISPLAY="$display" xdotool search --onlyvisible --pid "$app" 2>/dev/null | head -n 1) || true
    if [ -n "$window" ] && DISPLAY="$display" xwininfo -id "$window" | grep -q 'Map State: IsViewable'; then
        mapped=yes
        break
    fi
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
done
if [ -n "$mapped" ]; then
    echo "started '$command' from the desktop entry; its window $window is mapped"
else
    fail "'$command' from the desktop entry showed no window: $(cat "$out_dir/start.log")"
fi
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
kill "$XSERVER_PID" 2>/dev/null || true
wait "$XSERVER_PID" 2>/dev/null || true

apt_get purge kalvetra >>"$out_dir/install.log" 2>&1 || fail "apt-get purge failed"
dpkg-query -W -f='${Status}' kalvetra 2>/dev/null | grep -q 'ok installed\|config-files' &&
    fail "kalvetra is still known to dpkg after the purge"
for file in "${installed[@]}"; do
    [ ! -e "$file" ] || fail "$file is left after the purge"
done
[ ! -e /usr/share/doc/kalvetra ] || fail "/usr/share/doc/kalvetra is left after the purge"
echo "installed ${#installed[@]} files, started, purged; none left"

if [ "$failures" -eq 0 ]; then
    echo "round trip test: passed"
else
    exit 1
fi
