"""Installers built with vokpack, run as a user runs them: what lands in the destination,
what the module says, and the exit code."""
import os
import resource
import stat
import subprocess

import pytest

from conftest import (MODULE, RUNNER, build_installer, file_block, fixture_tool, native_only,
                      reseal, run_installer, tree, vokpack)

MTIME_NS = 1614834367_123456700  # 2021-03-04 05:06:07.1234567 UTC


def make_source(src):
    (src / "sub" / "deep").mkdir(parents=True)
    (src / "empty.txt").write_bytes(b"")
    (src / "hello.txt").write_bytes(b"hello\n")
    (src / "sub" / "rand.bin").write_bytes(os.urandom(300_000))
    (src / "sub" / "deep" / "caf\u00e9 \u03a9.txt").write_bytes(b"unicode\n")
    (src / "sub" / "readonly.txt").write_bytes(b"keep me\n")
    os.utime(src / "hello.txt", ns=(MTIME_NS, MTIME_NS))
    (src / "sub" / "readonly.txt").chmod(0o444)


def test_silent_install_restores_names_contents_times_and_read_only(work):
    make_source(work / "src")
    setup = build_installer(work / "src", work / "dist" / "setup.exe")
    result = run_installer(setup, work / "dest")
    assert result.code == 0, result
    assert tree(work / "dest") == tree(work / "src")
    hello = os.stat(work / "dest" / "hello.txt")
    assert hello.st_mtime_ns == MTIME_NS
    readonly = os.stat(work / "dest" / "sub" / "readonly.txt")
    assert not readonly.st_mode & stat.S_IWUSR
    assert os.stat(work / "dest" / "hello.txt").st_mode & stat.S_IWUSR


def test_decode_timer_writes_the_time_only_when_asked(work):
    """VOK_DECODE_TIME_FILE makes the extraction pass write its decode time (microseconds,
    one line) for the benchmarks; without it nothing is written and the run is the same."""
    make_source(work / "src")
    setup = build_installer(work / "src", work / "dist" / "setup.exe", "-m", "3")
    timer = work / "timer.txt"
    name = ("Z:" + str(timer)) if RUNNER == "wine" else str(timer)
    result = run_installer(setup, work / "dest", env={"VOK_DECODE_TIME_FILE": name})
    assert result.code == 0, result
    assert tree(work / "dest") == tree(work / "src")
    assert timer.read_text().endswith("\n") and timer.read_text().strip().isdigit()

    timer.unlink()
    (work / "again").mkdir()
    result = run_installer(setup, work / "again", env={"VOK_DECODE_TIME_FILE": None})
    assert result.code == 0, result
    assert not timer.exists()


@native_only()
def test_interactive_install_asks_for_the_destination(work):
    (work / "src" / "a.txt").write_bytes(b"a")
    setup = build_installer(work / "src", work / "dist" / "setup.exe")
    target = work / "dest" / "typed" / "deeper"
    result = run_installer(setup, work / "dest", args=(), answers=f"{target}\n")
    assert result.code == 0, result
    assert (target / "a.txt").read_bytes() == b"a"
    assert "Destination folder" in result.output
    assert "Extracting a.txt" in result.output


@native_only()
def test_end_of_input_at_the_destination_question_cancels(work):
    (work / "src" / "a.txt").write_bytes(b"a")
    setup = build_installer(work / "src", work / "dist" / "setup.exe")
    result = run_installer(setup, work / "dest", args=(), answers="")
    assert result.code == 255, result
    assert tree(work / "dest") == {}


def volume_set(work, naming):
    """An installer plus two volumes holding one file split across all three. Every
    volume has the same size limit, and the first one also holds the module."""
    module = os.path.getsize(MODULE)
    size = module + 100_000
    big = os.urandom(100_000 + size + 50_000)
    (work / "src" / "big.bin").write_bytes(big)
    name = "setup.exe" if naming == "old" else "setup.part1.exe"
    setup = build_installer(work / "src", work / "dist" / name, "--volume-size", size,
                            f"--{naming}-naming")
    volumes = sorted(p.name for p in (work / "dist").iterdir())
    assert len(volumes) == 3, volumes
    return setup, big, volumes


