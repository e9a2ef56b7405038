#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Signs Windows files in place (Authenticode, SHA-256) with osslsigncode, when a certificate is
# given; without one it does nothing. windows/build.sh signs the program before it is packed and
# the installer as its last step.
#   KALVETRA_SIGN_PKCS12         the PKCS#12 file (.p12, .pfx) with the certificate and its key
#   KALVETRA_SIGN_PASSWORD_FILE  a file holding its password, or
#   KALVETRA_SIGN_PASSWORD       the password itself
#   KALVETRA_SIGN_TIMESTAMP      an RFC 3161 timestamp server's address (optional; it needs the
#                                network)
# The password reaches osslsigncode through a pipe or the file, never on a command line nor in
# its environment, and nothing here prints it.
#
# usage: bash windows/sign.sh FILE...
set -euo pipefail
[ -n "${KALVETRA_SIGN_PKCS12:-}" ] || exit 0
password=${KALVETRA_SIGN_PASSWORD_FILE:-}
if [ -z "$password" ]; then
    if [ -z "${KALVETRA_SIGN_PASSWORD+set}" ]; then
        echo "windows/sign.sh: KALVETRA_SIGN_PKCS12 needs KALVETRA_SIGN_PASSWORD_FILE or" \
             "KALVETRA_SIGN_PASSWORD" >&2
        exit 1
    fi
fi
timestamp=()
[ -n "${KALVETRA_SIGN_TIMESTAMP:-}" ] && timestamp=(-ts "$KALVETRA_SIGN_TIMESTAMP")
for file in "$@"; do
    if [ -n "$password" ]; then
        source_of_password=$password
    else
        # A fresh pipe for each file: osslsigncode reads it to its end.
        exec 3< <(printf '%s' "$KALVETRA_SIGN_PASSWORD")
        source_of_password=/dev/fd/3
    fi
    log=$(env -u KALVETRA_SIGN_PASSWORD osslsigncode sign -pkcs12 "$KALVETRA_SIGN_PKCS12" -readpass "$source_of_password" \
              -h sha256 -n Kalvetra "${timestamp[@]}" -in "$file" -out "$file.signed" 2>&1) || {
        printf '%s\n' "$log" >&2
        rm -f "$file.signed"
        echo "windows/sign.sh: osslsigncode could not sign $file" >&2
        exit 1
    }
    mv "$file.signed" "$file"
    echo "windows/sign.sh: signed $file"
done
