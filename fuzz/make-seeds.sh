#!/usr/bin/env bash
# Makes the seed corpora of the fuzz targets from archives written by vokpack: every
# method, PPM, filters (standard and our own programs), solid, encryption of data and of
# headers, comments and volumes in both namings. Usage: fuzz/make-seeds.sh VOKPACK
# (the seeds are kept in the tree; run this again only to renew them).
set -euo pipefail
vokpack=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

mkdir src
python3 - <<'PY'
import random
r = random.Random(7)
open("src/text.txt", "w").write("".join(r.choice(["the ", "archive ", "window ", "filter\n", "model "]) for _ in range(400)))
code = bytearray()
for i in range(1200):
    code += bytes([0xE8, r.randrange(256), r.randrange(256), 0, 0]) if i % 7 == 0 else bytes([r.randrange(256)])
open("src/code.bin", "wb").write(code)
open("src/wave.bin", "wb").write(bytes((i * 3 + (i % 4) * 50) & 255 for i in range(2500)))
open("src/small.txt", "w").write("hello\n")
open("src/noise.bin", "wb").write(bytes(r.randrange(256) for _ in range(800)))
PY
cp "$here/../examples/demo.script" script.txt

pack() { local out=$1; shift; "$vokpack" create -q "$@" -o "$out" src/.; }
pack stored.vok -m 0
pack lz-fast.vok -m 1
pack lz-best.vok -m 5 --ppm=never
pack ppm.vok -m 3 --ppm=always --ppm-memory 1
pack ppm-order.vok -m 5 --ppm=always --ppm-order 25 --ppm-memory 1
pack x86.vok -m 3 --filter x86
pack x86vm.vok -m 3 --filter x86:vm
pack delta.vok -m 3 --filter delta:3
pack deltavm.vok -m 3 --filter delta:2:vm
pack audio.vok -m 3 --filter audio:2
pack rgb.vok -m 3 --filter rgb:30
pack capitals.vok -m 3 --filter capitals
pack solid.vok -m 3 --solid
pack solid-ppm.vok -m 5 --solid --ppm=always --ppm-memory 1
pack comment.vok -m 3 --comment script.txt
pack comment-wide.vok -m 0 --comment script.txt --comment-unicode
pack encrypted.vok -m 3 --password fuzz
pack encrypted36.vok -m 3 --password fuzz --format-version 36
pack headers.vok -m 3 --password fuzz --encrypt-headers --comment script.txt
pack headers-comment.vok -m 1 --password fuzz --encrypt-headers --encrypt-comment --comment script.txt
mkdir vol-new vol-old
"$vokpack" create -q -m 1 --volume-size 2k --new-naming -o vol-new/set.vok src/.
"$vokpack" create -q -m 0 --volume-size 3k --old-naming -o vol-old/set.vok src/.

python3 - "$here" <<'PY'
import glob, os, struct, sys
here = sys.argv[1]
def put(target, name, data):
    os.makedirs(f"{here}/corpus/{target}", exist_ok=True)
    open(f"{here}/corpus/{target}/{name}", "wb").write(data)

def entries(image):
    """(type, flags, packed data) of the file blocks of an unencrypted archive."""
    pos = 7 + struct.unpack_from("<H", image, 7 + 5)[0]
    out = []
    while pos + 7 <= len(image):
        kind, flags, size = image[pos + 2], *struct.unpack_from("<HH", image, pos + 3)
        if size < 7:
            break
        data = 0
        if kind in (0x74, 0x7A) or flags & 0x8000:
            data = struct.unpack_from("<I", image, pos + 7)[0]
        if kind == 0x74:
            out.append(image[pos + size:pos + size + data])
        pos += size + data
    return out

