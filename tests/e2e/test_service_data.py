"""Security descriptors and named streams given to vokpack on the command line: the
Windows module puts them on what it extracts (read back with GetFileSecurity through
vok-driver), the Linux module passes them over and extracts the rest."""
import os
import re
import struct
import subprocess

import pytest

from conftest import RUNNER, WINE, build_installer, run_installer, tree, vokpack


def sid(authority, *subs):
    return bytes([1, len(subs), 0, 0, 0, 0, 0, authority]) + b"".join(struct.pack("<I", s) for s in subs)


EVERYONE = sid(1, 0)
ADMINISTRATORS = sid(5, 32, 544)


def open_to_everyone():
    """Self-relative: owner and group Administrators, a DACL letting Everyone do anything
    (no file or folder has that by default, so reading it back shows it was applied)."""
    ace = struct.pack("<BBHI", 0, 0, 8 + len(EVERYONE), 0x1F01FF) + EVERYONE
    acl = struct.pack("<BBHHH", 2, 0, 8 + len(ace), 1, 0) + ace
    owner = 20
    group = owner + len(ADMINISTRATORS)
    dacl = group + len(ADMINISTRATORS)
    header = struct.pack("<BBHIIII", 1, 0, 0x8004, owner, group, 0, dacl)
    return header + ADMINISTRATORS + ADMINISTRATORS + acl


def dacl_of(path):
    driver = os.environ.get("VOK_DRIVER", "")
    assert driver and os.path.isfile(driver), "vok-driver is not built"
    result = subprocess.run([WINE, driver, "dacl", "Z:" + str(path).replace("/", "\\")],
                            capture_output=True, text=True, timeout=120)
    assert result.returncode == 0, result.stderr
    return result.stdout.strip().replace("\r", "").split("dacl=", 1)[1]


def everyone_may_write(sddl):
    for ace in re.findall(r"\(([^)]*)\)", sddl):
        kind, _, rights, _, _, account = ace.split(";")[:6]
        if kind != "A" or account != "WD":
            continue
        if rights.startswith("0x") and int(rights, 16) & 0x2:
            return True
        if any(r in rights for r in ("FA", "FW", "GA", "GW")):
            return True
    return False


def test_descriptors_and_streams_reach_windows_and_are_passed_over_elsewhere(work):
    src = work / "src"
    (src / "docs").mkdir()
    (src / "docs" / "a.txt").write_bytes(b"main data")
    (src / "b.txt").write_bytes(b"plain")
    (work / "open.sd").write_bytes(open_to_everyone())
    (work / "zone.txt").write_bytes(b"[ZoneTransfer]\r\nZoneId=3\r\n")
    setup = build_installer(src, work / "dist" / "setup.exe", "-m", "3",
                            "--security", f"docs*={work / 'open.sd'}",
                            "--stream", f"docs/a.txt:Zone.Identifier={work / 'zone.txt'}")

    result = run_installer(setup, work / "dest")

    assert result.code == 0, result
    dest = work / "dest"
    assert (dest / "docs" / "a.txt").read_bytes() == b"main data"
    assert (dest / "b.txt").read_bytes() == b"plain"
    if RUNNER == "native":
        assert tree(dest) == tree(src)
        return
    for name, opened in (("docs", True), ("docs/a.txt", True), ("b.txt", False)):
        assert everyone_may_write(dacl_of(dest / name)) == opened, name
    # Wine keeps a named stream as a file of its own beside the main one.
    stream = dest / "docs" / "a.txt:Zone.Identifier:$DATA"
    assert stream.read_bytes() == b"[ZoneTransfer]\r\nZoneId=3\r\n"


@pytest.mark.parametrize("option, value, message", [
    ("--security", "*={sd}", None),
    ("--security", "*={text}", "not a self-relative security descriptor"),
    ("--security", "nothing*={sd}", "no entry matches nothing*"),
    ("--security", "{sd}", "--security takes PATTERN=FILE"),
    ("--stream", "a.txt:s={text}", None),
    ("--stream", "a.txt:a/b={text}", "not a stream name"),
    ("--stream", "missing.txt:s={text}", "no entry is named missing.txt"),
    ("--stream", "a.txt={text}", "--stream takes ENTRY:NAME=FILE"),
])
def test_vokpack_checks_descriptors_and_stream_names(work, option, value, message):
    (work / "src" / "a.txt").write_bytes(b"a")
    (work / "open.sd").write_bytes(open_to_everyone())
    (work / "text.txt").write_text("O:BAG:BAD:(A;;FA;;;WD)")
    value = value.format(sd=work / "open.sd", text=work / "text.txt")
    result = vokpack("create", "-o", work / "dist" / "a.vok", option, value, str(work / "src") + "/.",
                     check=False)
    if message is None:
        assert result.returncode == 0, result.stderr
    else:
        assert result.returncode == 1
        assert message in result.stderr
