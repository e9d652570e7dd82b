"""The installer's own command line: /d= (and -d on Linux) choosing the destination over the
script's Path, /log= writing the message lines to a file, both passed on to setup programs;
--help and --version of the Linux module. Natively and under Wine."""
import subprocess

import pytest

from conftest import RUNNER, build_installer, log_lines, native_only, run_installer, tree
from test_script import WINDOWS, env, host_path, installer_with, reporter, wait_for  # noqa: F401


def test_silent_install_goes_to_the_folder_of_d_and_writes_the_log(work, env):
    report = work / "report.txt"
    scripted = work / "dest" / "scripted"
    chosen = work / "dest" / "chosen" / "app"
    log = work / "install.log"
    (work / "src" / "payload.txt").write_text("payload")
    program = reporter(work / "src", "setup", report)
    setup = installer_with(work, f'Path="{host_path(scripted)}"\nSetup={program} -a\n')
    result = run_installer(setup, work, env=env,
                           args=("/s", f"/d={host_path(chosen)}", f"/log={host_path(log)}"))
    assert result.code == 0, result
    assert (chosen / "payload.txt").read_text() == "payload"
    assert not scripted.exists()
    lines = [line.decode() for line in log_lines(log)]
    assert "Extracting payload.txt" in lines
    assert f"Extracting {program}" in lines
    assert lines[-1] == "Exit code 0: success"
    got = wait_for(report)
    assert got is not None, result
    args = got.splitlines()[0].split(":", 1)[1].split()
    assert args == ["-a", "/s", f"/d={host_path(chosen)}", f"/log={host_path(log)}"]


def test_a_quoted_d_with_blanks_and_a_relative_log(work, env):
    chosen = work / "dest" / "with blank"
    (work / "src" / "a.txt").write_text("a")
    setup = build_installer(work / "src", work / "dist" / "setup.exe")
    result = run_installer(setup, work, env=env, args=("/s", f"/D={host_path(chosen)}", "/LOG=rel.log"))
    assert result.code == 0, result
    assert (chosen / "a.txt").read_text() == "a"
    # Taken from where the program started, not from the destination it moved into.
    assert "Extracting a.txt" in (work / "rel.log").read_text()


# /s with /log= never waits: on Windows no window and no message box appears (the
# dialog tests watch for one); the log says what happened and how the run ended.
def test_log_holds_error_lines_and_the_exit_code(work):
    from conftest import file_block
    for name in ("a.txt", "b.txt"):
        (work / "src" / name).write_text(name * 20)
    setup = build_installer(work / "src", work / "dist" / "setup.exe")
    data = bytearray(setup.read_bytes())
    data[file_block(data, "b.txt").data_offset] ^= 0x55
    setup.write_bytes(bytes(data))
    log = work / "install.log"
    result = run_installer(setup, work / "dest", args=("/s", f"/log={log}"))
    assert result.code == 3, result
    lines = [line.decode() for line in log_lines(log)]
    assert "Extracting a.txt" in lines and "CRC failed in b.txt" in lines
    assert lines[-1] == "Exit code 3: corrupt data or CRC error"


@native_only()
@pytest.mark.parametrize("form", ["-d", "/d="])
def test_d_sets_the_default_of_the_destination_question(work, form):
    (work / "src" / "a.txt").write_text("a")
    setup = build_installer(work / "src", work / "dist" / "setup.exe")
    # A folder named "s" at the end must not be taken for the silent switch.
    chosen = work / "dest" / "s"
    args = ("-d", str(chosen)) if form == "-d" else (f"/d={chosen}",)
    result = run_installer(setup, work, args=args, answers="\n")
    assert result.code == 0, result
    assert f"Destination folder [{chosen}]" in result.output
    assert (chosen / "a.txt").read_text() == "a"


@native_only()
@pytest.mark.parametrize("switch, expected", [("--help", "/log=FILE"), ("--version", "1.0.0")])
def test_help_and_version_print_and_install_nothing(work, switch, expected):
    (work / "src" / "a.txt").write_text("a")
    setup = build_installer(work / "src", work / "dist" / "setup.exe")
    result = run_installer(setup, work / "dest", args=(switch,))
    assert result.code == 0, result
    assert expected in result.output
    assert tree(work / "dest") == {}