@pytest.mark.parametrize("naming", ["old", "new"])
def test_file_split_across_three_volumes_comes_back_whole(work, naming):
    setup, big, volumes = volume_set(work, naming)
    result = run_installer(setup, work / "dest")
    assert result.code == 0, result
    assert (work / "dest" / "big.bin").read_bytes() == big
    expected = ["setup.v00", "setup.v01"] if naming == "old" else ["setup.part2.vok", "setup.part3.vok"]
    assert sorted(volumes) == sorted([setup.name] + expected)


@native_only("the next-volume prompt is answered on the terminal")
def test_missing_volume_inside_a_file_reports_crc_failure(work):
    setup, _, _ = volume_set(work, "new")
    (work / "dist" / "setup.part3.vok").unlink()
    result = run_installer(setup, work / "dest", answers="q\n")
    assert "setup.part3.vok" in result.output  # the next-volume prompt names it
    assert "The required volume is absent" in result.output
    assert "CRC failed in big.bin" in result.output
    assert result.code == 3, result
    assert not (work / "dest" / "big.bin").exists()


@native_only("the next-volume prompt is answered on the terminal")
def test_missing_volume_after_an_end_block_is_a_warning(work):
    setup = work / "dist" / "two.part1.exe"
    fixture_tool("two-volumes", "--sfx", MODULE, setup)
    (work / "dist" / "two.part2.vok").unlink()
    result = run_installer(setup, work / "dest", answers="q\n")
    assert "The required volume is absent" in result.output
    assert result.code == 1, result
    assert (work / "dest" / "a.txt").read_bytes() == b"first volume"


@native_only("the next-volume prompt is answered on the terminal")
def test_next_volume_prompt_accepts_a_new_location(work):
    setup, big, _ = volume_set(work, "new")
    moved = work / "elsewhere"
    moved.mkdir()
    (work / "dist" / "setup.part3.vok").rename(moved / "setup.part3.vok")
    result = run_installer(setup, work / "dest", answers=f"{moved / 'setup.part3.vok'}\n")
    assert result.code == 0, result
    assert (work / "dest" / "big.bin").read_bytes() == big


# A silent run that met errors shows the start dialog with its summary and waits for the
# user; under Wine those runs are covered by the dialog tests, which can press its buttons.
waits_for_user = native_only("with errors the Windows module waits for the user (dialog tests)")


def damaged_installer(work, change):
    (work / "src" / "a.txt").write_bytes(b"first file")
    (work / "src" / "b.txt").write_bytes(b"second file, damaged")
    (work / "src" / "c.txt").write_bytes(b"third file")
    setup = build_installer(work / "src", work / "dist" / "setup.exe")
    data = bytearray(setup.read_bytes())
    data = change(data) or data
    setup.write_bytes(bytes(data))
    return setup


@native_only("the address space is limited for a native process only")
def test_model_memory_beyond_the_address_space_ends_with_no_memory(work):
    """A PPM block that asks for 256 MB of model memory: where the process cannot have
    it, the run ends at once with "Not enough memory" and exit code 8, leaving no file
    behind; with no limit the same installer extracts the file (the model's size changes
    nothing for data this small)."""
    text = b"".join(b"line %d of a text the model predicts well\n" % (i % 97) for i in range(3000))
    (work / "src" / "text.txt").write_bytes(text)
    setup = build_installer(work / "src", work / "dist" / "setup.exe", "--method", "3", "--ppm", "always")
    data = bytearray(setup.read_bytes())
    start = file_block(data, "text.txt").data_offset
    assert data[start] & 0xA0 == 0xA0, "a PPM block with its memory byte"
    data[start + 1] = 0xFF  # (255 + 1) MB
    setup.write_bytes(bytes(data))

    result = run_installer(setup, work / "dest", address_space_mb=128)
    assert result.code == 8, result
    assert "Not enough memory" in result.output
    assert not (work / "dest" / "text.txt").exists()

    result = run_installer(setup, work / "dest")
    assert result.code == 0, result
    assert (work / "dest" / "text.txt").read_bytes() == text


@waits_for_user
def test_bad_data_crc_deletes_the_output_and_goes_on(work):
    def flip(data):
        data[file_block(data, "b.txt").data_offset] ^= 0x55
    result = run_installer(damaged_installer(work, flip), work / "dest")
    assert result.code == 3, result
    assert "CRC failed in b.txt" in result.output
    assert not (work / "dest" / "b.txt").exists()
    assert (work / "dest" / "c.txt").read_bytes() == b"third file"


