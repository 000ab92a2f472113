#!/usr/bin/env python3
"""Recompresses the end-to-end tests' screen pictures for docs/pictures.

The tests write their PNG files with stored (uncompressed) deflate blocks;
this copies them with the same chunks and the same pixels, the image data
deflated at level 9. Usage: compress-pictures.py SOURCE_DIR TARGET_DIR
"""
import pathlib
import struct
import sys
import zlib


def chunks(data):
    at = 8
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        yield data[at + 4:at + 8], data[at + 8:at + 8 + length]
        at += 12 + length


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def recompress(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    parts = list(chunks(data))
    image = zlib.decompress(b"".join(body for kind, body in parts if kind == b"IDAT"))
    out = data[:8]
    for kind, body in parts:
        if kind == b"IDAT":
            continue
        if kind == b"IEND":
            out += chunk(b"IDAT", zlib.compress(image, 9))
        out += chunk(kind, body)
    return out


def main(source, target):
    target = pathlib.Path(target)
    target.mkdir(parents=True, exist_ok=True)
    for picture in sorted(pathlib.Path(source).glob("*.png")):
        (target / picture.name).write_bytes(recompress(picture.read_bytes()))
        print(picture.name)


if __name__ == "__main__":
    main(*sys.argv[1:3])
