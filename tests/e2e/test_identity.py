"""The installer's identity given to vokpack sfx: its icon, side picture and version
information in the Windows module's resources, read back through the system's own calls
(vok-driver under Wine), and the installer still installing, signing and verifying like
any other. Bad input is refused before anything is written."""
import os
import shutil
import struct
import subprocess
import zlib
from pathlib import Path

import pytest

from conftest import MODULE, RUNNER, SIGNATURE, TOOLS, WINE, archive_start, build_installer, run_installer, tree, vokpack

EXAMPLES = Path(__file__).resolve().parents[2] / "examples" / "texts"
windows_only = pytest.mark.skipif(RUNNER != "wine", reason="the icon, picture and version are Windows resources")


# ---- Pictures made here, so the tests know every pixel -------------------------------------

def bitmap_icon_image(size, pixel):
    """A 32-bit icon image (rows from the bottom, then an empty mask); pixel gives BGRA."""
    colour = b"".join(bytes(pixel(x, y)) for y in reversed(range(size)) for x in range(size))
    mask = bytes((size + 31) // 32 * 4 * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    return header + colour + mask


def png_image(size, pixel):
    """An RGBA PNG; pixel gives BGRA, as for the bitmaps."""
    rows = b"".join(b"\0" + b"".join(bytes((r, g, b, a)) for b, g, r, a in (pixel(x, y) for x in range(size)))
                    for y in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def icon_file(images):
    """images: (size, bits, data) each."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, bits, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, bits, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, _, data in images)


def bmp_picture(width, height, pixel, bits=24):
    """A plain BMP of 24 or 32 bits; pixel gives (r, g, b)."""
    step = bits // 8
    stride = (width * step + 3) // 4 * 4
    rows = b""
    for y in reversed(range(height)):
        row = bytearray(stride)
        for x in range(width):
            r, g, b = pixel(x, y)
            row[step * x:step * x + 3] = bytes((b, g, r))
        rows += bytes(row)
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(rows), 0, 0, 0, 0)
    return b"BM" + struct.pack("<IHHI", 54 + len(rows), 0, 0, 54) + header + rows


def icon48(x, y):
    return (x * 5, y * 5, 200 - x, 255)


def icon256(x, y):
    return (128, y, x, 255)


def identity_inputs(work):
    """An icon of three images (the largest PNG-compressed) and a side picture of few colours."""
    (work / "app.ico").write_bytes(icon_file([
        (16, 32, bitmap_icon_image(16, lambda x, y: (0, 0, 255, 255))),
        (48, 32, bitmap_icon_image(48, icon48)),
        (256, 32, png_image(256, icon256)),
    ]))
    (work / "side.bmp").write_bytes(bmp_picture(91, 302, lambda x, y: (0, 90, 200) if y < 150 else (250, 250, 250)))
    (work / "src" / "readme.txt").write_text("read me\n")
    return ["--icon", work / "app.ico", "--side-picture", work / "side.bmp"]


VERSION = ["--version-info", "FileVersion=2.7.1.40", "--version-info", "ProductVersion=2.7",
           "--version-info", "CompanyName=Acme Tools Ltd", "--version-info", "ProductName=Widget Maker",
           "--version-info", "FileDescription=Widget Maker Setup", "--version-info", "LegalCopyright=© 2024 Acme",
           "--version-info", "OriginalFilename=widget-setup.exe"]


def driver(*steps):
    program = os.environ.get("VOK_DRIVER", "")
    assert program and os.path.isfile(program), "vok-driver is not built"
    result = subprocess.run([WINE, program, *map(str, steps)], capture_output=True, timeout=120)
    assert result.returncode == 0, result.stderr.decode(errors="replace")
    lines = result.stdout.decode("utf-8").replace("\r", "").splitlines()
    return dict(line.split("=", 1) for line in lines if "=" in line)


def windows_name(path):
    return "Z:" + str(path).replace("/", "\\")


# ---- The module copy's headers, checked without the system ---------------------------------

def pe_checksum(data):
    pe = struct.unpack_from("<I", data, 60)[0]
    skip = pe + 24 + 64
    padded = data + b"\0" * (len(data) % 2)
    total = 0
    for i in range(0, len(padded), 2):
        if i in (skip, skip + 2):
            continue
        total += padded[i] | padded[i + 1] << 8
        total = (total & 0xFFFF) + (total >> 16)
    return ((total & 0xFFFF) + (total >> 16)) + len(data)


def check_headers(module):
    """The section table adds up: sections follow one another in memory and in the file, the
    image size covers the last, and the checksum is the module's own."""
    pe = struct.unpack_from("<I", module, 60)[0]
    count, optional_size = struct.unpack_from("<H", module, pe + 6)[0], struct.unpack_from("<H", module, pe + 20)[0]
    optional = pe + 24
    section_alignment, file_alignment = struct.unpack_from("<II", module, optional + 32)
    image_size, checksum = struct.unpack_from("<I", module, optional + 56)[0], struct.unpack_from("<I", module, optional + 64)[0]
    directories = optional + (112 if struct.unpack_from("<H", module, optional)[0] == 0x20B else 96)
    resources = struct.unpack_from("<II", module, directories + 16)
    sections = [struct.unpack_from("<8sIIII", module, optional + optional_size + 40 * i) for i in range(count)]
    end_address = end_file = None
    for name, virtual_size, address, raw_size, raw_at in sections:
        assert address % section_alignment == 0 and raw_size % file_alignment == 0, name
        if end_address is not None:
            assert address == end_address, name
        end_address = address + -(-virtual_size // section_alignment) * section_alignment
        if raw_size:
            if end_file is not None:
                assert raw_at == end_file, name
            end_file = raw_at + raw_size
        if name.rstrip(b"\0") == b".rsrc":
            assert resources == (address, virtual_size)
    assert image_size == end_address
    assert end_file == len(module)
    assert checksum == pe_checksum(module)


# ---- The tests ------------------------------------------------------------------------------

@windows_only
def test_version_icon_and_picture_are_read_back_through_the_system(work):
    options = identity_inputs(work)
    (work / "de.texts").write_text((EXAMPLES / "de.texts").read_text(encoding="utf-8"), encoding="utf-8")
    setup = build_installer(work / "src", work / "dist" / "setup.exe", *options, *VERSION,
                            "--texts", work / "de.texts")
    data = setup.read_bytes()
    check_headers(data[:data.index(b"***messages***")])

    name = windows_name(setup)
    read = driver("version", name, "icongroup", name, "icon", name, 48, "icon", name, 256)
    assert read["version.fixed"] == "2.7.1.40,2.7.0.0"
    assert read["version.translation"] == "0407,04b0"  # German, as the texts say
    assert read["version.CompanyName"] == "Acme Tools Ltd"
    assert read["version.ProductName"] == "Widget Maker"
    assert read["version.FileDescription"] == "Widget Maker Setup"
    assert read["version.LegalCopyright"] == "© 2024 Acme"
    assert read["version.OriginalFilename"] == "widget-setup.exe"
    assert read["version.FileVersion"] == "2.7.1.40"
    assert read["version.ProductVersion"] == "2.7"
    assert read["icongroup"] == "16x16x32,48x48x32,256x256x32"
    for size, pixel in ((48, icon48), (256, icon256)):
        assert read[f"icon.{size}"] == f"{size}x{size}"
        expected = "".join("%02x%02x%02x%02x" % pixel(x, y) for y in range(size) for x in range(size))
        assert read[f"iconbits.{size}"] == expected, f"the {size}-pixel image differs"

    result = run_installer(setup, work, args=("/s", "/d=dest"))
    assert result.code == 0, result
    assert tree(work / "dest") == tree(work / "src")


@windows_only
def test_without_texts_the_version_is_english_and_the_admin_module_keeps_its_manifest(work):
    identity_inputs(work)
    admin = build_installer(work / "src", work / "dist" / "admin-setup.exe", "--elevation", "admin",
                            "--version-info", "ProductName=Widget", "--icon", work / "app.ico")
    data = admin.read_bytes()
    module = data[:archive_start(data)]
    assert b'requestedExecutionLevel level="requireAdministrator"' in module
    check_headers(module)
    read = driver("version", windows_name(admin))
    assert read["version.translation"] == "0409,04b0"
    assert read["version.ProductName"] == "Widget"
    assert read["version.fixed"] == "0.0.0.0,0.0.0.0"
    listed = subprocess.run([str(TOOLS / "vokpack"), "list", str(admin)], capture_output=True, text=True)
    assert listed.returncode == 0 and "readme.txt" in listed.stdout, listed.stderr


@windows_only
def test_the_same_installer_is_made_byte_for_byte_and_signs_and_verifies(work):
    for program in ("openssl", "osslsigncode"):
        assert shutil.which(program), f"{program} is missing: run scripts/install-deps.sh"
    options = identity_inputs(work)
    first = build_installer(work / "src", work / "dist" / "setup.exe", "-m", "3", *options, *VERSION)
    again = build_installer(work / "src", work / "dist" / "again.exe", "-m", "3", *options, *VERSION)
    assert first.read_bytes() == again.read_bytes()

    def tool(*args):
        result = subprocess.run([str(a) for a in args], cwd=work, capture_output=True, text=True)
        assert result.returncode == 0, f"{args[0]}: {result.stdout}{result.stderr}"
        return result.stdout + result.stderr
    tool("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Vok test publisher",
         "-addext", "extendedKeyUsage=codeSigning", "-keyout", "key.pem", "-out", "cert.pem")
    signed = work / "dist" / "setup-signed.exe"
    tool("osslsigncode", "sign", "-certs", "cert.pem", "-key", "key.pem", "-n", "Widget Maker", "-h", "sha256",
         "-in", first, "-out", signed)
    assert "Signature verification: ok" in tool("osslsigncode", "verify", "-CAfile", "cert.pem", "-in", signed)
    assert driver("version", windows_name(signed))["version.ProductName"] == "Widget Maker"
    result = run_installer(signed, work, args=("/s", "/d=dest"))
    assert result.code == 0, result
    assert tree(work / "dest") == tree(work / "src")


def refusal_cases(work):
    """(what, options, words the message must hold)."""
    identity_inputs(work)
    (work / "wide.bmp").write_bytes(bmp_picture(120, 302, lambda x, y: (x, y % 256, 0)))
    (work / "side.png").write_bytes(png_image(16, icon256))
    (work / "huge.ico").write_bytes(icon_file([(256, 32, bitmap_icon_image(256, lambda x, y: (x, y, 7, 255)))]))
    (work / "many.bmp").write_bytes(bmp_picture(91, 302, lambda x, y: (x, y % 256, (x * y) % 256), bits=32))
    return [
        ("not an icon", ["--icon", work / "side.bmp"], ["side.bmp is not an icon file"]),
        ("a picture of the wrong kind", ["--side-picture", work / "app.ico"], ["app.ico is not a BMP picture"]),
        ("a PNG picture", ["--side-picture", work / "side.png"], ["side.png is a PNG picture"]),
        ("a picture too large", ["--side-picture", work / "wide.bmp"],
         ["wide.bmp is 120 x 302 pixels; the side picture must be 91 x 302 pixels"]),
        ("an unknown version key", ["--version-info", "Vendor=Acme"], ["unknown version key Vendor"]),
        ("a version that is not dotted numbers", ["--version-info", "FileVersion=2.0-beta"],
         ["FileVersion must be one to four dotted numbers"]),
        ("the archive pushed out of the search window",
         ["--icon", work / "huge.ico", "--side-picture", work / "many.bmp"],
         ["beyond offset 524272 where the module stops looking", "the icon 270376 bytes",
          "the side picture 109968 bytes"]),
        ("the text block pushed out of its window",
         ["--icon", work / "huge.ico", "--side-picture", work / "many.bmp", "--texts", EXAMPLES / "de.texts"],
         ["the text block (", "would start beyond offset 523264", "the icon 270376 bytes"]),
    ]


@windows_only
def test_bad_input_is_refused_before_anything_is_written(work):
    for what, options, words in refusal_cases(work):
        out = work / "dist" / "setup.exe"
        result = vokpack("sfx", "--sfx", MODULE, *options, "-o", out, str(work / "src") + "/.", check=False)
        assert result.returncode == 1, f"{what}: {result.stderr}"
        for word in words:
            assert word in result.stderr, f"{what}: {result.stderr}"
        assert not out.exists(), what


def test_a_module_whose_resources_cannot_be_read_is_refused(work):
    (work / "src" / "a.txt").write_text("a")
    out = work / "dist" / "setup.run"
    result = vokpack("sfx", "--sfx", TOOLS / "vok-sfx", "--version-info", "ProductName=x", "-o", out,
                     str(work / "src") + "/.", check=False)
    assert result.returncode == 1
    assert "the module's resources cannot be read: it is not a Windows program" in result.stderr
    assert not out.exists()


def test_arguments_come_from_a_file(work):
    """The recipe of the README: the options in a file beside the script, the output and the
    files on the command line."""
    (work / "src" / "a file.txt").write_text("a")
    (work / "my script.txt").write_text("Title=From a recipe\r\n", newline="")
    recipe = work / "installer.args"
    recipe.write_text(f"# the installer's recipe\nsfx\n--sfx {MODULE}\n-m 3\n"
                      f'--comment "{work / "my script.txt"}"\n-q\n')
    out = work / "dist" / ("setup" + MODULE.suffix)
    result = subprocess.run([str(TOOLS / "vokpack"), f"@{recipe}", "-o", str(out), str(work / "src") + "/."],
                            capture_output=True, text=True)
    assert result.returncode == 0, result.stderr
    same = build_installer(work / "src", work / "dist" / ("same" + MODULE.suffix), "-m", "3",
                           "--comment", work / "my script.txt")
    data = out.read_bytes()
    assert data[:archive_start(data)] == MODULE.read_bytes()
    assert run_installer(out, work, args=("/s", "/d=dest")).code == 0
    assert (work / "dest" / "a file.txt").read_text() == "a"
    assert len(data) == len(same.read_bytes())