@waits_for_user
def test_corrupt_file_header_is_reported_as_a_warning(work):
    def flip(data):
        block = file_block(data, "b.txt")
        data[block.offset + 20] ^= 0x01  # inside the time field: the CRC no longer matches
    result = run_installer(damaged_installer(work, flip), work / "dest")
    assert 'The file "b.txt" header is corrupt' in result.output
    assert result.code == 1, result
    assert (work / "dest" / "c.txt").exists()


@waits_for_user
def test_archive_cut_inside_file_data(work):
    def cut(data):
        block = file_block(data, "c.txt")
        return data[:block.data_offset + 4]
    result = run_installer(damaged_installer(work, cut), work / "dest")
    assert "CRC failed in c.txt" in result.output
    assert "Unexpected end of archive" in result.output
    assert result.code == 3, result  # the CRC error outranks the warning
    assert not (work / "dest" / "c.txt").exists()
    assert (work / "dest" / "b.txt").exists()


@waits_for_user
def test_archive_cut_inside_the_trailing_block(work):
    def cut(data):
        return data[:-4]  # the end block loses its size field
    result = run_installer(damaged_installer(work, cut), work / "dest")
    assert 'The file "???" header is corrupt' in result.output
    assert result.code == 3, result
    assert (work / "dest" / "c.txt").read_bytes() == b"third file"


def test_hostile_names_land_inside_the_destination(work):
    setup = work / "dist" / "hostile.exe"
    fixture_tool("hostile", "--sfx", MODULE, setup)
    dest = work / "nest" / "dest"
    dest.mkdir(parents=True)
    result = run_installer(setup, dest)
    assert result.code == 0, result
    files = {path: body for path, body in tree(dest).items() if body is not None}
    assert files == {
        "evil1.txt": b"..\\..\\evil1.txt",
        "evil2.txt": b"../evil2.txt",
        "evil3.txt": b"C:\\evil3.txt",
        "evil4.txt": b"\\\\srv\\share\\evil4.txt",
        "abs/evil5.txt": b"/abs/evil5.txt",
        "evil6.txt": b"dir/../../evil6.txt",
        "evil7.txt": b"D:evil7.txt",
        "evil8.txt": b".\\.\\evil8.txt",
        "uni\u00e9/evil9.txt": b"nine",
    }
    assert sorted(p.name for p in (work / "nest").iterdir()) == ["dest"]
    assert sorted(p.name for p in work.iterdir()) == ["dest", "dist", "nest", "src"]


@native_only("the replace prompt is answered on the terminal")
@pytest.mark.parametrize("answers,expected,code", [
    ("y\n", {"a.txt": b"new a", "b.txt": b"old b"}, 255),        # no answer for b: cancelled
    ("y\ny\n", {"a.txt": b"new a", "b.txt": b"new b"}, 0),
    ("n\nn\n", {"a.txt": b"old a", "b.txt": b"old b"}, 1),        # nothing extracted: warning
    ("a\n", {"a.txt": b"new a", "b.txt": b"new b"}, 0),           # yes to all asks once
    ("e\n", {"a.txt": b"old a", "b.txt": b"old b"}, 1),           # no to all asks once
    ("r\nrenamed.txt\nn\n", {"a.txt": b"old a", "b.txt": b"old b", "renamed.txt": b"new a"}, 0),
    ("c\n", {"a.txt": b"old a", "b.txt": b"old b"}, 255),
])
def test_replace_answers(work, answers, expected, code):
    (work / "src" / "a.txt").write_bytes(b"new a")
    (work / "src" / "b.txt").write_bytes(b"new b")
    setup = build_installer(work / "src", work / "dist" / "setup.exe")
    (work / "dest" / "a.txt").write_bytes(b"old a")
    (work / "dest" / "b.txt").write_bytes(b"old b")
    result = run_installer(setup, work / "dest", answers=answers)
    assert result.code == code, result
    assert tree(work / "dest") == expected


@native_only("the replace prompt is answered on the terminal")
def test_file_declined_in_a_solid_archive_is_still_decoded_for_the_next(work):
    # b.txt's compressed data refers back into a.txt's: declining a.txt must not skip its
    # data, or b.txt comes out wrong.
    shared = b"the same words in both files, long enough to be matched " * 50
    (work / "src" / "a.txt").write_bytes(shared + b"new a")
    (work / "src" / "b.txt").write_bytes(shared + b"new b")
    setup = build_installer(work / "src", work / "dist" / "setup.exe", "-m", "3", "--solid")
    (work / "dest" / "a.txt").write_bytes(b"old a")
    (work / "dest" / "b.txt").write_bytes(b"old b")
    result = run_installer(setup, work / "dest", answers="n\ny\n")
    assert result.code == 0, result
    assert tree(work / "dest") == {"a.txt": b"old a", "b.txt": shared + b"new b"}