for path in sorted(glob.glob("*.vok")):
    image = open(path, "rb").read()
    stem = path[:-4]
    put("archive", stem, bytes([0]) + image)
    put("headers", stem, image)
    if "encrypted" in stem or "headers" in stem or stem == "stored":
        continue
    files = entries(image)
    for i, packed in enumerate(files[:2]):
        kind = "ppm" if "ppm" in stem else "lz"
        if kind == "ppm":
            put("ppm", f"{stem}-{i}", struct.pack("<II", 20000, 20000) + packed)
        put("lz", f"{stem}-{i}", bytes([0]) + struct.pack("<HIIH", 0, 20000, 0, len(packed)) + packed)
    if "solid" in stem and len(files) >= 2:
        put("lz", f"{stem}-pair", bytes([2]) + struct.pack("<HIIH", 700, 20000, 20000, len(files[0])) + files[0] + files[1])

for folder, shape in (("vol-new", 0), ("vol-old", 4)):
    names = sorted(os.listdir(folder), key=lambda n: (len(n), n))
    if folder == "vol-old":
        names = ["set.vok"] + sorted(n for n in names if n != "set.vok")
    vols = [open(f"{folder}/{n}", "rb").read() for n in names][:4]
    head = bytes([shape | (len(vols) - 1)]) + b"".join(struct.pack("<I", len(v)) for v in vols[:-1])
    put("archive", folder, head + b"".join(vols))
    put("headers", folder + "-first", vols[0])

# Filter steps (see FilterTarget.cpp): 2-bit step codes and definitions as the LZ stream
# carries them, with small programs and literal runs between flushes.
class Bits:
    def __init__(self): self.bits = []
    def put(self, v, n): self.bits += [(v >> (n - 1 - i)) & 1 for i in range(n)]; return self
    def bytes(self):
        b = self.bits + [0] * (-len(self.bits) % 8)
        return bytes(int("".join(map(str, b[i:i + 8])), 2) for i in range(0, len(b), 8))
def number(w, v):
    if v < 16: w.put(0, 2).put(v, 4)
    elif v < 256: w.put(1, 2).put(v, 8)
    elif v < 65536: w.put(2, 2).put(v, 16)
    else: w.put(3, 2).put(v >> 16, 16).put(v & 0xFFFF, 16)
def definition(steps, number_value, start, length, code, glob=b""):
    body = Bits()
    header = 0x80 | 0x20
    number(body, number_value)
    number(body, start)
    number(body, length)
    if code:
        number(body, len(code))
        for c in code: body.put(c, 8)
    if glob:
        header |= 0x08
        number(body, len(glob))
        for c in glob: body.put(c, 8)
    data = body.bytes()
    steps.put(0, 2)
    if len(data) <= 6: steps.put(header | (len(data) - 1), 8)
    else: steps.put(header | 7, 8).put(len(data), 16)
    for c in data: steps.put(c, 8)
def literals(steps, text):
    steps.put(2, 2).put(len(text) - 1, 8)
    for c in text: steps.put(c, 8)
def with_check(body): 
    x = 0
    for c in body: x ^= c
    return bytes([x]) + body
programs = [with_check(bytes([0x00, 0x9F, 0x10, 0x48, 0x20])), with_check(bytes([0x81, 0x23, 0x44, 0x90, 0x12, 0x34])),
            with_check(bytes(range(40)))]
for i, code in enumerate(programs):
    s = Bits()
    literals(s, b"abcdefgh" * 4)
    definition(s, 1, 0, 16, code, b"\x05\x06" if i == 1 else b"")
    literals(s, b"0123456789abcdefghij")
    definition(s, 1, 0, 8, b"")
    literals(s, b"zyxwvuts" * 3)
    s.put(3, 2)
    put("filters", f"steps-{i}", struct.pack("<I", 200) + s.bytes())

for path in glob.glob(f"{here}/../examples/*.script"):
    put("script", os.path.basename(path), open(path, "rb").read())
put("script", "fields", b'Title=a\r\nShortcut=D,"x, y",z,,\r\nSetup="%TEMP%\\a b.exe" /q\r\nLicense=\r\n{\r\nline  \r\n}\r\nText\r\n{\r\n{\r\nx\r\n')
PY
ls "$here"/corpus/* | head -100
