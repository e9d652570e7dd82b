"""The script's actions on the system as the Windows module carries them out under Wine:
Delete at a drive or share root and on files in use, and the programs and documents that
Setup and Presetup start (the verb, the waits, the switches passed on). vok-recorder stands
in for every program started and for a program that keeps a file in use; it writes what it
received into a report."""
import os
import subprocess
import tempfile
import time
from contextlib import contextmanager
from pathlib import Path

import pytest

from conftest import RUNNER, WINE, build_installer, tree

pytestmark = pytest.mark.skipif(RUNNER != "wine", reason="actions of the Windows module")

RECORDER = Path(os.environ.get("VOK_RECORDER", ""))
SESSION_MANAGER = "HKLM\\System\\CurrentControlSet\\Control\\Session Manager"


def host_path(path):
    return "Z:" + str(path).replace("/", "\\")


def wine(*args, check=True):
    result = subprocess.run([WINE, *map(str, args)], capture_output=True, text=True,
                            errors="replace", timeout=120)
    if check:
        assert result.returncode == 0, result.stdout + result.stderr
    return result


@pytest.fixture
def recorder():
    assert RECORDER.is_file(), "vok-recorder is not built"
    return RECORDER


def installer_with(work, script):
    (work / "script.txt").write_text(script.replace("\n", "\r\n"), newline="")
    return build_installer(work / "src", work / "dist" / "setup.exe", "--comment",
                           work / "script.txt")


def start_installer(installer, cwd, args=("/s",), **env):
    environment = dict(os.environ)
    environment["WINEDLLOVERRIDES"] = "mscoree,mshtml,winemenubuilder.exe="
    environment.update({key: str(value) for key, value in env.items()})
    # Output goes to a file, not a pipe: Wine's own helper processes inherit it and may
    # outlive the installer while another Wine program runs, holding a pipe open.
    output = tempfile.TemporaryFile()
    proc = subprocess.Popen([WINE, str(installer), *args], cwd=cwd, env=environment,
                            stdout=output, stderr=subprocess.STDOUT)
    proc.output = output
    return proc


def finish(proc, timeout=120):
    proc.wait(timeout=timeout)
    proc.output.seek(0)
    return proc.returncode, proc.output.read().decode(errors="replace")


def report_lines(report):
    if not report.exists():
        return []
    return [line.strip() for line in report.read_text(errors="replace").splitlines()]


def wait_for_record(report, prefix, seconds=60):
    """The value of the first record starting with prefix, once the recorder wrote it."""
    for _ in range(seconds * 10):
        for line in report_lines(report):
            if line.startswith(prefix):
                return line[len(prefix):]
        time.sleep(0.1)
    raise AssertionError(f"no '{prefix}' record in {report_lines(report)}")


def unix_path(windows_path):
    return Path(wine("winepath", "-u", windows_path).stdout.strip())


# ---- Delete at a drive root ------------------------------------------------------------

@pytest.fixture
def mapped_root(tmp_path):
    """Maps a folder of the test to a root of the prefix, for "drive" a free drive letter,
    for "share" a network share; gives (the root's name with its backslash, the folder)."""
    devices = Path(os.environ["WINEPREFIX"]) / "dosdevices"
    links = []

    def mapped(place):
        folder = tmp_path / place
        folder.mkdir()
        if place == "share":
            link = devices / "unc" / "vokhost" / tmp_path.name
            link.parent.mkdir(parents=True, exist_ok=True)
            root = f"\\\\vokhost\\{tmp_path.name}\\"
        else:
            free = [c for c in "pqrstuvwxy" if not os.path.lexists(devices / (c + ":"))]
            assert free, "no free drive letter in the prefix"
            link = devices / (free[0] + ":")
            root = free[0].upper() + ":\\"
        link.symlink_to(folder)
        links.append(link)
        return root, folder

    yield mapped
    for link in links:
        link.unlink()
        if link.parent.name == "vokhost" and not any(link.parent.iterdir()):
            link.parent.rmdir()


ROOT_ENTRIES = ("a.tmp", "b.tmp/", "c.tmp", "keep.txt")

# Root (a drive or a share), the destination below it, Delete mask, what is left there.
# Entries are found in name order, so a.tmp comes before the folder b.tmp and c.tmp after.
DELETE_AT_ROOT = [
    pytest.param("drive", "", "*.tmp", {"b.tmp", "b.tmp/x", "c.tmp", "keep.txt"},
                 id="star-stops-at-folder"),
    pytest.param("drive", "", "?.tmp", {"b.tmp", "b.tmp/x", "c.tmp", "keep.txt"},
                 id="question-mark-stops"),
    pytest.param("drive", "", "b.tmp", {"a.tmp", "c.tmp", "keep.txt"},
                 id="folder-named-without-wildcard"),
    pytest.param("drive", "", "a.*", {"b.tmp", "b.tmp/x", "c.tmp", "keep.txt"},
                 id="wildcard-matching-a-file"),
    pytest.param("drive", "sub", "*.tmp", {"keep.txt"}, id="below-the-root-folders-go"),
    pytest.param("share", "", "*.tmp", {"b.tmp", "b.tmp/x", "c.tmp", "keep.txt"},
                 id="share-root-stops"),
    pytest.param("share", "sub", "*.tmp", {"keep.txt"}, id="below-a-share-folders-go"),
]


