#!/usr/bin/env python3
# Lays the built icons side by side on a dark and a light ground, each at its own size and
# the small ones enlarged pixel for pixel, as one PNG for the docs.
#   tools/iconsheet.py ICONDIR OUT.png   (ICONDIR holds flyby-SIZE.png, as the build makes them)
import struct
import sys
import zlib

sizes = [16, 24, 32, 48, 64, 128, 256]
enlarged = [(16, 8), (24, 6), (32, 4)]  # size, factor
grounds = [(0x20, 0x20, 0x20), (0xf0, 0xf0, 0xf0)]


def readpng(path):
    """8-bit RGBA, not interlaced: what rsvg-convert writes."""
    data = open(path, 'rb').read()
    pos, idat, width, height = 8, b'', 0, 0
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
            if (depth, colour, interlace) != (8, 6, 0):
                sys.exit(f'{path}: not 8-bit RGBA without interlace')
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    raw, stride, rows, prev = zlib.decompress(idat), width * 4, [], bytearray(width * 4)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b, c = prev[i], prev[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, rows


def writepng(path, width, height, pixels):
    raw = b''.join(b'\0' + bytes(pixels[y * width * 3:(y + 1) * width * 3]) for y in range(height))

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))

    with open(path, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
                  chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main():
    icondir, outpath = sys.argv[1], sys.argv[2]
    icons = {size: readpng(f'{icondir}/flyby-{size}.png') for size in sizes}
    gap = 16
    places = []  # (size, factor, x) along one band
    x = gap
    for size in sizes:
        places.append((size, 1, x))
        x += size + gap
    for size, factor in enlarged:
        places.append((size, factor, x))
        x += size * factor + gap
    width, band = x, 256 + 2 * gap
    height = band * len(grounds)
    pixels = bytearray(width * height * 3)
    for g, ground in enumerate(grounds):
        for y in range(g * band, (g + 1) * band):
            pixels[y * width * 3:(y + 1) * width * 3] = bytes(ground) * width
        for size, factor, left in places:
            _, _, rows = icons[size]
            top = g * band + gap
            for y in range(size * factor):
                row = rows[y // factor]
                for x in range(size * factor):
                    r, gr, b, a = row[(x // factor) * 4:(x // factor) * 4 + 4]
                    at = ((top + y) * width + left + x) * 3
                    for c, value in enumerate((r, gr, b)):
                        pixels[at + c] = (value * a + ground[c] * (255 - a) + 127) // 255
    writepng(outpath, width, height, pixels)


main()
