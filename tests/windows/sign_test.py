#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Signs the Windows build's program and installer as windows/build.sh does (windows/sign.sh),
with a throw-away certificate made here: the password given in a file and in the environment,
a wrong password refused; osslsigncode verifies both files against the certificate, the
unsigned ones fail that check, no password shows in what the signing printed, and the signed
installer installs and is removed under Wine.

usage: sign_test.py WINDOWS_BUILD VERSION   (run under dbus-run-session)
"""
import os
import secrets
import shutil
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [here, os.path.join(here, "..", "support")]
from checks import check, finish  # noqa: E402
from wine_session import WineSession  # noqa: E402

SIGN = os.path.join(here, "..", "..", "windows", "sign.sh")


def verified(path, certificate):
    done = subprocess.run(["osslsigncode", "verify", "-CAfile", certificate, "-in", path],
                          capture_output=True, text=True)
    return done.returncode == 0, done.stdout + done.stderr


def main():
    build, version = sys.argv[1], sys.argv[2]
    originals = [os.path.join(build, "Kalvetra", "Kalvetra.exe"),
                 os.path.join(build, f"kalvetra-{version}-x64.msi")]
    with tempfile.TemporaryDirectory() as scratch:
        password = secrets.token_urlsafe(16)
        password_file = os.path.join(scratch, "password")
        with open(password_file, "w") as f:
            f.write(password)
        key, certificate = os.path.join(scratch, "key.pem"), os.path.join(scratch, "cert.pem")
        pkcs12 = os.path.join(scratch, "signing.p12")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                        "-out", certificate, "-days", "2", "-subj", "/CN=Kalvetra test signing",
                        "-addext", "extendedKeyUsage=codeSigning"], check=True,
                       capture_output=True)
        subprocess.run(["openssl", "pkcs12", "-export", "-inkey", key, "-in", certificate,
                        "-out", pkcs12, "-passout", f"file:{password_file}"], check=True,
                       capture_output=True)
        for original in originals:
            ok, said = verified(original, certificate)
            check(f"{os.path.basename(original)} unsigned fails the check", not ok, said)

        env = {k: v for k, v in os.environ.items() if not k.startswith("KALVETRA_SIGN_")}
        env["KALVETRA_SIGN_PKCS12"] = pkcs12
        cases = {"password from a file": {"KALVETRA_SIGN_PASSWORD_FILE": password_file},
                 "password from the environment": {"KALVETRA_SIGN_PASSWORD": password},
                 "wrong password": {"KALVETRA_SIGN_PASSWORD": password + "x"},
                 "no password": {}}
        signed = {}
        for case, given in cases.items():
            folder = os.path.join(scratch, case.replace(" ", "-"))
            os.mkdir(folder)
            files = [shutil.copy(original, folder) for original in originals]
            done = subprocess.run(["bash", SIGN, *files], env=dict(env, **given),
                                  capture_output=True, text=True)
            said = done.stdout + done.stderr
            check(f"{case}: no password in what was printed", password not in said, said)
            if case.startswith("password"):
                check(f"{case}: signed", done.returncode == 0, said)
                for path in files:
                    ok, said = verified(path, certificate)
                    check(f"{case}: {os.path.basename(path)} verifies", ok, said)
                signed[case] = files
            else:
                check(f"{case}: refused", done.returncode != 0, said)
                check(f"{case}: the files left as they were", all(
                    open(a, "rb").read() == open(b, "rb").read()
                    for a, b in zip(files, originals)), "")

        _, msi = signed["password from the environment"]
        with WineSession() as wine:
            installed = wine.run("msiexec", "/i", wine.windows_path(msi), "/qn", "/norestart",
                                 check=False)
            check("the signed installer installs", installed.returncode == 0,
                  installed.stdout + installed.stderr)
            program = wine.drive_c("Program Files", "Kalvetra", "Kalvetra.exe")
            removed = wine.run("msiexec", "/x", wine.windows_path(msi), "/qn", "/norestart",
                               check=False)
            check("the signed installer is removed", removed.returncode == 0 and
                  not os.path.exists(program), removed.stdout + removed.stderr)
    finish("Wine signing test", 18)


if __name__ == "__main__":
    main()
