#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks the installer as a lab's administrator uses it, in a private Wine session.

First its own tables, which say what Wine does not show (Wine puts even a per-machine shortcut
into the user's Start menu): per machine, 64-bit components into Program Files, Start-menu
shortcuts (the program, the teachers' guide, the page of the keys and the screen readers) that
are not advertised, their registry value under HKLM, the upgrade rows of its UpgradeCode (the
same version included, so that a rebuild replaces it), Restart Manager left out (an open program
is never closed), Bulgarian as the package's language, versions and short names of the files,
the Bulgarian texts that wixl alone would have left empty, the licences; everything the Linux
package gives its user (its files, as the host build installs them, and Qt's Bulgarian texts,
from a dependency) in the installer and the zip at its place in the program folder, or a reason
why Windows has none; the zip with the installer's files, the program's manifest. Then the round
trip: a silent install; the program's files, its entry among the installed programs (folder,
guide, comments, icon), the Start-menu shortcut starting the program; a rebuild of the same
version replacing it (one entry), then removed by the guide's script, which finds it by the
UpgradeCode, and the first build installed again; a newer version (the same installer with the minor version raised) replacing it in
place; the older one refused; a silent removal leaving nothing in Program Files, in the registry
or in HOME.

usage: msi_test.py WINDOWS_BUILD VERSION LAYOUT_JSON HOST_BUILD   (WINDOWS_BUILD: the folder
       of windows/build.sh; HOST_BUILD: the build whose installed files the Linux package
       holds; run under dbus-run-session)
"""
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from layout_export import Layout  # noqa: E402
from wine_session import WineSession, wait_for  # noqa: E402

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")

UNINSTALL = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
OWN_KEY = r"HKLM\Software\Kalvetra"
PROGRAMS_DIR = ("Program Files", "Kalvetra")
# Component attribute of a 64-bit component.
MSIDBCOMPONENTATTRIBUTES_64BIT = 256
# Upgrade attributes: migrate features, minimum and maximum version included.
UPGRADE_SAME_VERSION_TOO = 769
CYRILLIC = re.compile("[А-Яа-я]")
SHIPPED = {"COPYING.txt", "LGPL-3.txt", "README.txt", "qt6-base.txt",
           "gcc-mingw-w64-runtime.txt", "mingw-w64.txt"}

# For each file the Linux package installs for its user (as a pattern of its path below the
# prefix): the file of the Windows program folder that stands for it, or why there is none.
LINUX_FILES_ON_WINDOWS = [
    (r"bin/kalvetra", "Kalvetra.exe", None),
    (r"share/doc/kalvetra/([^/]+\.html)", r"\1", None),
    (r"share/doc/kalvetra/[^/]+\.md", None,
     "the Markdown of a page that ships as HTML, which Windows opens in a browser"),
    (r"share/applications/[^/]+\.desktop", None, "the Start-menu shortcuts stand for it"),
    (r"share/icons/hicolor/.+", None,
     "the icon is in Kalvetra.exe and in the installer's Icon table"),
    (r"share/metainfo/[^/]+\.xml", None, "AppStream is read by Linux software centres only"),
    (r"share/man/.+", None, "Windows has no manual pages; Kalvetra.exe --help says the same"),
]
# For each dependency the Linux package names itself (beside the computed libraries): the file
# of the program folder that brings the same, or why Windows needs none.
LINUX_DEPENDENCIES_ON_WINDOWS = {
    "qt6-translations-l10n": ("translations/qtbase_bg.qm", None),
    "fonts-liberation": (None, "Windows has the form's Times New Roman itself"),
    "fonts-liberation2": (None, "Windows has the form's Times New Roman itself"),
}


def table(msi, name):
    """A table of the MSI as a list of dicts (msiinfo export: names, types, key, then rows).
    msiinfo writes the streams of a binary column into a folder of its working directory."""
    with tempfile.TemporaryDirectory() as streams:
        lines = subprocess.run(["msiinfo", "export", os.path.abspath(msi), name], check=True,
                               capture_output=True, text=True, cwd=streams).stdout.splitlines()
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:]]


def long_name(value):
    return value.split("|")[-1]


def installed_paths(msi):
    """The path of every file of the installer in the program folder, with / between folders."""
    directories = {row["Directory"]: row for row in table(msi, "Directory")}
    component_folder = {row["Component"]: row["Directory_"] for row in table(msi, "Component")}

    def folder(directory):
        parts = []
        while directory != "INSTALLDIR":
            parts.insert(0, long_name(directories[directory]["DefaultDir"]))
            directory = directories[directory]["Directory_Parent"]
        return parts
    return sorted("/".join(folder(component_folder[row["Component_"]]) +
                           [long_name(row["FileName"])]) for row in table(msi, "File"))


def linux_package_on_windows(host_build, msi_paths):
    """Everything the Linux package gives its user is in the installer at its place, or has a
    reason in the tables above: its files as the host build installs them, and the
    dependencies debian/control names."""
    with tempfile.TemporaryDirectory() as prefix:
        subprocess.run(["cmake", "--install", host_build, "--prefix", prefix], check=True,
                       capture_output=True)
        linux = sorted(os.path.relpath(os.path.join(d, n), prefix)
                       for d, _, names in os.walk(prefix) for n in names)
    for path in linux:
        rules = [(m, place, why) for pattern, place, why in LINUX_FILES_ON_WINDOWS
                 for m in [re.fullmatch(pattern, path)] if m]
        assert rules, (f"the Linux package installs {path}: ship it on Windows too (and add it "
                       "to LINUX_FILES_ON_WINDOWS), or say there why Windows has none")
        match, place, _ = rules[0]
        if place:
            assert match.expand(place) in msi_paths, \
                f"the Linux package has {path}, the installer no {match.expand(place)}"
    with open(os.path.join(SOURCE, "debian", "control"), encoding="utf-8") as f:
        control = f.read()
    depends = re.search(r"^Depends:(.*(?:\n[ \t].*)*)", control, re.MULTILINE).group(1)
    named = [re.sub(r"\(.*?\)", "", alternative).strip()
             for item in depends.split(",") for alternative in item.split("|")]
    for package in (p for p in named if p and not p.startswith("${")):
        assert package in LINUX_DEPENDENCIES_ON_WINDOWS, (
            f"the Linux package depends on {package}: ship what it brings on Windows too (and "
            "add it to LINUX_DEPENDENCIES_ON_WINDOWS), or say there why Windows needs none")
        place, _ = LINUX_DEPENDENCIES_ON_WINDOWS[package]
        if place:
            assert place in msi_paths, \
                f"the Linux package depends on {package}, the installer has no {place}"


def check_tables(msi):
    properties = {row["Property"]: row["Value"] for row in table(msi, "Property")}
    assert properties.get("ALLUSERS") == "1", properties
    assert properties.get("REBOOT") == "ReallySuppress", properties
    # Without it a silent upgrade shuts an open Kalvetra down through Restart Manager; with it
    # the files in use wait for the next restart (3010). Only real Windows shows the effect.
    assert properties.get("MSIRESTARTMANAGERCONTROL") == "Disable", properties
    summary = subprocess.run(["msiinfo", "suminfo", msi], check=True, capture_output=True,
                             text=True).stdout
    assert "Template: x64;1026" in summary, summary
    files = {row["File"]: row for row in table(msi, "File")}
    for row in files.values():
        name = long_name(row["FileName"])
        short = row["FileName"].split("|")[0]
        assert re.fullmatch(r"[^.]{1,8}(\.[^.]{1,3})?", short), row
        if name.endswith((".exe", ".dll")):
            assert re.fullmatch(r"\d+\.\d+\.\d+\.\d+", row["Version"]) or \
                name.startswith(("libgcc", "libstdc++")), row  # GCC's DLLs carry no version
    assert files["KalvetraExe"]["Language"] == "1026", files["KalvetraExe"]
    assert SHIPPED <= {long_name(row["FileName"]) for row in files.values()}, files
    hashed = {row["File_"] for row in table(msi, "MsiFileHash")}
    assert not hashed & {f for f, row in files.items() if row["Version"]}, hashed
    shortcuts = {row["Shortcut"]: row for row in table(msi, "Shortcut")}
    assert set(shortcuts) == {"StartMenuShortcut", "GuideShortcut", "AccessibilityShortcut"}, \
        shortcuts
    for shortcut in shortcuts.values():
        assert shortcut["Directory_"] == "ProgramMenuFolder", shortcut
        # An advertised shortcut's target is a feature; these name the files.
        target = re.fullmatch(r"\[#(\w+)\]", shortcut["Target"])
        assert target and target.group(1) in files, shortcut
        assert CYRILLIC.search(shortcut["Description"]), shortcut
    assert long_name(shortcuts["StartMenuShortcut"]["Name"]) == "Kalvetra", shortcuts
    for shortcut, page in (("GuideShortcut", "teachers.html"),
                           ("AccessibilityShortcut", "accessibility.html")):
        assert CYRILLIC.search(shortcuts[shortcut]["Name"]), shortcuts
        assert long_name(files[shortcuts[shortcut]["Target"][2:-1]]["FileName"]) == page, \
            shortcuts
    registry = table(msi, "Registry")
    assert registry and all(row["Root"] == "2" for row in registry), registry  # 2: HKLM
    components = table(msi, "Component")
    assert all(int(row["Attributes"]) & MSIDBCOMPONENTATTRIBUTES_64BIT for row in components), \
        [row["Component"] for row in components]
    directories = {row["Directory"]: row for row in table(msi, "Directory")}
    assert directories["INSTALLDIR"]["Directory_Parent"] == "ProgramFiles64Folder", directories
    upgrades = {row["ActionProperty"]: row for row in table(msi, "Upgrade")}
    assert {row["UpgradeCode"] for row in upgrades.values()} == {properties["UpgradeCode"]}, \
        upgrades
    assert set(upgrades) == {"WIX_UPGRADE_DETECTED", "WIX_DOWNGRADE_DETECTED"}, upgrades
    same = upgrades["WIX_UPGRADE_DETECTED"]
    assert (same["VersionMax"], same["Attributes"]) == \
        (properties["ProductVersion"], str(UPGRADE_SAME_VERSION_TOO)), same
    # The Bulgarian texts, which wixl alone leaves empty.
    assert CYRILLIC.search(properties.get("ARPCOMMENTS", "")), properties
    conditions = table(msi, "LaunchCondition")
    assert all(CYRILLIC.search(row["Description"]) for row in conditions), conditions
    icons = [row["Name"] for row in table(msi, "Icon")]
    assert icons == [properties["ARPPRODUCTICON"]] and icons[0].endswith(".ico"), icons
    return properties


WINDOWS_10_AND_11 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"
IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE = 0x8000
BULGARIAN = 1026


def resource_languages(program):
    """The language of every resource of a PE file, by resource type: the .rsrc section's
    directory, three levels deep (type, name, language)."""
    pe = int.from_bytes(program[0x3C:0x40], "little")
    sections = int.from_bytes(program[pe + 6:pe + 8], "little")
    table = pe + 24 + int.from_bytes(program[pe + 20:pe + 22], "little")
    for at in range(table, table + 40 * sections, 40):
        if program[at:at + 8].rstrip(b"\0") == b".rsrc":
            base = int.from_bytes(program[at + 20:at + 24], "little")  # PointerToRawData
            break
    else:
        return {}

    def entries(offset):
        named, numbered = (int.from_bytes(program[base + offset + 12 + 2 * i:
                                                  base + offset + 14 + 2 * i], "little")
                           for i in range(2))
        for i in range(named + numbered):
            at = base + offset + 16 + 8 * i
            yield (int.from_bytes(program[at:at + 4], "little"),
                   int.from_bytes(program[at + 4:at + 8], "little") & 0x7FFFFFFF)
    return {kind: sorted({language for _, by_language in entries(names)
                          for language, _ in entries(by_language)})
            for kind, names in entries(0)}


def check_program(build, version, msi_paths):
    """The zip holds the installer's files, each at its place; the program's manifest: Windows
    10 and 11, run with the rights of whoever starts it; the program Terminal Server aware, its
    resources filed under Bulgarian."""
    with zipfile.ZipFile(os.path.join(build, f"kalvetra-{version}-win64.zip")) as packed:
        zipped = sorted(n for n in packed.namelist() if not n.endswith("/"))
    assert zipped == [f"Kalvetra/{path}" for path in msi_paths], (zipped, msi_paths)
    with open(os.path.join(build, "Kalvetra", "Kalvetra.exe"), "rb") as f:
        program = f.read()
    start, end = program.find(b"<assembly"), program.find(b"</assembly>")
    assert 0 <= start < end, "no application manifest in Kalvetra.exe"
    manifest = ElementTree.fromstring(program[start:end + len(b"</assembly>")])
    levels = [e.get("level") for e in manifest.iter()
              if e.tag.endswith("}requestedExecutionLevel")]
    systems = [e.get("Id") for e in manifest.iter() if e.tag.endswith("}supportedOS")]
    assert levels == ["asInvoker"] and systems == [WINDOWS_10_AND_11], (levels, systems)
    # The optional header follows the PE signature (4 bytes) and the file header (20); its
    # DllCharacteristics are at 70, for PE32 and PE32+ alike.
    pe = int.from_bytes(program[0x3C:0x40], "little")
    flags = int.from_bytes(program[pe + 24 + 70:pe + 24 + 72], "little")
    assert flags & IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE, f"DllCharacteristics {flags:#x}"
    languages = resource_languages(program)
    assert languages and all(found == [BULGARIAN] for found in languages.values()), \
        f"the program's resources by type and language: {languages}"


def rebuilt_installer(build, version, new_version, output):
    """The installer built again as windows/build.sh builds it, with another version or the
    same one (a new product code either way)."""
    with open(os.path.join(build, "cross", "kalvetra.wxs"), encoding="utf-8") as f:
        source = f.read()
    source = source.replace(f'Version="{version}"', f'Version="{new_version}"', 1)
    wxs = os.path.join(os.path.dirname(output), f"kalvetra-{new_version}.wxs")
    with open(wxs, "w", encoding="utf-8") as f:
        f.write(source)
    subprocess.run(["wixl", "--arch", "x64", "-D", "SourceDir=Kalvetra",
                    "-D", "Icon=cross/windows/kalvetra.ico", "-o", output, wxs, "runtime.wxs"],
                   cwd=build, check=True, capture_output=True)
    subprocess.run([sys.executable, os.path.join(SOURCE, "windows", "finish_msi.py"), output,
                    os.path.join(build, "Kalvetra")], check=True)
    return output


def reg_value(text):
    """A value of a .reg file: a string, a REG_EXPAND_SZ in hex(2), a dword."""
    if text.startswith('"'):
        return re.sub(r'\\(.)', r'\1', text[1:-1])
    if text.startswith("hex(2):"):
        data = bytes(int(b, 16) for b in text[7:].replace("\\", "").split(",") if b.strip())
        return data.decode("utf-16-le").rstrip("\0")
    if text.startswith("dword:"):
        return int(text[6:], 16)
    return text


def installed_entries(wine, scratch):
    """Every entry among the installed programs called Kalvetra, by its key: its values, read
    from regedit's export (reg query's output loses what the console's code page cannot say)."""
    export = os.path.join(scratch, "uninstall.reg")
    wine.run("regedit", "/E", wine.windows_path(export), UNINSTALL.replace(
        "HKLM", "HKEY_LOCAL_MACHINE"))
    with open(export, encoding="utf-16") as f:
        text = f.read().replace("\\\n  ", "")
    entries, key = {}, None
    for line in text.splitlines():
        if line.startswith("["):
            key = line.strip("[]")
        elif key and "=" in line and line.startswith('"'):
            name, value = line.split("=", 1)
            entries.setdefault(key, {})[name.strip('"')] = reg_value(value)
    os.remove(export)
    return {k: v for k, v in entries.items() if v.get("DisplayName") == "Kalvetra"}


def guide_removal_script(upgrade_code):
    """The removal script of the teachers' guide (its one vbscript block), which must name the
    installer's UpgradeCode."""
    with open(os.path.join(SOURCE, "docs", "teachers.md"), encoding="utf-8") as f:
        blocks = re.findall(r"^```vbscript\n(.*?)^```$", f.read(), re.MULTILINE | re.DOTALL)
    assert len(blocks) == 1, f"docs/teachers.md has {len(blocks)} vbscript blocks, not one"
    assert upgrade_code in blocks[0], f"the guide's removal script does not name {upgrade_code}"
    return blocks[0]


def check_removed(wine, scratch, folder):
    """Nothing of Kalvetra left: no program folder, entry, HKLM key or shortcut."""
    assert not os.path.exists(folder), sorted(os.listdir(folder))
    assert not installed_entries(wine, scratch), installed_entries(wine, scratch)
    assert wine.run("reg", "query", OWN_KEY, check=False).returncode != 0, "HKLM key left"
    links = [n for _, _, names in os.walk(wine.drive_c()) for n in names if n.endswith(".lnk")]
    assert not links, f"Start-menu shortcuts left: {links}"


def main():
    build, version, layout, host_build = sys.argv[1], sys.argv[2], Layout.load(sys.argv[3]), \
        sys.argv[4]
    msi = os.path.join(build, f"kalvetra-{version}-x64.msi")
    properties = check_tables(msi)
    product_files = [long_name(row["FileName"]) for row in table(msi, "File")]
    msi_paths = installed_paths(msi)
    linux_package_on_windows(host_build, msi_paths)
    check_program(build, version, msi_paths)

    with WineSession() as wine, tempfile.TemporaryDirectory() as scratch:
        msi_path = wine.windows_path(msi)
        wine.run("msiexec", "/i", msi_path, "/qn", "/norestart")
        folder = wine.drive_c(*PROGRAMS_DIR)
        present = {name for _, _, names in os.walk(folder) for name in names}
        assert set(product_files) <= present, sorted(set(product_files) - present)
        entries = installed_entries(wine, scratch)
        assert list(entries) == [f"HKEY_LOCAL_MACHINE\\{UNINSTALL[5:]}\\"
                                 f"{properties['ProductCode']}"], entries
        entry = next(iter(entries.values()))
        installed = "C:\\" + "\\".join(PROGRAMS_DIR) + "\\"
        expected = {"DisplayVersion": version, "Publisher": properties["Manufacturer"],
                    "Comments": properties["ARPCOMMENTS"], "InstallLocation": installed,
                    "HelpLink": installed + "teachers.html", "Language": 0x402}
        assert {k: entry.get(k) for k in expected} == expected, entry
        assert "msiexec" in entry.get("UninstallString", "").lower(), entry
        # Windows names the cached icon as DisplayIcon; Wine caches it without saying so.
        icon = wine.drive_c("windows", "Installer", properties["ProductCode"], "Kalvetra.ico")
        assert os.path.isfile(icon), sorted(os.listdir(os.path.dirname(icon)))

        links = {n: os.path.join(d, n) for d, _, names in os.walk(wine.drive_c())
                 for n in names if n.endswith(".lnk")}
        assert set(links) == {"Kalvetra.lnk", "Kalvetra – ръководство за учителя.lnk",
                              "Kalvetra – клавиатура и екранен четец.lnk"}, links
        link = "C:\\" + os.path.relpath(links["Kalvetra.lnk"], wine.drive_c()).replace("/", "\\")
        # start returns at once, leaving the program running: its output is not waited for.
        starter = wine.start("start", link)

        def windows():
            return subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                   layout.form["title"]],
                                  env=wine.env, capture_output=True, text=True).stdout.split()
        window = wait_for("the window started from the Start-menu shortcut", windows,
                          wine.x_state)[0]
        # The program's end is what counts, not the keystroke's status (see program_test.py).
        subprocess.run(["xdotool", "key", "--window", window, "alt+F4"], env=wine.env,
                       capture_output=True)
        assert starter.wait(timeout=60) == 0, "start failed"
        # The window goes before the program has ended; a program still running would keep
        # its files from being replaced or removed.
        wait_for("the window to close", lambda: not windows())
        wine.wait_idle()

        # A rebuild of the same version: a new product code, which replaces the installed one.
        rebuilt = rebuilt_installer(build, version, version, os.path.join(scratch, "again.msi"))
        rebuilt_code = {row["Property"]: row["Value"]
                        for row in table(rebuilt, "Property")}["ProductCode"]
        assert rebuilt_code != properties["ProductCode"], "the rebuild kept the product code"
        wine.run("msiexec", "/i", wine.windows_path(rebuilt), "/qn", "/norestart")
        entries = installed_entries(wine, scratch)
        assert [k.rsplit("\\", 1)[-1] for k in entries] == [rebuilt_code], \
            f"after the same version's rebuild: {list(entries)}"
        present = {name for _, _, names in os.walk(folder) for name in names}
        assert set(product_files) <= present, sorted(set(product_files) - present)

        # The guide's removal script, which finds the installed build by the UpgradeCode: the
        # rebuild's product code is not the one of the installer the lab may still have.
        script = os.path.join(scratch, "kalvetra-remove.vbs")
        with open(script, "w", encoding="ascii", newline="\r\n") as f:
            f.write(guide_removal_script(properties["UpgradeCode"]))
        removed = wine.run("cscript", "//nologo", wine.windows_path(script), check=False)
        assert removed.returncode == 0, f"the guide's removal script: {removed}"
        check_removed(wine, scratch, folder)
        wine.run("msiexec", "/i", msi_path, "/qn", "/norestart")

        major, minor, patch = version.split(".")
        newer = f"{major}.{int(minor) + 1}.{patch}"
        newer_msi = rebuilt_installer(build, version, newer, os.path.join(scratch, "newer.msi"))
        wine.run("msiexec", "/i", wine.windows_path(newer_msi), "/qn", "/norestart")
        versions = [e.get("DisplayVersion") for e in installed_entries(wine, scratch).values()]
        assert versions == [newer], f"after the upgrade: {versions}"
        refused = wine.run("msiexec", "/i", msi_path, "/qn", "/norestart", check=False)
        assert refused.returncode != 0, "the older version installed over the newer one"
        versions = [e.get("DisplayVersion") for e in installed_entries(wine, scratch).values()]
        assert versions == [newer], f"after the refused downgrade: {versions}"

        wine.run("msiexec", "/x", wine.windows_path(newer_msi), "/qn", "/norestart")
        check_removed(wine, scratch, folder)
        wine.stop()
        assert wine.home_contents() == [], wine.home_contents()
        print("Wine installer test: 1 passed, 0 failed")


if __name__ == "__main__":
    main()
