"""Installers that carry a script: the phases before and after extraction, run natively or
the Windows module under Wine. Programs the script starts are small reporters (a shell
script natively, a batch file under Wine) that write what they received into a file."""
import configparser
import os
import shlex
import shutil
import subprocess
import time
from pathlib import Path

import pytest

from conftest import (RUNNER, WINE, build_installer, file_block, native_only, run_installer,
                      tree, vokpack)

WINDOWS = RUNNER == "wine"


def host_path(path):
    """A path as the module sees it."""
    return "Z:" + str(path).replace("/", "\\") if WINDOWS else str(path)


def reporter(folder, stem, report, extra=""):
    """Writes a program that records its arguments, its folder and sfxname into report;
    returns its file name."""
    if WINDOWS:
        name = stem + ".bat"
        target = host_path(report)
        (folder / name).write_text(
            "@echo off\r\n"
            f'echo args:%* > "{target}"\r\n'
            f'cd >> "{target}"\r\n'
            f'echo sfx:%sfxname% >> "{target}"\r\n' + extra.replace("REPORT", target),
            newline="")
    else:
        name = stem + ".sh"
        (folder / name).write_text(
            "#!/bin/sh\n"
            f'r={shlex.quote(str(report))}\n'
            'echo "args:$*" > "$r"\npwd >> "$r"\necho "sfx:$sfxname" >> "$r"\n'
            + extra.replace("REPORT", '"$r"'))
    return name


def wait_for(path, seconds=20):
    for _ in range(seconds * 10):
        if path.exists() and path.read_text(errors="replace").count("\n") >= 3:
            return path.read_text(errors="replace")
        time.sleep(0.1)
    return None


@pytest.fixture
def env(work):
    """Home, configuration and temporary folders of the test's own."""
    for name in ("home", "tmp"):
        (work / name).mkdir()
    if WINDOWS:
        return {"WINEDLLOVERRIDES": "mscoree,mshtml,winemenubuilder.exe="}
    return {"HOME": work / "home", "TMPDIR": work / "tmp", "XDG_CONFIG_HOME": None,
            "XDG_DATA_HOME": None}


def installer_with(work, script, *options):
    (work / "script.txt").write_text(script.replace("\n", "\r\n"), newline="")
    return build_installer(work / "src", work / "dist" / "setup.exe", "--comment",
                           work / "script.txt", *options)


def test_silent_install_with_path_overwrite_and_setup(work, env):
    report = work / "report.txt"
    dest = work / "dest" / "app"
    (work / "src" / "payload.txt").write_text("new")
    program = reporter(work / "src", "setup", report)
    dest.mkdir()
    (dest / "payload.txt").write_text("old")
    setup = installer_with(work, f'Path="{host_path(dest)}"\nOverwrite=1\nSetup={program} -a\n')
    result = run_installer(setup, work, env=env)
    assert result.code == 0, result
    assert (dest / "payload.txt").read_text() == "new"
    got = wait_for(report)
    assert got is not None, result
    args, folder, sfx = got.splitlines()[:3]
    assert args.split(":", 1)[1].split() == ["-a", "/s"]
    assert folder.strip().lower() == host_path(dest).lower()
    assert sfx.strip().lower() == "sfx:" + host_path(setup).lower()


def test_presetup_runs_before_extraction_and_delete_removes_old_files(work, env):
    report = work / "report.txt"
    dest = work / "dest"
    (work / "src" / "payload.txt").write_text("new")
    if WINDOWS:
        extra = "if exist payload.txt (echo payload:present >> REPORT) else (echo payload:absent >> REPORT)\r\n"
    else:
        extra = '[ -e payload.txt ] && echo payload:present >> REPORT || echo payload:absent >> REPORT\n'
    program = reporter(dest, "pre", report, extra)
    for name in ("a.tmp", "b.tmp", "keep.txt"):
        (dest / name).write_text(name)
    (dest / "cache.tmp").mkdir()
    (dest / "cache.tmp" / "x").write_text("x")
    setup = installer_with(work, f"Delete=*.tmp\nPresetup={program}\n")
    result = run_installer(setup, dest, env=env)
    assert result.code == 0, result
    assert "payload:absent" in report.read_text(), report.read_text()
    assert sorted(p.name for p in dest.iterdir()) == sorted(["keep.txt", "payload.txt", program])


@native_only("with errors the Windows module waits for the user (dialog tests)")
def test_errors_keep_setup_from_running(work, env):
    report = work / "report.txt"
    (work / "src" / "a.txt").write_bytes(b"payload" * 100)
    program = reporter(work / "src", "setup", report)
    setup = installer_with(work, f"Setup={program}\n")
    data = bytearray(setup.read_bytes())
    block = file_block(data, "a.txt")
    data[block.data_offset] ^= 0xFF  # the file's CRC no longer matches
    setup.write_bytes(bytes(data))
    result = run_installer(setup, work / "dest", env=env)
    assert result.code == 3, result
    time.sleep(1.5)
    assert not report.exists()