@native_only("the replace prompt is answered on the terminal")
def test_read_only_file_is_replaced_after_yes(work):
    (work / "src" / "a.txt").write_bytes(b"new a")
    setup = build_installer(work / "src", work / "dist" / "setup.exe")
    old = work / "dest" / "a.txt"
    old.write_bytes(b"old a")
    old.chmod(0o444)
    result = run_installer(setup, work / "dest", answers="y\n")
    assert result.code == 0, result
    assert old.read_bytes() == b"new a"


@waits_for_user
def test_module_without_archive_reports_unknown_format(work):
    bare = work / "dist" / ("bare" + MODULE.suffix)
    bare.write_bytes(MODULE.read_bytes())
    bare.chmod(0o755)
    result = run_installer(bare, work / "dest")
    assert result.code == 1, result  # nothing extracted
    assert "The archive is either in unknown format or damaged" in result.output


@waits_for_user
def test_damaged_middle_part_fails_its_packed_crc(work):
    setup, _, _ = volume_set(work, "new")
    middle = work / "dist" / "setup.part2.vok"
    data = bytearray(middle.read_bytes())
    data[file_block(data, "big.bin").data_offset + 1000] ^= 0xFF
    middle.write_bytes(bytes(data))
    result = run_installer(setup, work / "dest")
    assert "Packed data CRC failed in big.bin" in result.output
    assert "CRC failed in big.bin" in result.output
    assert result.code == 3, result
    assert not (work / "dest" / "big.bin").exists()


def limit_file_size(size):
    """For preexec_fn: the limit ulimit -f sets, in bytes."""
    return lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))


@native_only("the file-size limit of a POSIX process")
@pytest.mark.parametrize("method", ["0", "3"])
def test_a_file_past_the_size_limit_is_a_write_error(work, method):
    """Under ulimit -f the write past the limit fails: a write error (exit 5) with the
    unfinished file deleted, not a process ended by SIGXFSZ with a partial file."""
    (work / "src" / "big.bin").write_bytes(os.urandom(1_500_000))
    setup = build_installer(work / "src", work / "dist" / "setup.exe", "-m", method)
    os.chmod(setup, 0o755)
    (work / "dest").mkdir(exist_ok=True)
    proc = subprocess.run([str(setup), "/s"], cwd=work / "dest", capture_output=True, text=True,
                          timeout=60, preexec_fn=limit_file_size(512 * 1024))
    assert proc.returncode == 5, proc
    assert "big.bin" in proc.stderr
    assert tree(work / "dest") == {}


CONTROL_NAMES = ["a\x1b]0;title\x07b.txt", "c\x1b[2Jd.txt", "e\nforged line.txt", "f\rg\th.txt",
                 "i\u009b2Jj.txt"]
RAW_CONTROLS = ["\x1b", "\x07", "\r", "\t", "\u009b", "\x9b"]


@native_only("Windows refuses such names (a create error), and with errors the Windows module "
             "waits for the user; the escaping itself is unit-tested under Wine")
def test_control_characters_in_names_are_escaped_and_never_created(work):
    """Names from the archive reach the terminal and the log with their control characters
    escaped, one name per line; the files are created under names without the controls
    the system refuses on Windows (below 0x20)."""
    for i, name in enumerate(CONTROL_NAMES):
        (work / "src" / name).write_text(str(i))
    setup = build_installer(work / "src", work / "dist" / "setup.exe")
    log = work / "log.txt"
    result = run_installer(setup, work / "dest", args=("/s", f"/log={log}"))
    assert result.code == 0, result
    logged = log.read_text(encoding="utf-8", errors="surrogateescape")
    for text in (result.output, logged):
        for raw in RAW_CONTROLS:
            assert raw not in text, (raw, text)
    assert "\\x1b]0;title\\x07b.txt" in logged
    assert "e\\nforged line.txt" in logged
    assert not any(line.startswith("forged line") for line in logged.splitlines())
    made = sorted(p.name for p in (work / "dest").iterdir())
    assert len(made) == len(CONTROL_NAMES), made
    for name in made:
        assert not any(ord(c) < 0x20 for c in name), repr(name)
