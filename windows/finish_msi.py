#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Finishes the installer that wixl built: writes into its tables what wixl cannot, with
msitools' msibuild, and reads every changed table back to see that it holds what was written.

wixl leaves out, or gets wrong:
- a rebuild of the same version replacing the installed one: its upgrade row leaves the
  version itself out, so two builds of one version would be installed side by side. Here the
  row takes the same version in (attributes 769: migrate features, minimum and maximum
  included), as a new product code of every build then replaces the same version in place;
- the entry among the installed programs: its custom actions run after InstallFinalize, where
  they do nothing, so the folder and the guide's path are set right after CostFinalize;
- Bulgarian text: wixl writes Cyrillic in a table as an empty string, without a warning, so
  every Bulgarian text of the tables is written here, with the database's code page 1251;
- the package's language in its summary (Bulgarian, 1026), the files' versions and languages
  (read from the version resources of the program and its DLLs; the hash table is for
  unversioned files only), and short names beside the long ones.

usage: finish_msi.py MSI PROGRAM_FOLDER
"""
import os
import re
import struct
import subprocess
import sys
import tempfile

CODEPAGE = 1251  # Cyrillic, for the Bulgarian texts
LANGUAGE = "1026"  # Bulgarian
# Upgrade attributes: migrate features, minimum version included, maximum version included.
UPGRADE_SAME_VERSION_TOO = 1 | 256 | 512

# The Bulgarian texts of the tables, by table and row key.
DOWNGRADE_MESSAGE = ("Вече е инсталирана по-нова версия на Kalvetra. За да инсталирате тази, "
                     "първо премахнете по-новата. / A newer version of Kalvetra is already "
                     "installed. To install this one, remove the newer one first.")
COMMENTS = ("Упражнение по история и информатика: девет дейци на българското "
            "националноосвободително движение и видовете им дейност")
PROGRAM_SHORTCUT = "Свържете девет дейци на българското националноосвободително движение с " \
                   "видовете им дейност"
GUIDE_SHORTCUT_NAME = "Kalvetra – ръководство за учителя"
GUIDE_SHORTCUT = "Как се инсталира и използва Kalvetra в училище (Kalvetra: the teachers' guide)"
ACCESSIBILITY_SHORTCUT_NAME = "Kalvetra – клавиатура и екранен четец"
ACCESSIBILITY_SHORTCUT = ("Как се работи с Kalvetra само с клавиатурата и с екранен четец "
                          "(Kalvetra with the keyboard and a screen reader)")

CUSTOM_ACTION_SET_PROPERTY = 51
COST_FINALIZE = 1000


class Table:
    """One table as msiinfo exports it: column names, column types, the table's name and key,
    then one row a line, tab-separated."""

    def __init__(self, msi, name):
        self.name = name
        text = subprocess.run(["msiinfo", "export", msi, name], check=True, capture_output=True,
                              encoding="utf-8").stdout
        lines = text.replace("\r\n", "\n").split("\n")
        self.columns = lines[0].split("\t")
        self.header = lines[:3]
        self.rows = [dict(zip(self.columns, line.split("\t"))) for line in lines[3:] if line]

    def idt(self):
        body = ["\t".join(row[c] for c in self.columns) for row in self.rows]
        return "\r\n".join(self.header + body) + "\r\n"

    def row(self, **match):
        found = [r for r in self.rows if all(r[k] == v for k, v in match.items())]
        if len(found) != 1:
            sys.exit(f"finish_msi.py: {self.name} has {len(found)} rows with {match}")
        return found[0]


def version_resource(path):
    """The file version and language of a PE file's version resource, or None."""
    with open(path, "rb") as f:
        data = f.read()
    start = data.find("VS_VERSION_INFO".encode("utf-16-le"))
    fixed = data.find(b"\xbd\x04\xef\xfe", start) if start >= 0 else -1
    if fixed < 0:
        return None
    most, least = struct.unpack_from("<II", data, fixed + 8)
    version = f"{most >> 16}.{most & 0xFFFF}.{least >> 16}.{least & 0xFFFF}"
    key = "Translation\0".encode("utf-16-le")
    at = data.find(key, fixed)
    language = "0"
    if at >= 0:
        at = (at + len(key) + 3) & ~3  # the value is aligned to 4 bytes
        language = str(struct.unpack_from("<H", data, at)[0])
    return version, language


def is_short_name(name):
    return re.fullmatch(r"[A-Za-z0-9_$~!#%&'()@^`{}-]{1,8}(\.[A-Za-z0-9_$~!#%&'()@^`{}-]{1,3})?",
                        name) is not None


def short_name(name, taken):
    """An 8.3 name for a long one, unique among those taken (in one folder)."""
    stem, _, extension = name.rpartition(".") if "." in name else (name, "", "")
    stem, extension = (re.sub(r"[^A-Z0-9_]", "", part.upper()) for part in (stem, extension))
    for number in range(1, 10):
        candidate = f"{stem[:6]}~{number}" + (f".{extension[:3]}" if extension else "")
        if candidate.upper() not in taken:
            taken.add(candidate.upper())
            return candidate
    sys.exit(f"finish_msi.py: no short name left for {name}")


def with_short_name(value, taken):
    """A Filename or DefaultDir value ('long' or 'short|long') with its short name."""
    if "|" in value or is_short_name(value):
        taken.add(value.split("|")[0].upper())
        return value
    return f"{short_name(value, taken)}|{value}"


