#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The README's two commands on a fresh machine of this machine's release: a minimal Debian root
# (tools/make_root.sh) that shares no cache with this machine, a fresh clone of this tree's
# committed HEAD in it, and a user who may sudo who runs, as the README says,
#   bash tools/dev.sh run     judged from outside: its window must map on an X server of this
#                             command's own; it is then ended by its PID
#   bash tools/dev.sh test    with CI set (on Debian 12 with its Debian 13 leg, nested)
# The root is bind-mounted on itself (so that its / is a mount point, as on a machine) in mount,
# PID, IPC, UTS and network namespaces of their own: its processes, X servers, buses and screen
# readers never meet this machine's. The network namespace reaches the archive through
# slirp4netns (user-mode NAT: no address, route or firewall rule of this machine changes), with
# this machine's loopback out of reach. Everything dies with this script, its mounts with the
# namespaces; the root is deleted at the end, also when a step fails or the run is interrupted.
#
# It prints each step's wall time and the root's size at the end (its peak: nothing is deleted
# before). KALVETRA_TEST_EXCLUDE is passed on to the test command; KALVETRA_FRESH_DIR is where the
# root is made (default /var/tmp; about 9 GB on Debian 12), KALVETRA_FRESH_LOGS where the two
# commands' logs go (default build/fresh).
#
# usage: bash tools/dev.sh fresh   (as root, or through sudo)
set -euo pipefail
cd "$(dirname "$0")/.."
tree=$PWD
if [ "$(id -u)" -ne 0 ]; then
    exec sudo env KALVETRA_TEST_EXCLUDE="${KALVETRA_TEST_EXCLUDE:-}" \
        KALVETRA_FRESH_DIR="${KALVETRA_FRESH_DIR:-}" KALVETRA_FRESH_LOGS="${KALVETRA_FRESH_LOGS:-}" \
        bash "$0" "$@"
fi
. /etc/os-release
. tools/install_missing.sh
# debootstrap (with the archive's keys and gpgv) for the root, util-linux and mount for the
# namespaces, iproute2 and slirp4netns for the network, Xvfb and xdotool to judge the window, git
# for the clone.
KALVETRA_APT_LOG=${TMPDIR:-/tmp}/kalvetra-fresh-apt.log \
    install_missing debootstrap debian-archive-keyring gpgv util-linux mount iproute2 slirp4netns \
    xvfb xdotool git

