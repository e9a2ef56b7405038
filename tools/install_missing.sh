# SPDX-License-Identifier: GPL-3.0-or-later
# install_missing PACKAGE...: installs, with apt, those of the Debian packages named that are not
# installed yet (through sudo where this is not root), without their Recommends: each list names
# what it needs. It prints one line with what it installs; apt's own output goes to
# build/apt.log (or $KALVETRA_APT_LOG), whose end is printed when apt fails.
# Sourced by tools/dev.sh, tools/debian13.sh and tools/fresh.sh.
install_missing() {
    local missing=() package
    local -A seen=()
    for package in "$@"; do
        [ -z "${seen[$package]:-}" ] || continue
        seen[$package]=1
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=() log=${KALVETRA_APT_LOG:-$PWD/build/apt.log}
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    mkdir -p "$(dirname "$log")"
    echo "Installing ${#missing[@]} Debian packages and what they need (apt's log: $log): ${missing[*]}"
    {
        "${sudo[@]}" apt-get update -q &&
            "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
                apt-get install -y -q --no-install-recommends "${missing[@]}"
    } >"$log" 2>&1 || {
        tail -n 20 "$log" >&2
        echo "apt-get failed installing: ${missing[*]} (its log: $log)" >&2
        return 1
    }
}
