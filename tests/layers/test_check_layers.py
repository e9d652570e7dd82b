"""The include-order check: it passes on the tree as it is and fails on a planted include
that breaks the order, naming the file and line."""
import os
import shutil
import subprocess
import sys

import pytest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
CHECK = os.path.join(ROOT, 'scripts', 'check-layers.py')


def copy_tree(dest):
    """The parts of the repository the check reads, links copied as links."""
    shutil.copytree(os.path.join(ROOT, 'src'), os.path.join(dest, 'src'), symlinks=True)
    shutil.copytree(os.path.join(ROOT, 'tools', 'vokpack'), os.path.join(dest, 'tools', 'vokpack'),
                    symlinks=True)


def run_check(root):
    return subprocess.run([sys.executable, CHECK, str(root)], capture_output=True, text=True,
                          cwd=str(root))


def plant(root, path, line):
    """Adds an include after the first line of a file (a new file when it is missing)."""
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    text = open(full).read() if os.path.exists(full) else '// planted\n'
    first, _, rest = text.partition('\n')
    with open(full, 'w') as f:
        f.write(first + '\n' + line + '\n' + rest)


def test_the_tree_follows_the_order(tmp_path):
    copy_tree(tmp_path)
    result = run_check(tmp_path)
    assert result.returncode == 0, result.stdout + result.stderr
    assert 'follow the layer order' in result.stdout


# (file, planted line, words the report must hold)
UPWARD = [
    ('src/base/ByteArray.cpp', '#include "ui/Text.h"', 'src/base/ByteArray.cpp:2: includes ui/Text.h (ui above base)'),
    ('src/fsys/DiskFile.h', '#include "archive/PackedStream.h"', 'archive above fsys'),
    ('src/unpack/LzDecoder.cpp', '#include "archive/PackedStream.h"', 'archive above unpack'),
    ('src/ui/Prompts.cpp', '#include "script/SfxSettings.h"', 'script above ui'),
    ('src/ui/console/ConsoleStart.cpp', '#include "run/StartSequence.h"', 'run above ui/console'),
    ('src/ui/win32/StartDialog.cpp', '#include "run/Entry.h"', 'run above ui/win32'),
    ('src/platform/posix/FilesPosix.cpp', '#include "fsys/Path.h"', 'fsys above platform'),
    ('src/base/Types.h', '#include "../crypt/Crc32.h"', 'crypt above base'),
    ('src/ui/console/ConsoleUi.cpp', '#include "ui/win32/DialogHook.h"', 'ui/win32 beside ui/console'),
    ('tools/vokpack/lib/ArchiveWriter.cpp', '#include "extract/Extractor.h"', 'the writer shares only'),
    ('tools/vokpack/lib/VolumeNaming.cpp', '#include "archive/ArchiveReader.h"', 'the writer shares only'),
    ('tools/vokpack/readback/ToolUi.cpp', '#include "ui/console/ConsoleUi.h"', 'ui/console/ConsoleUi.h (a front end)'),
    ('src/newpart/Thing.cpp', '#include "base/Types.h"', 'src/newpart/Thing.cpp: outside every layer'),
]


@pytest.mark.parametrize('path,line,report', UPWARD, ids=[c[0] for c in UPWARD])
def test_a_planted_include_against_the_order_fails(tmp_path, path, line, report):
    copy_tree(tmp_path)
    plant(tmp_path, path, line)
    result = run_check(tmp_path)
    assert result.returncode == 1, result.stdout + result.stderr
    assert report in result.stdout
    assert len(result.stdout.strip().splitlines()) == 1, result.stdout


# Includes that keep to the order: downward, within the layer, beside the including file.
ALLOWED = [
    ('src/run/RunModule.cpp', '#include "base/Types.h"'),
    ('src/run/StartSequence.cpp', '#include "script/StartPresenter.h"'),
    ('src/ui/win32/StartDialog.cpp', '#include "script/SfxSettings.h"'),
    ('src/fsys/Path.cpp', '#include "Wildcard.h"'),
    ('tools/vokpack/lib/ArchiveWriter.cpp', '#include "unpack/PpmModel.h"'),
    ('tools/vokpack/lib/ArchiveWriter.cpp', '#include "archive/ArchiveFormat.h"'),
    ('tools/vokpack/readback/ReadbackCommands.cpp', '#include "run/Entry.h"'),
]


@pytest.mark.parametrize('path,line', ALLOWED, ids=[c[0] + ' ' + c[1] for c in ALLOWED])
def test_includes_that_keep_the_order_pass(tmp_path, path, line):
    copy_tree(tmp_path)
    plant(tmp_path, path, line)
    result = run_check(tmp_path)
    assert result.returncode == 0, result.stdout + result.stderr


def test_a_missing_source_folder_is_an_error_not_a_pass(tmp_path):
    result = run_check(tmp_path)
    assert result.returncode == 2