def test_temp_mode_runs_setup_in_a_temporary_folder_and_removes_it(work, env):
    report = work / "report.txt"
    (work / "src" / "payload.txt").write_text("p")
    extra = ("if exist payload.txt (echo payload:present >> REPORT)\r\n" if WINDOWS
             else "[ -e payload.txt ] && echo payload:present >> REPORT\nsleep 1\n")
    program = reporter(work / "src", "setup", report, extra)
    setup = installer_with(work, f"TempMode=Install it?,Question\nSetup={program}\n")
    result = run_installer(setup, work / "dest", env=env)
    assert result.code == 0, result
    lines = report.read_text(errors="replace").splitlines()
    assert "payload:present" in [line.strip() for line in lines]
    folder = lines[1].strip()
    assert Path(folder if not WINDOWS else winepath(folder)).name.startswith("VokSFX")
    if not WINDOWS:
        assert Path(folder).parent == work / "tmp"
    assert not Path(folder if not WINDOWS else winepath(folder)).exists()
    assert tree(work / "dest") == {}


@native_only("Wine takes its temporary folder from the prefix's registry, not from TMP or "
             "TEMP; the unit test TempMode.AFolderThatCannotBeMadeStopsTheRun runs under Wine")
def test_temp_mode_without_a_temporary_folder_extracts_nothing(work, env):
    """The private folder cannot be made: the run stops with an error instead of
    extracting into the folder it was started from, and removes nothing there, even where
    that folder's name starts like a temporary folder's."""
    (work / "src" / "payload.txt").write_text("new")
    setup = installer_with(work, "TempMode\nOverwrite=1\n")
    start = work / "VokSFXmine"
    start.mkdir()
    (start / "payload.txt").write_text("mine")
    (start / "notes.txt").write_text("notes")
    env = dict(env, TMPDIR=work / "no-such-tmp")
    result = run_installer(setup, start, env=env)
    assert result.code == 9, result
    assert tree(start) == {"payload.txt": b"mine", "notes.txt": b"notes"}, result


def winepath(windows_path):
    out = subprocess.run([WINE, "winepath", "-u", windows_path], capture_output=True,
                         text=True)
    return out.stdout.strip()


@native_only()
def test_declined_temp_mode_question_extracts_nothing(work, env):
    (work / "src" / "payload.txt").write_text("p")
    setup = installer_with(work, "TempMode=Install it?,Question\n")
    result = run_installer(setup, work / "dest", args=(), answers="n\n", env=env)
    assert result.code == 255, result
    assert "Install it?" in result.output
    assert list((work / "tmp").iterdir()) == []


@native_only()
def test_declined_licence_extracts_nothing(work, env):
    (work / "src" / "payload.txt").write_text("p")
    setup = installer_with(work, "License=Terms\n{\nYou agree.\n}\n")
    result = run_installer(setup, work / "dest", args=(), answers="d\n", env=env)
    assert result.code == 255, result
    assert "You agree." in result.output and "Terms" in result.output
    assert tree(work / "dest") == {}
    accepted = run_installer(setup, work / "dest", args=(), answers="a\n\n", env=env)
    assert accepted.code == 0, accepted
    assert (work / "dest" / "payload.txt").exists()


@native_only()
def test_save_path_offers_the_chosen_folder_next_time(work, env):
    (work / "src" / "payload.txt").write_text("p")
    default, chosen = work / "dest" / "default", work / "dest" / "chosen"
    setup = installer_with(work, f"SavePath\nOverwrite=1\nPath={default}\n")
    first = run_installer(setup, work, args=(), answers=f"{chosen}\n", env=env)
    assert first.code == 0, first
    second = run_installer(setup, work, env=env)
    assert second.code == 0, second
    assert (chosen / "payload.txt").exists() and not default.exists()
    store = (work / "home" / ".config" / "vok-sfx" / "destinations").read_text()
    assert store == f"{str(default).replace('/', '%')}={chosen}\n"


@pytest.mark.skipif(not WINDOWS, reason="the registry of the Windows module")
def test_save_path_is_kept_in_the_registry(work, env):
    (work / "src" / "payload.txt").write_text("p")
    default, chosen = work / "dest" / "default", work / "dest" / "chosen"
    setup = installer_with(work, f"SavePath\nPath={host_path(default)}\n")
    value = host_path(default).replace(":", "%").replace("\\", "%")
    key = "HKCU\\Software\\Ombrix SFX"
    first = run_installer(setup, work, env=env)
    assert first.code == 0, first
    query = subprocess.run([WINE, "reg", "query", key, "/v", value], capture_output=True,
                           text=True, env={**os.environ, **env})
    assert host_path(default).lower() in query.stdout.lower(), query.stdout
    subprocess.run([WINE, "reg", "add", key, "/v", value, "/d", host_path(chosen), "/f"],
                   check=True, capture_output=True, env={**os.environ, **env})
    second = run_installer(setup, work, env=env)
    assert second.code == 0, second
    assert (chosen / "payload.txt").exists()
    subprocess.run([WINE, "reg", "delete", key, "/v", value, "/f"], capture_output=True,
                   env={**os.environ, **env})