# Through sudo, git sees another user's repository: it is the developer's own tree, read only.
git() { command git -c safe.directory="*" "$@"; }
commit=$(git rev-parse HEAD)
work=$(mktemp -d "${KALVETRA_FRESH_DIR:-/var/tmp}/kalvetra-fresh.XXXXXX")
root=$work/root
running= slirp=
finish() {
    local status=$?
    [ -z "$running" ] || kill -KILL "$running" 2>/dev/null || true
    [ -z "$slirp" ] || kill -KILL "$slirp" 2>/dev/null || true
    wait 2>/dev/null || true
    [ "$status" -eq 0 ] || echo "fresh: failed or interrupted (exit status $status)" >&2
    # Every mount was made in the namespaces, which are gone: none may show here.
    if findmnt -rn -o TARGET | grep -qF "$work"; then
        echo "fresh: mounts left under $work, which is kept:" >&2
        findmnt -rn -o TARGET | grep -F "$work" >&2
    else
        rm -rf --one-file-system "$work"
    fi
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

seconds() { echo $(( $(date +%s) - $1 ))s; }
start=$(date +%s)
bash tools/make_root.sh "$VERSION_CODENAME" "$root" &
running=$!
wait "$running"
running=
echo "fresh: root made in $(seconds "$start")"

user=newcomer
home=/home/$user
# The user first (sudo's group is there already), then the clone in the user's home.
chroot "$root" useradd --create-home --shell /bin/bash --groups sudo "$user"
git clone --quiet --no-local "$tree" "$root$home/kalvetra"
echo "fresh: testing commit $commit (only what is committed is in the clone)"
printf 'nameserver 10.0.2.3\n' >"$root/etc/resolv.conf" # slirp4netns's DNS
printf '127.0.0.1 localhost\n127.0.1.1 kalvetra-fresh\n::1 localhost\n' >"$root/etc/hosts"

# The steps, in the namespaces: the X server and the judge run outside the root, on this
# machine's programs, with the root's /tmp as their own.
steps='
set -e
mount --bind "$ROOT" "$ROOT"
. "$TOOLS/root_mounts.sh"
mount_root_basics "$ROOT"
mount --bind "$ROOT/tmp" /tmp
hostname kalvetra-fresh
ip link set lo up
for i in $(seq 200); do ip -4 route show default | grep -q . && break; sleep 0.1; done
ip -4 route show default | grep -q . || { echo "fresh: no network in the namespace" >&2; exit 1; }
in_root() { chroot "$ROOT" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"; }
# As the user, with a login'"'"'s environment (a simple command, so that a job'"'"'s PID is the
# program'"'"'s once the commands exec).
as_user=(chroot "$ROOT" setpriv --reuid="$NEWCOMER" --regid="$NEWCOMER" --init-groups
    /usr/bin/env -i HOME="$HOME_DIR" USER="$NEWCOMER" LOGNAME="$NEWCOMER" LANG=C.UTF-8 TERM=dumb
    PATH=/usr/local/bin:/usr/bin:/bin)
seconds() { echo $(( $(date +%s) - $1 ))s; }

start=$(date +%s)
in_root bash -e -c "
    { apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends git sudo; } \
        >/var/log/kalvetra-prepare.log 2>&1 || { tail -n 20 /var/log/kalvetra-prepare.log >&2; exit 1; }
    printf \"%s ALL=(ALL:ALL) NOPASSWD: ALL\n\" $NEWCOMER >/etc/sudoers.d/$NEWCOMER
    chmod 440 /etc/sudoers.d/$NEWCOMER
    chown -R $NEWCOMER: $HOME_DIR
"
echo "fresh: git and sudo in the root, $NEWCOMER may sudo: $(seconds "$start")"

Xvfb :7 -screen 0 1280x1024x24 -nolisten tcp >/tmp/xvfb.log 2>&1 &
xvfb=$!
for i in $(seq 100); do [ -S /tmp/.X11-unix/X7 ] && break; sleep 0.1; done
echo "fresh: bash tools/dev.sh run (its log: run.log)"
start=$(date +%s)
"${as_user[@]}" DISPLAY=:7 bash -c "cd ~/kalvetra && exec bash tools/dev.sh run" >"$LOGS/run.log" 2>&1 &
program=$!
until DISPLAY=:7 xdotool search --onlyvisible --pid "$program" >/dev/null 2>&1; do
    kill -0 "$program" 2>/dev/null || {
        tail -n 30 "$LOGS/run.log" >&2
        echo "fresh: the run command ended without a window" >&2
        exit 1
    }
    [ $(( $(date +%s) - start )) -lt 3600 ] || { echo "fresh: no window after an hour" >&2; exit 1; }
    sleep 0.5
done
window=$(DISPLAY=:7 xdotool search --onlyvisible --pid "$program" | head -n 1)
echo "fresh: run: the window \"$(DISPLAY=:7 xdotool getwindowname "$window")\" mapped after $(seconds "$start")"
! grep -n "warning:" "$LOGS/run.log" || { echo "fresh: the run command'"'"'s build warns" >&2; exit 1; }
kill "$program"
wait "$program" 2>/dev/null || true
kill "$xvfb"
wait "$xvfb" 2>/dev/null || true

echo "fresh: CI=1 bash tools/dev.sh test (its log: test.log)"
start=$(date +%s)
status=0
"${as_user[@]}" CI=1 KALVETRA_TEST_EXCLUDE="$EXCLUDE" bash -c "cd ~/kalvetra && exec bash tools/dev.sh test" \
    >"$LOGS/test.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    tail -n 40 "$LOGS/test.log" >&2
    echo "fresh: the test command failed (exit status $status) after $(seconds "$start")" >&2
    exit 1
fi
grep -E "tests passed|^Debian 13 leg" "$LOGS/test.log" || true
echo "fresh: test: passed in $(seconds "$start")"
'

logs=${KALVETRA_FRESH_LOGS:-$tree/build/fresh}
mkdir -p "$logs"
ROOT=$root LOGS=$logs NEWCOMER=$user HOME_DIR=$home EXCLUDE="${KALVETRA_TEST_EXCLUDE:-}" \
TOOLS=$tree/tools \
setpriv --pdeathsig KILL \
    unshare --mount --pid --ipc --uts --net --fork --kill-child --mount-proc --propagation private \
    bash -c "$steps" &
running=$!
# slirp4netns joins the namespace's network only once unshare has made it.
for i in $(seq 100); do
    [ "$(readlink "/proc/$running/ns/net")" != "$(readlink /proc/self/ns/net)" ] && break
    sleep 0.05
done
[ "$(readlink "/proc/$running/ns/net")" != "$(readlink /proc/self/ns/net)" ] ||
    { echo "fresh: the network namespace did not come" >&2; exit 1; }
setpriv --pdeathsig KILL slirp4netns --configure --mtu=65520 --disable-host-loopback "$running" tap0 \
    >"$logs/slirp4netns.log" 2>&1 &
slirp=$!
wait "$running"
running=
echo "fresh: passed in $(seconds "$start"); the root at its largest: $(du -sxh "$root" | cut -f 1)"
