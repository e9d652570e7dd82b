"""vokpack reading archives back (list, test, extract) through the module's own reader, and
writing the same bytes again from the same input (reproducible output). Native tools only:
these tests run once, in the Linux pass."""
import json
import os
import resource
import shutil
import subprocess
import time

import pytest

from conftest import (MODULE, RUNNER, TOOLS, build_installer, file_block, fixture_tool, tree,
                      vokpack)

pytestmark = pytest.mark.skipif(RUNNER != "native", reason="vokpack runs natively; the Linux pass covers it")

MTIME_NS = 1614834367_123456700  # 2021-03-04 05:06:07.1234567 UTC
PASSWORD = "s3cret pass"


@pytest.fixture(autouse=True)
def start_folder(tmp_path, monkeypatch):
    """vokpack runs in a folder of its own, which a test may check for strays."""
    folder = tmp_path / "start"
    folder.mkdir()
    monkeypatch.chdir(folder)
    return folder


def run(*args, env=None):
    environment = dict(os.environ, **(env or {}))
    return subprocess.run([str(TOOLS / "vokpack"), *map(str, args)], capture_output=True,
                          text=True, env=environment)


def make_source(src):
    (src / "sub" / "deep").mkdir(parents=True)
    (src / "empty.txt").write_bytes(b"")
    (src / "hello.txt").write_bytes(b"hello\n" * 50)
    (src / "words.txt").write_text("the quick brown fox jumps over the lazy dog\n" * 2000)
    (src / "sub" / "rand.bin").write_bytes(os.urandom(200_000))
    (src / "sub" / "deep" / "caf\u00e9 \u03a9.txt").write_bytes(b"unicode\n")
    for i, path in enumerate(sorted(p for p in src.rglob("*"))):
        stamp = MTIME_NS + i * 7_000_000_100  # the format keeps 100 ns
        os.utime(path, ns=(stamp, stamp))


def mtimes(root):
    return {p.relative_to(root).as_posix(): p.stat().st_mtime_ns
            for p in sorted(root.rglob("*")) if p.is_file()}


ARCHIVES = {
    "stored": [],
    "lz": ["-m", "3"],
    "best-solid": ["-m", "5", "--solid"],
    "ppm": ["-m", "2", "--ppm=always"],
    "encrypted": ["-m", "3", "--password-env", "VOKPW", "--encrypt-headers"],
    "volumes": ["-m", "1", "--volume-size", "60k"],
    "compressed-names": ["--unicode=compressed", "--times=mc"],
}


@pytest.mark.parametrize("kind", sorted(ARCHIVES))
def test_extract_reproduces_files_and_times_of_each_kind_of_archive(work, kind, start_folder,
                                                                   monkeypatch):
    monkeypatch.setenv("VOKPW", PASSWORD)
    make_source(work / "src")
    archive = work / "dist" / "a.vok"
    vokpack("create", *ARCHIVES[kind], "-o", archive, str(work / "src") + "/.")
    first = archive if kind != "volumes" else work / "dist" / "a.part1.vok"
    secret = ["--password-env", "VOKPW"] if kind == "encrypted" else []
    result = run("extract", *secret, "-o", work / "dest", first)
    assert result.returncode == 0, result.stderr
    assert tree(work / "dest") == tree(work / "src")
    assert mtimes(work / "dest") == mtimes(work / "src")
    assert list(start_folder.iterdir()) == []  # nothing outside the output folder

    tested = run("test", *secret, first)
    assert tested.returncode == 0, tested.stderr
    assert "all OK" in tested.stdout


def test_extract_keeps_hostile_names_inside_the_folder(work):
    archive = work / "dist" / "hostile.vok"
    fixture_tool("hostile", archive)
    out = work / "dest" / "inner"
    result = run("extract", "-o", out, archive)
    assert result.returncode in (0, 1), result.stderr
    outside = [p for p in work.rglob("evil*") if out not in p.parents]
    assert outside == []
    assert list(out.rglob("evil*"))


def test_extract_keeps_existing_files_unless_told_to_overwrite(work):
    (work / "src" / "a.txt").write_text("from the archive")
    archive = work / "dist" / "a.vok"
    vokpack("create", "-o", archive, work / "src" / "a.txt")
    (work / "dest" / "a.txt").write_text("mine")
    kept = run("extract", "-o", work / "dest", archive)
    assert kept.returncode == 1
    assert "a.txt" in kept.stderr
    assert (work / "dest" / "a.txt").read_text() == "mine"
    replaced = run("extract", "--overwrite", "-o", work / "dest", archive)
    assert replaced.returncode == 0, replaced.stderr
    assert (work / "dest" / "a.txt").read_text() == "from the archive"