@native_only("desktop entries of the POSIX module")
def test_shortcuts_are_valid_desktop_entries(work, env):
    report = work / "report.txt"
    dest = work / "dest"
    program = reporter(work / "src", "tool", report)
    setup = installer_with(work, f"Shortcut=D,{program},,The tool,Tool\n"
                                 f"Shortcut=P,{program} --menu,Vendor\\Suite,,Tool\n")
    result = run_installer(setup, dest, env=env)
    assert result.code == 0, result
    desktop = work / "home" / "Desktop" / "Tool.desktop"
    menu = work / "home" / ".local" / "share" / "applications" / "Vendor" / "Suite" / "Tool.desktop"
    for path in (desktop, menu):
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(path)
        section = entry["Desktop Entry"]
        assert section["Type"] == "Application" and section["Name"] == "Tool"
        assert section["Path"] == str(dest)
        assert os.access(path, os.X_OK)
        words = shlex.split(section["Exec"])
        assert words[0] == str(dest / program)
        subprocess.run(words, cwd=section["Path"], check=True)
        assert report.read_text().splitlines()[0] == "args:" + " ".join(words[1:])
    assert configparser.ConfigParser(interpolation=None)
    assert "Comment=The tool" in desktop.read_text()


@pytest.mark.skipif(not WINDOWS, reason="shell links of the Windows module")
def test_shortcut_is_a_link_that_wine_resolves(work, env):
    report = work / "report.txt"
    dest = work / "dest"
    program = reporter(work / "src", "tool", report)
    folder = "VokTest" + work.name
    setup = installer_with(work, f"Shortcut=P,{program} --menu,{folder},The tool,Tool\n")
    result = run_installer(setup, dest, env=env)
    assert result.code == 0, result
    # The programs folder as the shell resolved it for the module; the prefix is not
    # searched (its links may lead out of it).
    link = programs_folder(env) / folder / "Tool.lnk"
    try:
        assert link.is_file(), f"no {link}"
        subprocess.run([WINE, "start", "/wait", "/unix", str(link)], check=True,
                       capture_output=True, env={**os.environ, **env}, timeout=60)
        got = wait_for(report)
        assert got is not None
        assert got.splitlines()[0].split(":", 1)[1].split() == ["--menu"]
        assert got.splitlines()[1].strip().lower() == host_path(dest).lower()
    finally:
        shutil.rmtree(link.parent, ignore_errors=True)


def programs_folder(env):
    """The Unix path of the shell's programs folder in the Wine prefix."""
    key = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"
    query = subprocess.run([WINE, "reg", "query", key, "/v", "Programs"], capture_output=True,
                           text=True, env={**os.environ, **env})
    values = [line.split("REG_SZ", 1)[1].strip() for line in query.stdout.splitlines()
              if "REG_SZ" in line]
    assert len(values) == 1, query.stdout + query.stderr
    return Path(winepath(values[0]))


@pytest.mark.parametrize("method", ["0", "3"])
def test_script_silences_the_run_whether_stored_or_compressed(work, env, method):
    """The comment is stored or compressed with the files; the module reads it either way."""
    (work / "src" / "a.txt").write_text("a" * 5000)
    setup = installer_with(work, "Silent=1\nOverwrite=1\n", "--method", method)
    result = run_installer(setup, work / "dest", args=(), env=env)
    assert result.code == 0, result
    assert (work / "dest" / "a.txt").read_text() == "a" * 5000


@pytest.mark.parametrize("bom", [b"", b"\xef\xbb\xbf"])
def test_a_script_saved_as_utf8_reads_as_written(work, env, bom):
    """Editors save scripts as UTF-8 (some with a byte-order mark): vokpack stores such a
    script as 16-bit characters, so the Windows module reads "Gerät", not "GerÃ¤t" (the
    bytes taken in its ANSI code page), and the mark is no part of the first command."""
    (work / "src" / "a.txt").write_text("a")
    target = work / "dest" / "Gerät"
    (work / "script.txt").write_bytes(bom + f'Path="{host_path(target)}"\r\n'.encode())
    setup = build_installer(work / "src", work / "dist" / "setup.exe", "--comment", work / "script.txt")
    result = run_installer(setup, work, env=env)
    assert result.code == 0, result
    assert (target / "a.txt").read_text() == "a"
