#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a cross-built Windows program under Wine with the Qt settings of its environment: Wine
# leaves the QT_ variables of the Unix environment out of a Windows program's, so they are set
# again inside it, through cmd. Qt's messages and test results go to the standard streams
# (without a console of its own, a Windows Qt program sends them to the debugger instead).
# The DLLs are found through WINEPATH, which the caller sets.
#
# usage: wine_run.sh PROGRAM.exe [ARGUMENT...]   (the Wine session is the caller's)
set -euo pipefail
line=
while IFS='=' read -r name value; do
    line+="set $name=$value&& "
done < <(env | grep -E '^QT_[A-Z_]+=' || true)
# Wine quotes a quoted word once more for cmd, which cmd does not read: the words go as they
# are, and none of them may hold a blank.
line+="set QT_FORCE_STDERR_LOGGING=1&& $(winepath -w "$1")"
shift
for argument in "$@"; do
    line+=" $argument"
done
exec wine cmd /c "$line"