@pytest.mark.parametrize("method", ["0", "3"])
def test_test_names_the_damaged_file_and_exits_like_the_module(work, method):
    for name, text in (("a.txt", "first file " * 40), ("b.txt", "second file " * 40),
                       ("c.txt", "third file " * 40)):
        (work / "src" / name).write_text(text)
    setup = build_installer(work / "src", work / "dist" / "setup.exe", "-m", method)
    data = bytearray(setup.read_bytes())
    data[file_block(data, "b.txt").data_offset + 3] ^= 0x55
    setup.write_bytes(bytes(data))
    result = run("test", setup)
    assert result.returncode == 3, result.stdout + result.stderr
    assert "CRC failed in b.txt" in result.stderr
    assert "a.txt" not in result.stderr and "c.txt" not in result.stderr
    assert list((work / "dist").iterdir()) == [setup]  # test writes nothing


def test_test_without_the_password_fails_and_with_a_wrong_one_reports_crc(work):
    (work / "src" / "a.txt").write_text("secret data " * 100)
    archive = work / "dist" / "a.vok"
    made = run("create", "-q", "-m", "3", "--password-env", "VOKPW", "-o", archive,
               work / "src" / "a.txt", env={"VOKPW": PASSWORD})
    assert made.returncode == 0, made.stderr
    missing = run("test", archive)
    assert missing.returncode != 0
    assert "password" in missing.stderr
    wrong = run("test", "--password-env", "VOKPW", archive, env={"VOKPW": "not it"})
    assert wrong.returncode == 3, wrong.stderr
    assert "CRC failed in the encrypted file a.txt" in wrong.stderr


def test_list_json_describes_every_entry(work):
    make_source(work / "src")
    setup = work / "dist" / "setup.part1.exe"
    # The first volume also holds the module, whose size differs between compilers.
    volume_size = f"{MODULE.stat().st_size // 1024 + 100}k"
    made = run("sfx", "-q", "--sfx", MODULE, "-m", "3", "--solid", "--password-env", "VOKPW",
               "--volume-size", volume_size, "-o", setup, str(work / "src") + "/.",
               env={"VOKPW": PASSWORD})
    assert made.returncode == 0, made.stderr
    result = run("list", "--json", setup)
    assert result.returncode == 0, result.stderr
    listing = json.loads(result.stdout)
    assert listing["solid"] is True
    assert listing["volumes"] >= 2
    assert listing["archive_offset"] == MODULE.stat().st_size
    entries = {e["name"]: e for e in listing["entries"]}
    assert set(entries) == {p.relative_to(work / "src").as_posix()
                            for p in (work / "src").rglob("*")}
    rand = entries["sub/rand.bin"]
    assert rand["type"] == "file" and rand["size"] == 200_000
    assert rand["encrypted"] is True and rand["method"] == "m3"
    assert rand["volumes"][1] > rand["volumes"][0]  # split across volumes, listed once
    assert entries["sub"]["type"] == "folder"
    assert entries["hello.txt"]["modified"].startswith(
        time.strftime("%Y-%m-%dT%H:%M:%S", time.localtime(os.stat(work / "src" / "hello.txt").st_mtime)))
    assert entries["words.txt"]["solid"] is True


def test_list_table_and_errors(work):
    (work / "src" / "a.txt").write_text("x")
    (work / "src" / "b.txt").write_text("y")
    (work / "src" / "b.txt").chmod(0o444)
    archive = work / "dist" / "a.vok"
    vokpack("create", "-o", archive, work / "src")
    table = run("list", archive)
    assert table.returncode == 0
    assert "a.txt" in table.stdout and "stored" in table.stdout
    # The attribute column: archive, folder, system, hidden, read-only.
    attributes = {line.split()[-1]: line.split()[-4] for line in table.stdout.splitlines()[2:-1]}
    assert attributes == {"src/": ".D...", "src/a.txt": "A....", "src/b.txt": "A...R"}
    (work / "dist" / "junk.vok").write_bytes(b"not an archive at all" * 10)
    junk = run("list", work / "dist" / "junk.vok")
    assert junk.returncode == 1
    assert "unknown format or damaged" in junk.stderr
    absent = run("list", work / "dist" / "absent.vok")
    assert absent.returncode == 6
    usage = run("extract", archive)
    assert usage.returncode == 1 and "-o FOLDER" in usage.stderr


