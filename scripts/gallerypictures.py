#!/usr/bin/env python3
"""Writes data/gallery/pictures.json: what every gallery entry draws, as the tests of every
build and of the page check it. For each entry, in showing order: its lit pixels (not
black), the SHA-256 of its raster (640x480 palette indices 0-15, one byte a pixel, row by
row from the top) and of its trace (flyby-headless --trace).

    scripts/gallerypictures.py [FLYBY-HEADLESS]   (default build/flyby-headless)
"""
import hashlib
import json
import os
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GALLERY = os.path.join(HERE, "data", "gallery")


def raster(path):
    """The palette indices of a 640x480 4-bit indexed PNG, as flyby-headless writes it."""
    data = open(path, "rb").read()
    at, idat, width, height, depth = 8, b"", 0, 0, 0
    while at < len(data):
        (size,) = struct.unpack(">I", data[at:at + 4])
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + size]
        at += 12 + size
        if kind == b"IHDR":
            width, height, depth = struct.unpack(">IIB", body[:9])
        elif kind == b"IDAT":
            idat += body
    assert (width, height, depth) == (640, 480, 4), path
    raw, stride = zlib.decompress(idat), width // 2
    previous, pixels, at = bytearray(stride), bytearray(), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for x in range(stride):
            left = line[x - 1] if x else 0
            up = previous[x]
            corner = previous[x - 1] if x else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                guess = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[x] = (line[x] + guess) & 255
        previous = line
        for byte in line:
            pixels += bytes((byte >> 4, byte & 15))
    return bytes(pixels)


def main():
    headless = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "build", "flyby-headless")
    names = []
    for line in open(os.path.join(GALLERY, "gallery.txt"), encoding="ascii"):
        if line.strip() and not line.startswith("#"):
            names.append(line.split(" ", 1)[0])
    entries = {}
    env = dict(os.environ, FLYBY_GALLERY=GALLERY)
    with tempfile.TemporaryDirectory() as scratch:
        png, trace = os.path.join(scratch, "p.png"), os.path.join(scratch, "t.trace")
        for name in names:
            subprocess.run([headless, "--gallery", name, "--png", png, "--trace", trace],
                           env=env, check=True)
            pixels = raster(png)
            entries[name] = {
                "lit": sum(1 for p in pixels if p),
                "raster": hashlib.sha256(pixels).hexdigest(),
                "trace": hashlib.sha256(open(trace, "rb").read()).hexdigest(),
            }
    table = {
        "about": "What every gallery entry draws (scripts/gallerypictures.py): its lit pixels, "
                 "and the SHA-256 of its raster (640x480 palette indices, one byte a pixel, "
                 "row by row) and of its flyby-headless --trace.",
        "entries": entries,
    }
    with open(os.path.join(GALLERY, "pictures.json"), "w", encoding="ascii") as out:
        json.dump(table, out, indent=1)
        out.write("\n")


main()
