"""Installers whose data, or whose headers as well, are encrypted: the password typed at the
prompt opens them; a wrong one extracts nothing and ends with the corrupt-data code."""
import pytest

from conftest import build_installer, native_only, run_installer, tree

KINDS = {
    "data": ["-m", "3", "--password-env", "VOKPW"],
    "headers": ["-m", "3", "--password-env", "VOKPW", "--encrypt-headers"],
}


@native_only("the password prompt is answered on the terminal")
@pytest.mark.parametrize("kind", sorted(KINDS))
@pytest.mark.parametrize("typed, code", [("open sesame", 0), ("not it", 3)])
def test_password_at_the_prompt_opens_the_installer_or_nothing_is_extracted(work, monkeypatch, kind, typed,
                                                                              code):
    (work / "src" / "docs").mkdir()
    (work / "src" / "docs" / "a.txt").write_bytes(b"first " * 1000)
    (work / "src" / "b.bin").write_bytes(bytes(range(256)) * 40)
    monkeypatch.setenv("VOKPW", "open sesame")
    setup = build_installer(work / "src", work / "dist" / "setup.exe", *KINDS[kind])

    result = run_installer(setup, work / "dest", answers=typed + "\n")

    assert result.code == code, result
    assert "Enter password" in result.output
    if code == 0:
        assert tree(work / "dest") == tree(work / "src")
    else:
        assert "wrong password" in result.output
        assert not any(p.is_file() for p in (work / "dest").rglob("*"))