def finish(msi, folder):
    # The tables changed here, by name.
    t = {name: Table(msi, name) for name in
         ("Property", "Upgrade", "LaunchCondition", "Shortcut", "File", "Directory",
          "MsiFileHash", "Component", "CustomAction", "InstallExecuteSequence")}

    t["Upgrade"].row(ActionProperty="WIX_UPGRADE_DETECTED")["Attributes"] = \
        str(UPGRADE_SAME_VERSION_TOO)
    t["LaunchCondition"].row(Condition="NOT WIX_DOWNGRADE_DETECTED")["Description"] = \
        DOWNGRADE_MESSAGE
    t["Property"].rows.append({"Property": "ARPCOMMENTS", "Value": COMMENTS})
    t["Shortcut"].row(Shortcut="StartMenuShortcut")["Description"] = PROGRAM_SHORTCUT
    guide = t["Shortcut"].row(Shortcut="GuideShortcut")
    pages = [(guide, GUIDE_SHORTCUT_NAME, GUIDE_SHORTCUT),
             (t["Shortcut"].row(Shortcut="AccessibilityShortcut"), ACCESSIBILITY_SHORTCUT_NAME,
              ACCESSIBILITY_SHORTCUT)]
    named = {r["Name"].split("|")[0].upper() for r in t["Shortcut"].rows
             if r not in [page for page, _, _ in pages]}
    for page, name, description in pages:
        page["Description"] = description
        page["Name"] = f"{short_name(name, named)}|{name}"
    # The entry among the installed programs: its folder and its help (the guide the Start
    # menu has), set as soon as the folders are known.
    arp = [("SetARPINSTALLLOCATION", "ARPINSTALLLOCATION", "[INSTALLDIR]"),
           ("SetARPHELPLINK", "ARPHELPLINK", guide["Target"])]
    for number, (action, prop, value) in enumerate(arp, start=1):
        t["CustomAction"].rows.append({"Action": action, "Type": str(CUSTOM_ACTION_SET_PROPERTY),
                                       "Source": prop, "Target": value, "ExtendedType": ""})
        t["InstallExecuteSequence"].rows.append({"Action": action, "Condition": "",
                                                 "Sequence": str(COST_FINALIZE + number)})

    # Short names, one set a folder.
    taken = {}
    for row in t["Directory"].rows:
        if row["DefaultDir"] not in (".", "SourceDir"):
            row["DefaultDir"] = with_short_name(row["DefaultDir"],
                                                taken.setdefault(row["Directory_Parent"], set()))
    directory_of = {row["Component"]: row["Directory_"] for row in t["Component"].rows}
    for row in t["File"].rows:
        row["FileName"] = with_short_name(row["FileName"],
                                          taken.setdefault(directory_of[row["Component_"]], set()))
    # Where each file is in the program folder, by the directory tree.
    parent = {row["Directory"]: row for row in t["Directory"].rows}

    def folder_path(directory):
        parts = []
        while directory != "INSTALLDIR":
            parts.insert(0, parent[directory]["DefaultDir"].split("|")[-1])
            directory = parent[directory]["Directory_Parent"]
        return parts
    versioned = set()
    for row in t["File"].rows:
        found = version_resource(os.path.join(folder,
                                              *folder_path(directory_of[row["Component_"]]),
                                              row["FileName"].split("|")[-1]))
        if found:
            row["Version"], row["Language"] = found
            versioned.add(row["File"])
    t["MsiFileHash"].rows = [r for r in t["MsiFileHash"].rows if r["File_"] not in versioned]

    with tempfile.TemporaryDirectory() as scratch:
        names = ["_ForceCodepage"]
        with open(os.path.join(scratch, "_ForceCodepage.idt"), "w", encoding="utf-8",
                  newline="") as f:
            f.write(f"\r\n\r\n{CODEPAGE}\t_ForceCodepage\r\n")
        for name, table in t.items():
            with open(os.path.join(scratch, f"{name}.idt"), "w", encoding="utf-8",
                      newline="") as f:
                f.write(table.idt())
            names.append(name)
        command = ["msibuild", msi]
        for name in names:
            command += ["-i", os.path.join(scratch, f"{name}.idt")]
        subprocess.run(command, check=True)
    summary = subprocess.run(["msiinfo", "suminfo", msi], check=True, capture_output=True,
                             encoding="utf-8").stdout
    field = dict(line.split(": ", 1) for line in summary.splitlines() if ": " in line)
    platform = field["Template"].split(";")[0]
    subprocess.run(["msibuild", msi, "-s", field["Subject"], field["Author"],
                    f"{platform};{LANGUAGE}", field["Revision number (UUID)"]], check=True)

    # Read back: every changed table as written, the Bulgarian texts above all.
    for name, table in t.items():
        written = Table(msi, name)
        if sorted(map(str, written.rows)) != sorted(map(str, table.rows)):
            lost = [r for r in table.rows if r not in written.rows]
            sys.exit(f"finish_msi.py: the table {name} reads back otherwise: {lost}")
    summary = subprocess.run(["msiinfo", "suminfo", msi], check=True, capture_output=True,
                             encoding="utf-8").stdout
    if f"Template: {platform};{LANGUAGE}" not in summary:
        sys.exit(f"finish_msi.py: the summary's languages are not {LANGUAGE}:\n{summary}")


if __name__ == "__main__":
    finish(sys.argv[1], sys.argv[2])
