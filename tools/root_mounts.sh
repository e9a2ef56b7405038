# SPDX-License-Identifier: GPL-3.0-or-later
# mount_root_basics ROOT: the mounts a Debian root made by tools/make_root.sh needs to run
# programs in: /proc, /sys (read only, where the kernel lets a namespace mount it), /dev with a
# /dev/shm of its own, and a fresh /tmp and /run. To be called in a mount namespace of its own,
# whose end takes the mounts with it. Sourced inside the namespaces of tools/debian13.sh and
# tools/fresh.sh.
mount_root_basics() {
    local root=$1
    mount -t proc proc "$root/proc"
    mount -t sysfs -o ro sysfs "$root/sys" 2>/dev/null || true
    mount --rbind /dev "$root/dev"
    mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
    mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
    mount -t tmpfs -o mode=755 tmpfs "$root/run"
    mkdir -p "$root/run/lock"
}
