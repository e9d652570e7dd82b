#!/usr/bin/env python3
"""Checks every #include of the module and of vokpack against the layer order.

A source file may include headers of its own layer and of the layers below it, never of
a layer above. The order, lowest first, is written here and nowhere else; the reasons for
it are in docs/ARCHITECTURE.md. Usage: check-layers.py [repository folder]. Prints each
upward include as "file:line: includes header (layer above layer)" and exits 1 when there
is one, 0 otherwise.
"""
import os
import re
import sys

# The two front ends share a rank: neither may include the other.
FRONT_ENDS = ['ui/console', 'ui/win32']

# Lowest first. Folders on one line share a rank and may not include one another.
LAYERS = [
    ['base'],
    ['platform'],
    ['fsys'],
    ['crypt'],
    ['ui'],
    ['unpack'],
    ['archive'],
    ['extract'],
    ['script'],
    FRONT_ENDS,
    ['run'],
]

# vokpack's writer (tools/vokpack/lib) shares only these folders and headers with the
# module; its reading commands (tools/vokpack/readback) use the module's reader and
# extraction like a front end, and may include any layer but the front ends.
WRITER_FOLDERS = ['base', 'crypt']
WRITER_HEADERS = ['archive/ArchiveFormat.h', 'archive/ServiceBlocks.h', 'unpack/PpmModel.h']

SOURCE_SUFFIXES = ('.h', '.cpp', '.def', '.inc')
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    """The layer folder of a path relative to src/, or None outside every layer."""
    best = None
    for folders in LAYERS:
        for folder in folders:
            if path == folder or path.startswith(folder + '/'):
                if best is None or len(folder) > len(best):
                    best = folder
    return best


def rank_of(folder):
    for rank, folders in enumerate(LAYERS):
        if folder in folders:
            return rank
    raise KeyError(folder)


def source_files(root):
    """Source files under root, relative to it, without following links."""
    found = []
    for here, dirs, files in os.walk(root, followlinks=False):
        dirs[:] = sorted(d for d in dirs if not os.path.islink(os.path.join(here, d)))
        for name in sorted(files):
            full = os.path.join(here, name)
            if name.endswith(SOURCE_SUFFIXES) and not os.path.islink(full):
                found.append(os.path.relpath(full, root).replace(os.sep, '/'))
    return found


def includes(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        for number, line in enumerate(f, 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1)


def resolve(src, including, header):
    """The header as a path relative to src/: beside the including file first."""
    beside = os.path.normpath(os.path.join(os.path.dirname(including), header)).replace(os.sep, '/')
    if not beside.startswith('..') and os.path.isfile(os.path.join(src, beside)):
        return beside
    return os.path.normpath(header).replace(os.sep, '/')


def check_module(src):
    faults = []
    for path in source_files(src):
        own = layer_of(path)
        if own is None:
            faults.append('src/%s: outside every layer (add its folder to the order)' % path)
            continue
        for number, header in includes(os.path.join(src, path)):
            target = resolve(src, path, header)
            other = layer_of(target)
            if other is None or other == own:
                continue
            if rank_of(other) >= rank_of(own):
                faults.append('src/%s:%d: includes %s (%s above %s)' % (path, number, header, other, own)
                              if rank_of(other) > rank_of(own) else
                              'src/%s:%d: includes %s (%s beside %s)' % (path, number, header, other, own))
    return faults


READBACK_FOLDER = 'readback/'


def check_writer(src, writer):
    faults = []
    for path in source_files(writer):
        for number, header in includes(os.path.join(writer, path)):
            layer = layer_of(header)
            if layer is None or not os.path.isfile(os.path.join(src, header)):
                continue  # vokpack's own headers and system headers
            if path.startswith(READBACK_FOLDER):
                if layer in FRONT_ENDS:
                    faults.append('tools/vokpack/%s:%d: includes %s (a front end)' % (path, number, header))
                continue
            if header in WRITER_HEADERS or layer in WRITER_FOLDERS:
                continue
            faults.append('tools/vokpack/%s:%d: includes %s (the writer shares only %s)' %
                          (path, number, header, ', '.join(WRITER_FOLDERS + WRITER_HEADERS)))
    return faults


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
    src = os.path.join(root, 'src')
    if not os.path.isdir(src):
        print('check-layers: no src folder under %s' % root, file=sys.stderr)
        return 2
    faults = check_module(src)
    writer = os.path.join(root, 'tools', 'vokpack')
    if os.path.isdir(writer):
        faults += check_writer(src, writer)
    for fault in faults:
        print(fault)
    checked = len(source_files(src))
    if faults:
        print('check-layers: %d include(s) against the layer order' % len(faults), file=sys.stderr)
        return 1
    print('check-layers: %d files follow the layer order' % checked)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