def path_of_length(folder, total, tail):
    """A path of exactly `total` bytes that ends in `tail`, through folders of 100 bytes
    (a single name holds at most 255)."""
    while total - len(str(folder)) - 1 > 255:
        folder = folder / ("d" * 100)
    folder.mkdir(parents=True, exist_ok=True)
    return folder / ("v" * (total - len(str(folder)) - 1 - len(tail)) + tail)


@pytest.mark.parametrize("command", ["list", "extract"])
def test_a_volume_name_at_the_buffers_end_ends_the_set(work, command):
    """The first volume of an old-naming set renamed to a path of 1023 bytes ending in
    ".": the next name (".vok", then ".v00") has no room to grow, so the set ends with
    the missing-volume message instead of a write past the name or the same volume read
    again and again."""
    (work / "src" / "rand.bin").write_bytes(os.urandom(150_000))
    vokpack("create", "--old-naming", "--volume-size", "60k", "-o", work / "dist" / "a.vok",
            work / "src" / "rand.bin")
    first = path_of_length(work / "long", 1023, ".")
    assert len(os.fsencode(first)) == 1023
    (work / "dist" / "a.vok").rename(first)
    args = ["-o", work / "dest"] if command == "extract" else []
    try:
        result = subprocess.run([str(TOOLS / "vokpack"), command, *map(str, args), str(first)],
                                capture_output=True, text=True, timeout=30)
    except subprocess.TimeoutExpired:
        pytest.fail(f"vokpack {command} went on for 30 s")
    # The file goes on in the volume that cannot be named: extract fails its CRC.
    assert result.returncode == (1 if command == "list" else 3), result
    assert "The required volume is absent" in result.stderr
    assert "stack smashing" not in result.stderr


def test_extract_past_the_file_size_limit_is_a_write_error(work):
    """Under ulimit -f: exit 5 and the unfinished file deleted, not SIGXFSZ."""
    (work / "src" / "big.bin").write_bytes(os.urandom(1_500_000))
    vokpack("create", "-o", work / "dist" / "a.vok", work / "src" / "big.bin")
    limit = 512 * 1024
    proc = subprocess.run([str(TOOLS / "vokpack"), "extract", "-o", str(work / "dest"),
                           str(work / "dist" / "a.vok")], capture_output=True, text=True,
                          timeout=60,
                          preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit)))
    assert proc.returncode == 5, proc
    assert tree(work / "dest") == {}


CONTROL_NAMES = ["a\x1b]0;title\x07b.txt", "e\nforged.txt", "f\rg\th.txt", "i\u009b2Jj.txt"]


def assert_no_raw_controls(text):
    for raw in ("\x1b", "\x07", "\r", "\t", "\u009b"):
        assert raw not in text, (raw, text)


def test_list_extract_and_errors_show_names_escaped(work):
    """The table, extract -v and every vokpack: line show the archive's names with their
    control characters escaped; a row is one line."""
    for i, name in enumerate(CONTROL_NAMES):
        (work / "src" / name).write_text(str(i))
    archive = work / "dist" / "a.vok"
    vokpack("create", "-o", archive, str(work / "src") + "/.")
    table = run("list", archive)
    assert table.returncode == 0, table.stderr
    assert_no_raw_controls(table.stdout)
    rows = table.stdout.splitlines()
    assert len(rows) == 2 + len(CONTROL_NAMES) + 1, rows
    assert any(row.endswith("a\\x1b]0;title\\x07b.txt") for row in rows), rows
    assert any(row.endswith("e\\nforged.txt") for row in rows), rows
    listed = json.loads(run("list", "--json", archive).stdout)
    assert sorted(e["name"] for e in listed["entries"]) == sorted(CONTROL_NAMES)

    extracted = run("extract", "-v", "-o", work / "dest", archive)
    assert extracted.returncode == 0, extracted.stderr
    assert_no_raw_controls(extracted.stdout + extracted.stderr)
    assert "e\\nforged.txt" in extracted.stdout
    kept = run("extract", "-o", work / "dest", archive)  # every file exists: kept, warned
    assert kept.returncode == 1
    assert_no_raw_controls(kept.stderr)
    assert len(kept.stderr.splitlines()) == len(CONTROL_NAMES) + 1, kept.stderr  # and the summary


