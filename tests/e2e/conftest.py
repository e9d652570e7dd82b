"""Shared helpers of the end-to-end tests: build installers with vokpack (or vok-fixture),
run them the way a user would (natively, or the Windows module under Wine), and look at
what they left behind. The environment chooses the runner:

  VOK_RUNNER   native | wine
  VOK_TOOLS    folder with the native vokpack and vok-fixture
  VOK_MODULE   the self-extracting module to glue archives to
  VOK_WINE     the script that runs a Windows program in the project's Wine prefix
"""
import os
import re
import resource
import shutil
import struct
import subprocess
import zlib
from pathlib import Path

import pytest

RUNNER = os.environ.get("VOK_RUNNER", "native")
TOOLS = Path(os.environ.get("VOK_TOOLS", ""))
MODULE = Path(os.environ.get("VOK_MODULE", ""))
WINE = os.environ.get("VOK_WINE", "")

SIGNATURE = b"Vok!\x1a\x07\x00"
LOG_STAMP = re.compile(rb"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d ")


def log_lines(path):
    """The lines of an installer's /log= file as bytes, each without the local date and time
    it must begin with."""
    lines = []
    for line in path.read_bytes().splitlines():
        stamp = LOG_STAMP.match(line)
        assert stamp, f"no time stamp: {line!r}"
        lines.append(line[stamp.end():])
    return lines


def pytest_configure(config):
    config.addinivalue_line(
        "markers", "wow64: needs the 32-bit module in a 64-bit Wine prefix (the e2e.wow64 test)")


def native_only(reason="needs the terminal front end"):
    return pytest.mark.skipif(RUNNER != "native", reason=reason)


@pytest.fixture(scope="session", autouse=True)
def display():
    """Wine needs a display for the (invisible) start dialog: one Xvfb for the session."""
    if RUNNER != "wine":
        yield None
        return
    # Xvfb picks a free display and writes its number to the pipe: runs side by side (and
    # another program's display) never collide on a fixed number.
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                             "-nolisten", "tcp"], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        pytest.exit("Xvfb did not start", returncode=3)
    os.environ["DISPLAY"] = ":" + number
    # The prefix is made (and its Wine server started) before the first installer runs:
    # an installer that made it on the way once ended with nothing extracted.
    subprocess.run([WINE, "cmd", "/c", "exit"], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=600)
    yield os.environ["DISPLAY"]
    xvfb.terminate()
    xvfb.wait()


def pytest_sessionstart(session):
    """Without the tools or the module nothing would run: the suite fails, saying why."""
    missing = [p for p in (TOOLS / "vokpack", TOOLS / "vok-fixture", MODULE) if not p.is_file()]
    if missing:
        hint = ": build the linux preset first" if RUNNER == "wine" else ""
        pytest.exit("not built: " + ", ".join(map(str, missing)) + hint, returncode=3)


def vokpack(*args, check=True):
    command, rest = args[0], args[1:]
    result = subprocess.run([str(TOOLS / "vokpack"), command, "-q", *map(str, rest)],
                            capture_output=True, text=True)
    if check and result.returncode != 0:
        raise AssertionError("vokpack failed: " + result.stderr)
    return result


def fixture_tool(*args):
    subprocess.run([str(TOOLS / "vok-fixture"), *map(str, args)], check=True)


def installer_name(folder, stem="setup"):
    return folder / (stem + ".exe")


def build_installer(source, out, *options):
    """An installer holding the contents of the folder source."""
    vokpack("sfx", "--sfx", MODULE, *options, "-o", out, str(source) + "/.")
    return out


class Result:
    def __init__(self, code, output):
        self.code = code
        self.output = output

    def __repr__(self):
        return f"exit {self.code}\n{self.output}"


def run_installer(installer, cwd, args=("/s",), answers=None, timeout=120, env=None,
                  address_space_mb=None):
    """Runs an installer in cwd; answers are lines fed to its prompts (terminal front end);
    env adds to (or, with None values, removes from) the environment; address_space_mb
    limits a native run's address space."""
    if RUNNER == "native":
        os.chmod(installer, 0o755)
        command = [str(installer), *args]
    else:
        command = [WINE, str(installer), *args]
    environment = None
    if env:
        environment = dict(os.environ)
        for key, value in env.items():
            if value is None:
                environment.pop(key, None)
            else:
                environment[key] = str(value)
    limit = None
    if address_space_mb is not None:
        size = address_space_mb << 20
        limit = lambda: resource.setrlimit(resource.RLIMIT_AS, (size, size))
    proc = subprocess.run(command, cwd=cwd, input=answers if answers is not None else "",
                          capture_output=True, text=True, timeout=timeout,
                          errors="replace", env=environment, preexec_fn=limit)
    return Result(proc.returncode, proc.stdout + proc.stderr)


# ---- Looking inside archives, for tests that damage them on purpose ------------------------

def archive_start(data):
    """Offset of the signature the module finds: at 0 or from 7 on."""
    if data.startswith(SIGNATURE):
        return 0
    return data.index(SIGNATURE, 7)


class Block:
    def __init__(self, offset, kind, flags, header_size, data_size, name):
        self.offset, self.kind, self.flags = offset, kind, flags
        self.header_size, self.data_size, self.name = header_size, data_size, name

    @property
    def data_offset(self):
        return self.offset + self.header_size


def blocks(data):
    """The blocks of the archive inside data, in order (plain headers only)."""
    pos = archive_start(data) + len(SIGNATURE)
    found = []
    while pos + 7 <= len(data):
        _, kind, flags, size = struct.unpack_from("<HBHH", data, pos)
        data_size, name = 0, b""
        if kind in (0x74, 0x7A):
            data_size = struct.unpack_from("<I", data, pos + 7)[0]
            if flags & 0x0100:
                data_size |= struct.unpack_from("<I", data, pos + 32)[0] << 32
            name_length = struct.unpack_from("<H", data, pos + 26)[0]
            name_at = pos + (40 if flags & 0x0100 else 32)
            name = data[name_at:name_at + name_length]
        found.append(Block(pos, kind, flags, size, data_size, name))
        if size < 7:
            break
        pos += size + data_size
    return found


def file_block(data, name):
    for block in blocks(data):
        if block.kind == 0x74 and block.name.split(b"\0")[0] == name.encode():
            return block
    raise KeyError(name)


def reseal(data, block):
    """Recomputes a header's CRC after a test changed it."""
    start, end = block.offset, block.offset + block.header_size
    crc = zlib.crc32(bytes(data[start + 2:end])) & 0xFFFF
    struct.pack_into("<H", data, start, crc)


def tree(root):
    """Relative path -> file bytes (None for folders) under root."""
    root = Path(root)
    out = {}
    for path in sorted(root.rglob("*")):
        rel = path.relative_to(root).as_posix()
        out[rel] = None if path.is_dir() else path.read_bytes()
    return out


@pytest.fixture
def work(tmp_path):
    """A source folder, an installer folder and a destination folder."""
    for name in ("src", "dist", "dest"):
        (tmp_path / name).mkdir()
    return tmp_path


def copy_module_only(folder):
    target = folder / ("module" + MODULE.suffix)
    shutil.copyfile(MODULE, target)
    return target
