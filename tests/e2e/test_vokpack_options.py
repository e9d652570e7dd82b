"""vokpack's command line for create and sfx: what it refuses and how it says so, the
help (made from the same table as the parser), and options accepted in any order."""
import os
import platform
import re
import shutil
import subprocess

import pytest

from conftest import TOOLS, native_only

pytestmark = native_only("vokpack is a native tool: one run of these is enough")


def run(*args, cwd=None):
    return subprocess.run([str(TOOLS / "vokpack"), *map(str, args)], capture_output=True, text=True, cwd=cwd)


@pytest.fixture
def source(tmp_path):
    folder = tmp_path / "src"
    (folder / "docs").mkdir(parents=True)
    (folder / "readme.txt").write_bytes(b"read me first\n" * 40)
    (folder / "docs" / "guide.txt").write_bytes(bytes(range(256)) * 8)
    return folder


REFUSED = [
    ([], "no command given"),
    (["pack", "-o", "out.vok", "src"], "unknown command: pack"),
    (["create", "src"], "no output given (-o NAME)"),
    (["create", "-o", "out.vok"], "nothing to add: give files or folders"),
    (["sfx", "-o", "setup.exe", "src"], "sfx needs --sfx MODULE"),
    (["create", "--sfx", "module", "-o", "out.vok", "src"], "--sfx, --texts and --elevation belong to the sfx command"),
    (["create", "--texts", "texts", "-o", "out.vok", "src"], "--sfx, --texts and --elevation belong to the sfx command"),
    (["create", "--elevation", "admin", "-o", "out.vok", "src"],
     "--sfx, --texts and --elevation belong to the sfx command"),
    (["sfx", "--sfx", "module", "--elevation", "root", "-o", "setup", "src"],
     "--elevation takes user or admin, not root"),
    (["create", "-j", "0", "-o", "out.vok", "src"], "--jobs takes 1 to 256, not 0"),
    (["create", "--jobs", "2x", "-o", "out.vok", "src"], "--jobs takes 1 to 256, not 2x"),
    (["create", "--comment-unicode", "-o", "out.vok", "src"], "--comment-unicode needs --comment FILE"),
    (["create", "--comment-ansi", "-o", "out.vok", "src"], "--comment-ansi needs --comment FILE"),
    (["create", "--comment", "c", "--comment-unicode", "--comment-ansi", "-o", "out.vok", "src"],
     "give only one of --comment-unicode and --comment-ansi"),
    (["create", "--encrypt-comment", "--password-env", "P", "-o", "out.vok", "src"],
     "--encrypt-comment needs --comment FILE"),
    (["create", "-m", "6", "-o", "out.vok", "src"], "--method takes 0 to 5, not 6"),
    (["create", "--method=12", "-o", "out.vok", "src"], "--method takes 0 to 5, not 12"),
    (["create", "--ppm=sometimes", "-o", "out.vok", "src"], "--ppm takes auto, always or never, not sometimes"),
    (["create", "--ppm-order", "17", "-o", "out.vok", "src"], "--ppm-order takes 2 to 16, 19, 22, ..., 64, not 17"),
    (["create", "--ppm-order", "1", "-o", "out.vok", "src"], "--ppm-order takes 2 to 16, 19, 22, ..., 64, not 1"),
    (["create", "--ppm-memory", "257", "-o", "out.vok", "src"], "--ppm-memory takes 1 to 256, not 257"),
    (["create", "--filter", "zip", "-o", "out.vok", "src"], "bad filter: zip"),
    (["create", "--volume-size", "10x", "-o", "out.vok", "src"], "bad volume size: 10x"),
    (["create", "--volume-size", "0", "-o", "out.vok", "src"], "bad volume size: 0"),
    (["create", "--volume-size", "-5k", "-o", "out.vok", "src"], "bad volume size: -5k"),
    (["create", "--unicode=latin1", "-o", "out.vok", "src"], "--unicode takes utf8 or compressed, not latin1"),
    (["create", "--times=c", "-o", "out.vok", "src"], "--times takes m, mc or mca, not c"),
    (["create", "--format-version", "30", "-o", "out.vok", "src"], "--format-version takes 29 or 36, not 30"),
    (["create", "--salt-seed=", "-o", "out.vok", "src"], "--salt-seed needs a non-empty seed"),
    (["create", "--password-env", "P", "--ask-password", "-o", "out.vok", "src"], "give the password one way only"),
    (["create", "--password-file", "f", "--password-env", "P", "-o", "out.vok", "src"],
     "give the password one way only"),
    (["create", "--zip", "-o", "out.vok", "src"], "unknown option: --zip"),
    (["create", "-x", "-o", "out.vok", "src"], "unknown option: -x"),
    (["create", "src", "-o"], "option needs a value: -o"),
    (["create", "src", "-o", "out.vok", "--exclude"], "option needs a value: --exclude"),
]