def test_a_text_without_wording_prints_no_empty_line(work):
    """A name refused by the system whose characters cannot be replaced by better ones
    leads to a text without wording: no empty "vokpack:" line for it."""
    (work / "src" / "f?").mkdir()
    (work / "src" / "f?" / "g.txt").write_text("g")
    archive = work / "dist" / "a.vok"
    vokpack("create", "-o", archive, str(work / "src") + "/.")
    (work / "dest" / "f?").write_text("a file where the folder should be")
    result = run("extract", "-o", work / "dest", archive)
    assert result.returncode != 0
    lines = result.stderr.splitlines()
    assert lines, result
    assert all(line.strip() not in ("vokpack:", "") for line in lines), lines


def test_names_longer_than_a_narrow_name_are_listed_and_extracted(work):
    """A Unicode name whose UTF-8 form passes 1023 bytes (five folders of 80 three-byte
    characters): the system's limit holds, not the narrow name's buffer, and the table
    shows the whole name (it showed none)."""
    folder = work / "src"
    for _ in range(5):
        folder = folder / ("\u6f22" * 80)
    folder.mkdir(parents=True)
    (folder / "deep.txt").write_text("deep")
    relative = str((folder / "deep.txt").relative_to(work / "src"))
    assert len(relative.encode()) > 1023
    archive = work / "dist" / "a.vok"
    vokpack("create", "-o", archive, str(work / "src") + "/.")
    table = run("list", archive)
    assert table.returncode == 0, table.stderr
    assert any(row.endswith(relative) for row in table.stdout.splitlines()), table.stdout
    extracted = run("extract", "-o", work / "dest", archive)
    assert extracted.returncode == 0, extracted.stderr
    assert (work / "dest" / relative).read_text() == "deep"


# ---- Reproducible output -------------------------------------------------------------------

def build_twice(work, *options, env=None, seed_times=True):
    """The same tree made in two folders at different times, packed from each."""
    outputs = []
    for n in (1, 2):
        src = work / f"tree{n}" / "payload"
        make_source(src)
        (src / "sub" / "rand.bin").write_bytes(b"\x01\x02" * 100_000)
        if not seed_times:
            for p in src.rglob("*"):
                os.utime(p)  # checked out "now": a different time in each folder
        (work / "script.txt").write_text("Silent=1\r\n", newline="")
        out = work / f"out{n}" / "setup.exe"
        out.parent.mkdir()
        made = run("sfx", "-q", "--sfx", MODULE, *options, "--comment", work / "script.txt",
                   "-o", out, src, env=env)
        assert made.returncode == 0, made.stderr
        outputs.append(out.read_bytes())
        time.sleep(1.1)
    return outputs


def test_same_tree_in_two_folders_at_two_times_gives_identical_bytes(work):
    first, second = build_twice(work, "-m", "5", "--solid",
                                env={"SOURCE_DATE_EPOCH": "1700000000", "TZ": "UTC"},
                                seed_times=False)
    assert first == second


def test_source_date_epoch_clamps_stored_times(work):
    (work / "src" / "new.txt").write_text("n")
    (work / "src" / "old.txt").write_text("o")
    os.utime(work / "src" / "old.txt", (1_000_000_000, 1_000_000_000))
    archive = work / "dist" / "a.vok"
    made = run("create", "-q", "-o", archive, str(work / "src") + "/.",
               env={"SOURCE_DATE_EPOCH": "1500000000"})
    assert made.returncode == 0, made.stderr
    assert run("extract", "-o", work / "dest", archive).returncode == 0
    assert os.stat(work / "dest" / "new.txt").st_mtime == 1_500_000_000
    assert os.stat(work / "dest" / "old.txt").st_mtime == 1_000_000_000
    bad = run("create", "-q", "-o", work / "dist" / "b.vok", work / "src",
              env={"SOURCE_DATE_EPOCH": "yesterday"})
    assert bad.returncode == 1 and "SOURCE_DATE_EPOCH" in bad.stderr


def test_encrypted_output_is_reproducible_only_with_a_salt_seed(work):
    env = {"VOKPW": PASSWORD, "SOURCE_DATE_EPOCH": "1700000000", "TZ": "UTC"}
    options = ["-m", "3", "--password-env", "VOKPW", "--encrypt-headers"]
    random_salts = build_twice(work, *options, env=env)
    assert random_salts[0] != random_salts[1]
    shutil.rmtree(work / "out1"), shutil.rmtree(work / "out2")
    shutil.rmtree(work / "tree1"), shutil.rmtree(work / "tree2")
    seeded = build_twice(work, *options, "--salt-seed", "release-1.0", env=env)
    assert seeded[0] == seeded[1]
    setup = work / "out1" / "setup.exe"
    check = run("test", "--password-env", "VOKPW", setup, env=env)
    assert check.returncode == 0, check.stderr