@pytest.mark.parametrize("place, below, mask, left", DELETE_AT_ROOT)
def test_delete_with_a_wildcard_stops_at_a_folder_of_a_root(work, mapped_root, place, below,
                                                           mask, left):
    root, top = mapped_root(place)
    folder = top / below
    folder.mkdir(exist_ok=True)
    for name in ROOT_ENTRIES:
        if name.endswith("/"):
            (folder / name).mkdir()
            (folder / name / "x").write_text("x")
        else:
            (folder / name).write_text(name)
    (work / "src" / "payload.txt").write_text("p")
    setup = installer_with(work, f"Path={root}{below}\nOverwrite=1\nDelete={mask}\n")
    code, output = finish(start_installer(setup, work))
    assert code == 0, output
    assert (folder / "payload.txt").read_text() == "p"
    assert set(tree(folder)) - {"payload.txt"} == left


# ---- Delete on a file in use ---------------------------------------------------------------

@contextmanager
def held(recorder, path, mode):
    """Keeps path (a copy of vok-recorder) in use: "run" runs it, as an installer finds a
    program that is still running (renamable, not deletable); "lock" also keeps it open
    without any sharing (neither renamable nor deletable)."""
    ready, release = path.parent / "held.ready", path.parent / "held.release"
    path.write_bytes(recorder.read_bytes())
    command = [WINE, path, "--hold", host_path(ready), host_path(release)]
    if mode == "lock":
        command = [WINE, recorder, "--hold", host_path(ready), host_path(release), host_path(path)]
    holder = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(600):
            if ready.exists() or holder.poll() is not None:
                break
            time.sleep(0.1)
        assert ready.exists(), f"the holder ended with {holder.poll()}"
        ready.unlink()
        yield
    finally:
        release.touch()
        holder.wait(timeout=120)
        release.unlink()


def pending_renames():
    """The names the system will delete or rename at its next start, lower-cased."""
    query = wine("reg", "query", SESSION_MANAGER, "/v", "PendingFileRenameOperations",
                 check=False)
    return query.stdout.lower()


def clear_pending_renames():
    wine("reg", "delete", SESSION_MANAGER, "/v", "PendingFileRenameOperations", "/f",
         check=False)


# How the file is held, files of that name set aside before, names present after the run,
# the name scheduled for deletion at the next start (None: nothing).
IN_USE = [
    pytest.param("run", [], ["old.exe.0.tmp"], "old.exe.0.tmp", id="moved-aside"),
    pytest.param("run", ["old.exe.0.tmp", "old.exe.1.tmp"],
                 ["old.exe.0.tmp", "old.exe.1.tmp", "old.exe.2.tmp"], "old.exe.2.tmp",
                 id="next-free-number"),
    pytest.param("lock", [], ["old.exe"], None, id="cannot-move-stays"),
]


@pytest.mark.parametrize("mode, earlier, after, scheduled", IN_USE)
def test_delete_moves_a_file_in_use_aside_for_removal_at_restart(work, recorder, mode, earlier,
                                                                 after, scheduled):
    dest = work / "dest"
    for name in earlier:
        (dest / name).write_bytes(b"earlier")
    (work / "src" / "payload.txt").write_text("p")
    setup = installer_with(work, "Delete=old.exe\n")
    clear_pending_renames()
    try:
        with held(recorder, dest / "old.exe", mode):
            code, output = finish(start_installer(setup, dest))
            assert code == 0, output
            renames = pending_renames()
        assert sorted(p.name for p in dest.iterdir()) == sorted(after + ["payload.txt"])
        kept = dest / (scheduled or "old.exe")
        assert kept.read_bytes() == recorder.read_bytes()  # moved or left, never lost
        for name in earlier:
            assert (dest / name).read_bytes() == b"earlier"
        if scheduled:
            assert host_path(dest / scheduled).lower() in renames, renames
        else:
            assert host_path(dest).lower() not in renames, renames
    finally:
        clear_pending_renames()


# ---- Programs and documents started by Setup and Presetup -----------------------------------

@contextmanager
def recorded_types(recorder, extensions):
    """The extensions opened by vok-recorder, which records the verb it was started for."""
    command = f'"{host_path(recorder)}" %s "%%1"'
    saved = {}
    for extension in extensions:
        query = wine("reg", "query", f"HKCR\\{extension}", "/ve", check=False)
        values = [line.split("REG_SZ", 1)[1].strip() for line in query.stdout.splitlines()
                  if "REG_SZ" in line]
        saved[extension] = values[0] if values else None
        wine("reg", "add", f"HKCR\\{extension}", "/ve", "/d", "VokTest.recorded", "/f")
    for verb in ("open", "Install"):
        wine("reg", "add", f"HKCR\\VokTest.recorded\\shell\\{verb}\\command", "/ve", "/d",
             command % verb.lower(), "/f")
    try:
        yield
    finally:
        for extension, value in saved.items():
            if value is None:
                wine("reg", "delete", f"HKCR\\{extension}", "/f", check=False)
            else:
                wine("reg", "add", f"HKCR\\{extension}", "/ve", "/d", value, "/f")
        wine("reg", "delete", "HKCR\\VokTest.recorded", "/f", check=False)


