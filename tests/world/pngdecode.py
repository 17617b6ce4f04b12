#!/usr/bin/env python3
"""A strict PNG decoder of its own, for the picture writer's tests: reads FILE,
checks every chunk's CRC, the chunk order, the one zlib stream (its header,
checksum and end, nothing after it) and each row's filter, and writes the
pixels to stdout as 8-bit RGBA rows (alpha 255 for RGB files). Prints the
number of IDAT chunks and the filter types used on stderr. Exit status 1 with a reason otherwise."""
import struct
import sys
import zlib


def fail(why):
    sys.stderr.write("pngdecode: " + why + "\n")
    sys.exit(1)


def main(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("no PNG signature")
    at, chunks = 8, []
    while at < len(data):
        if at + 12 > len(data):
            fail("chunk cut short")
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + size]
        (crc,) = struct.unpack(">I", data[at + 8 + size:at + 12 + size])
        if len(body) != size or zlib.crc32(kind + body) != crc:
            fail("bad CRC in " + kind.decode("latin-1"))
        chunks.append((kind, body))
        at += 12 + size
    kinds = [k for k, _ in chunks]
    if kinds[0] != b"IHDR" or kinds[-1] != b"IEND" or kinds.count(b"IEND") != 1:
        fail("IHDR must come first and IEND last")
    first = kinds.index(b"IDAT")
    count = kinds.count(b"IDAT")
    if kinds[first:first + count] != [b"IDAT"] * count:
        fail("IDAT chunks must follow each other")
    width, height, depth, ctype, method, filt, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    if depth != 8 or ctype not in (2, 6) or method or filt or interlace:
        fail("unexpected header %r" % (chunks[0][1],))
    if width == 0 or height == 0:
        fail("empty picture")
    stream = b"".join(b for k, b in chunks if k == b"IDAT")
    d = zlib.decompressobj()
    raw = d.decompress(stream)
    if not d.eof or d.unused_data:
        fail("the zlib stream does not end where the data ends")
    bpp = 3 if ctype == 2 else 4
    stride = width * bpp
    if len(raw) != (stride + 1) * height:
        fail("%d bytes of rows instead of %d" % (len(raw), (stride + 1) * height))
    out = bytearray()
    prior = bytearray(stride)
    used = set()
    for y in range(height):
        f = raw[y * (stride + 1)]
        used.add(f)
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if f == 1:
            for i in range(bpp, stride):
                row[i] = (row[i] + row[i - bpp]) & 255
        elif f == 2:
            row = bytearray((a + b) & 255 for a, b in zip(row, prior))
        elif f == 3:
            for i in range(stride):
                left = row[i - bpp] if i >= bpp else 0
                row[i] = (row[i] + ((left + prior[i]) >> 1)) & 255
        elif f == 4:
            for i in range(stride):
                a = row[i - bpp] if i >= bpp else 0
                b = prior[i]
                c = prior[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        elif f != 0:
            fail("unknown filter %d in row %d" % (f, y))
        if bpp == 4:
            out += row
        else:
            rgba = bytearray(width * 4)
            rgba[0::4], rgba[1::4], rgba[2::4] = row[0::3], row[1::3], row[2::3]
            rgba[3::4] = b"\xff" * width
            out += rgba
        prior = row
    sys.stderr.write("IDAT %d FILTERS %s\n" % (count, "".join(str(f) for f in sorted(used))))
    sys.stdout.buffer.write(out)


if __name__ == "__main__":
    main(sys.argv[1])