@pytest.mark.parametrize("args, message", REFUSED, ids=[m for _, m in REFUSED])
def test_refused_command_line_says_why_and_writes_nothing(tmp_path, source, args, message):
    result = run(*args, cwd=tmp_path)
    assert result.returncode == 1, result.stderr
    assert result.stderr == "vokpack: %s\nTry 'vokpack --help'.\n" % message
    assert result.stdout == ""
    assert sorted(p.name for p in tmp_path.iterdir()) == ["src"]


@pytest.mark.parametrize("args", [["--help"], ["-h"], ["help"], ["create", "-h"],
                                  ["sfx", "-q", "--help", "-o", "setup.exe", "src"]])
def test_help_exits_0_before_any_check(tmp_path, source, args):
    result = run(*args, cwd=tmp_path)
    assert result.returncode == 0, result.stderr
    assert result.stdout.startswith("Usage:\n") and "Reading archives:" in result.stdout
    assert result.stderr == ""
    assert sorted(p.name for p in tmp_path.iterdir()) == ["src"]


def help_options():
    """(name, takes a value) for each option the help lists, from its first column."""
    text = run("--help").stdout
    options = text[text.index("Options:"):text.index("Reproducible output")]
    return re.findall(r"^  (?:-\w, |    )--([a-z-]+)([ =][A-Z]+)?", options, re.MULTILINE)


def test_help_and_parser_agree_on_every_option(tmp_path):
    listed = help_options()
    assert len(listed) > 20  # the pattern still finds the table
    for name, value in listed:
        if name == "help":
            continue
        result = run("create", "--" + name, cwd=tmp_path)
        if value:
            expected = "option needs a value: --%s" % name
        else:
            expected = "no output given (-o NAME)"
        assert result.returncode == 1 and expected in result.stderr, (name, result.stderr)


def test_options_before_and_after_paths_give_the_same_archive(tmp_path, source):
    first = run("create", "-q", "-m", "3", "--solid", "--times=mc", "--exclude", "*.bak",
                "-o", tmp_path / "first.vok", source, cwd=tmp_path)
    second = run("create", source, "--exclude=*.bak", "--times", "mc", "-o", tmp_path / "second.vok",
                 "--solid", "-q", "--method=3", cwd=tmp_path)
    assert first.returncode == 0 and second.returncode == 0, first.stderr + second.stderr
    assert (tmp_path / "first.vok").read_bytes() == (tmp_path / "second.vok").read_bytes()
    listing = run("list", tmp_path / "second.vok")
    assert "guide.txt" in listing.stdout and "readme.txt" in listing.stdout


@pytest.mark.parametrize("option", ["--comment", "--sfx", "--texts"])
def test_a_folder_where_a_file_is_read_is_an_input_error(tmp_path, source, option):
    command = "create" if option == "--comment" else "sfx"
    extra = ["--sfx", source / "readme.txt"] if option == "--texts" else []
    result = run(command, *extra, option, source / "docs", "-o", tmp_path / "out.exe", source, cwd=tmp_path)
    assert result.returncode == 2, result.stderr
    assert result.stderr.startswith("vokpack: cannot read ") and "docs" in result.stderr
    assert not (tmp_path / "out.exe").exists()


@pytest.mark.skipif(platform.machine() not in ("x86_64", "AMD64", "i686"), reason="needs x86 programs to pack")
def test_best_method_filters_x86_code_unless_told_not_to(tmp_path):
    folder = tmp_path / "src"
    folder.mkdir()
    shutil.copyfile(os.path.realpath(shutil.which("bash")), folder / "program")
    sizes = {}
    for name, extra in [("default", []), ("auto", ["--filter", "auto"]), ("none", ["--filter", "none"])]:
        archive = tmp_path / (name + ".vok")
        result = run("create", "-q", "-m", "5", *extra, "-o", archive, folder, cwd=tmp_path)
        assert result.returncode == 0, result.stderr
        assert run("test", archive).returncode == 0, name
        sizes[name] = archive.read_bytes()
    assert sizes["default"] == sizes["auto"]
    assert len(sizes["default"]) < len(sizes["none"])