# The Setup file, the verb its handler is started with.
VERBS = [
    pytest.param("setup.inf", "install", id="inf"),
    pytest.param("SETUP.INF", "install", id="inf-upper-case"),
    pytest.param("notes.vokdoc", "open", id="other-document"),
]


@pytest.mark.parametrize("name, verb", VERBS)
def test_an_inf_file_is_started_with_the_install_verb(work, recorder, name, verb):
    dest, report = work / "dest", work / "report.txt"
    (work / "src" / name).write_text("[Version]\r\n")
    setup = installer_with(work, f"Setup={name}\n")
    with recorded_types(recorder, [".inf", ".vokdoc"]):
        code, output = finish(start_installer(setup, dest, VOK_REPORT=host_path(report)))
        assert code == 0, output
        args = wait_for_record(report, "args=")
        wait_for_record(report, "end")
    assert args.lower().startswith(f'{verb} "{host_path(dest / name).lower()}"'), args


# Script, whether the document lies in the destination before the run, whether the module
# waits for the document's handler.
WAITS = [
    pytest.param("Presetup=notes.vokdoc\n", True, True, id="presetup-waits"),
    pytest.param("Setup=notes.vokdoc\n", False, False, id="setup-does-not-wait"),
    pytest.param("TempMode=Install?,Question\nSetup=notes.vokdoc\n", False, True,
                 id="setup-in-temp-mode-waits-and-pauses"),
]


@pytest.mark.parametrize("script, placed, waits", WAITS)
def test_the_module_waits_for_a_document_as_its_phase_requires(work, recorder, script, placed,
                                                              waits):
    dest, report, release = work / "dest", work / "report.txt", work / "release"
    temp_mode = script.startswith("TempMode")
    (dest if placed else work / "src").joinpath("notes.vokdoc").write_text("notes")
    (work / "src" / "payload.txt").write_text("p")
    setup = installer_with(work, script)
    with recorded_types(recorder, [".vokdoc"]):
        proc = start_installer(setup, dest, VOK_REPORT=host_path(report),
                               VOK_RELEASE=host_path(release))
        try:
            folder = unix_path(wait_for_record(report, "cwd="))
            if waits:
                # Still waiting while the handler runs; in TempMode longer than the pause
                # that follows a document, so a missing wait would have removed the folder.
                with pytest.raises(subprocess.TimeoutExpired):
                    proc.wait(timeout=8 if temp_mode else 3)
                assert (folder / "notes.vokdoc").exists()
                assert (folder / "payload.txt").exists() != placed  # Presetup: not yet
            else:
                code, output = finish(proc)
                assert code == 0, output
                assert "end" not in report_lines(report)  # the handler still runs
            release.touch()
            wait_for_record(report, "end")
            if temp_mode:
                # The handler has ended; the temporary folder with the document stays a
                # while for a viewer that may still read it.
                time.sleep(2)
                assert (folder / "notes.vokdoc").exists()
                assert proc.poll() is None
            code, output = finish(proc)
            assert code == 0, output
        finally:
            release.touch()
            if proc.poll() is None:
                proc.kill()
                proc.wait()
    assert (dest / "payload.txt").exists() != temp_mode
    if temp_mode:
        assert folder.name.startswith("VokSFX") and not folder.exists()


# Setup command, the installer's own arguments, the parameters the Setup program receives.
SWITCHES = [
    pytest.param("setup.exe /a", ["/s", "/d"], "/a /s /d", id="appended-after-a-blank"),
    pytest.param("setup.exe/q", ["/s"], "/q /s", id="slash-ends-the-name"),
    pytest.param('"my setup.exe" -x', ["/s"], "-x /s", id="quoted-name-with-blank"),
    pytest.param("setup.exe", ["/d", "C:\\Program Files\\x"], '/d "C:\\Program Files\\x"',
                 id="quoted-argument-kept"),
    pytest.param("setup.exe -a", [], "-a", id="no-switches"),
]


@pytest.mark.parametrize("command, args, received", SWITCHES)
def test_the_setup_program_receives_the_switches_of_the_installer(work, recorder, command,
                                                                  args, received):
    dest, report = work / "dest", work / "report.txt"
    name = command[1:command.index('"', 1)] if command.startswith('"') else "setup.exe"
    (work / "src" / name).write_bytes(recorder.read_bytes())
    setup = installer_with(work, f"Silent=1\nSetup={command}\n")
    code, output = finish(start_installer(setup, dest, args, VOK_REPORT=host_path(report)))
    assert code == 0, output
    assert wait_for_record(report, "args=") == received
    assert unix_path(wait_for_record(report, "cwd=")) == dest
