"""Translated installers: the texts of examples/texts built in with vokpack --texts reach the
user, on the terminal of the Linux module and in the message lines of both modules."""
from pathlib import Path

from conftest import MODULE, build_installer, log_lines, native_only, run_installer, vokpack

EXAMPLES = Path(__file__).resolve().parents[2] / "examples" / "texts"


def german_installer(work):
    (work / "src" / "a.txt").write_text("a")
    return build_installer(work / "src", work / "dist" / "setup.exe", "--texts", EXAMPLES / "de.texts")


@native_only()
def test_the_terminal_speaks_german(work):
    setup = german_installer(work)
    result = run_installer(setup, work, args=(), answers=f"{work / 'dest'}\n")
    assert result.code == 0, result
    assert (work / "dest" / "a.txt").read_text() == "a"
    assert "Zielordner [" in result.output, result  # the start dialog's label, without its "&"
    assert "Entpacke a.txt" in result.output, result
    assert "Extracting" not in result.output, result


def test_message_lines_are_german_in_both_modules(work):
    setup = german_installer(work)
    log = work / "install.log"
    result = run_installer(setup, work, args=("/s", "/d=dest", f"/log={log.name}"))
    assert result.code == 0, result
    # The closing line stays English: tools that read deployment logs look for it.
    assert log_lines(log) == [b"Entpacke a.txt", b"Exit code 0: success"]


def test_every_example_translation_builds_without_warnings(work):
    (work / "src" / "a.txt").write_text("a")
    for texts in sorted(EXAMPLES.glob("*.texts")):
        result = vokpack("sfx", "--sfx", MODULE, "--texts", texts,
                         "-o", work / "dist" / (texts.stem + ".exe"), str(work / "src") + "/.")
        assert result.stderr == "", f"{texts.name}: {result.stderr}"


def test_the_japanese_file_without_its_scale_warns_for_the_cut_button(work):
    # Before its replace prompt was scaled to 120 %, "No to All" was cut in that dialog.
    (work / "src" / "a.txt").write_text("a")
    lines = (EXAMPLES / "ja.texts").read_text(encoding="utf-8").splitlines(keepends=True)
    scaled = [n for n, line in enumerate(lines) if line.startswith("scale = 120*100")]
    assert len(scaled) == 1
    old = work / "ja-old.texts"
    old.write_text("".join(lines[: scaled[0]] + lines[scaled[0] + 1 :]), encoding="utf-8")
    result = vokpack("sfx", "--sfx", MODULE, "--texts", old, "-o", work / "dist" / "ja.exe", str(work / "src") + "/.")
    warnings = result.stderr.splitlines()
    assert len(warnings) == 1, result.stderr
    assert "\u3059\u3079\u3066\u3044\u3044\u3048(&L)" in warnings[0] and "will not fit" in warnings[0], result.stderr
