"""The shipped 32-bit module on 64-bit Windows: a relative Path is taken under the folder
Windows gives 32-bit programs ("Program Files (x86)"), through the module's own folder
lookup. Runs only in the 64-bit prefix of the win32 preset (the e2e.wow64 test)."""
import os
import shutil
from pathlib import Path

import pytest

from conftest import build_installer, run_installer

pytestmark = pytest.mark.wow64


def test_relative_path_lands_in_the_32_bit_program_files(work):
    drive_c = Path(os.environ["WINEPREFIX"]) / "drive_c"
    target = drive_c / "Program Files (x86)" / "Wow Demo"
    shutil.rmtree(target, ignore_errors=True)
    (work / "src" / "readme.txt").write_text("on WOW64")
    (work / "script.txt").write_text("Path=Wow Demo\r\nSilent=1\r\n", newline="")
    setup = build_installer(work / "src", work / "dist" / "setup.exe",
                            "--comment", work / "script.txt")

    result = run_installer(setup, work)

    assert result.code == 0, result
    assert (target / "readme.txt").read_text() == "on WOW64"
    assert not (drive_c / "Program Files" / "Wow Demo").exists()
