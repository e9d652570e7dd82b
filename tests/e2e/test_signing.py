"""A signed installer: the Windows module with an archive appended, signed with a code-signing
certificate made for the test, verifies and installs exactly what the unsigned one does."""
import shutil
import subprocess

import pytest

from conftest import RUNNER, build_installer, run_installer, tree


def tool(*args, cwd):
    result = subprocess.run([str(a) for a in args], cwd=cwd, capture_output=True, text=True)
    assert result.returncode == 0, f"{args[0]}: {result.stdout}{result.stderr}"
    return result.stdout + result.stderr


@pytest.mark.skipif(RUNNER != "wine", reason="signing is for the Windows module")
def test_a_signed_installer_verifies_and_installs_like_the_unsigned_one(work):
    for program in ("openssl", "osslsigncode"):
        assert shutil.which(program), f"{program} is missing: run scripts/install-deps.sh"
    (work / "src" / "docs").mkdir()
    (work / "src" / "readme.txt").write_text("read me\n")
    (work / "src" / "docs" / "guide.txt").write_text("guide\n" * 1000)
    unsigned = build_installer(work / "src", work / "dist" / "setup.exe", "-m", "3")

    tool("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
         "-subj", "/CN=Vok test publisher", "-addext", "extendedKeyUsage=codeSigning",
         "-keyout", "key.pem", "-out", "cert.pem", cwd=work)
    signed = work / "dist" / "setup-signed.exe"
    tool("osslsigncode", "sign", "-certs", "cert.pem", "-key", "key.pem", "-n", "Vok test installer",
         "-h", "sha256", "-in", unsigned, "-out", signed, cwd=work)
    verified = tool("osslsigncode", "verify", "-CAfile", "cert.pem", "-in", signed, cwd=work)
    assert "Signature verification: ok" in verified, verified
    assert signed.read_bytes()[:unsigned.stat().st_size] != unsigned.read_bytes()  # the header says it is signed

    outcomes = []
    for installer, folder in ((unsigned, "plain"), (signed, "signed")):
        (work / folder).mkdir()
        result = run_installer(installer, work / folder, args=("/s", "/d=dest"))
        outcomes.append((result.code, tree(work / folder / "dest")))
    assert outcomes[0][0] == 0, outcomes[0]
    assert outcomes[1] == outcomes[0]
