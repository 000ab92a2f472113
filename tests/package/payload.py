#!/usr/bin/env python3
"""The package's payload read and written without tslpack's code, from the
format's description (sfx/PackageLayout.h, sfx/PayloadFormat.h), with
Python's own lzma module: what the tests use to see inside a package and
to make packages that tslpack would never write.

  payload.py where PACKAGE               the payload's offset and size
  payload.py unpack PACKAGE FOLDER       every file into FOLDER; prints the names
  payload.py craft STUB OUT NAME=FILE... a package of those entries, names as given
"""
import hashlib
import lzma
import os
import struct
import sys


def image_end(d):
    pe = struct.unpack_from('<I', d, 0x3c)[0]
    sections, = struct.unpack_from('<H', d, pe + 6)
    optional, = struct.unpack_from('<H', d, pe + 20)
    end = struct.unpack_from('<I', d, pe + 24 + 60)[0]
    for i in range(sections):
        size, at = struct.unpack_from('<II', d, pe + 24 + optional + 40 * i + 16)
        if size:
            end = max(end, at + size)
    symbols, count = struct.unpack_from('<II', d, pe + 12)
    if symbols:
        strings = symbols + 18 * count
        end = max(end, strings + struct.unpack_from('<I', d, strings)[0])
    return end


def where(d):
    record = (image_end(d) + 7) & ~7
    assert d[record:record + 8] == b'TslySfx2', 'no record after the image'
    size, = struct.unpack_from('<Q', d, record + 8)
    payload = d[record + 48:record + 48 + size]
    assert hashlib.sha256(payload).digest() == d[record + 16:record + 48], 'the SHA-256 does not match'
    return record + 48, size


# The opcodes whose ModRM byte may name an operand relative to the next
# instruction in x64 code, alone and after 0F.
ONE_BYTE = {0x01, 0x03, 0x09, 0x0B, 0x21, 0x23, 0x29, 0x2B, 0x31, 0x33, 0x39, 0x3B, 0x63, 0x80,
            0x81, 0x83, 0x85, 0x88, 0x89, 0x8A, 0x8B, 0x8D, 0xC6, 0xC7, 0xF6, 0xF7, 0xFF}
TWO_BYTE = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x28, 0x29, 0x2A, 0x2C, 0x2D, 0x2E, 0x2F,
            0x51, 0x54, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5E, 0x6E, 0x6F, 0x7E, 0x7F,
            0xB6, 0xB7, 0xBE, 0xBF, 0xD6, 0xE6, 0xEF}


def field_of(b, at, x64):
    """Where the displacement at `at` begins (from `at`, 0: none) and the
    offset of the last byte the answer read."""
    if b[at] in (0xE8, 0xE9):
        return 1, 0
    if not x64:
        return 0, 0
    modrm = 1
    if b[at] == 0x0F:
        if b[at + 1] not in TWO_BYTE:
            return 0, 1
        modrm = 2
    elif b[at] not in ONE_BYTE:
        return 0, 0
    return (modrm + 1 if b[at + modrm] & 0xC7 == 0x05 else 0), modrm


def unfilter(b, x64):
    """The branch filter undone, as the description says."""
    at = 0
    while at + 5 <= len(b):
        offset, last = field_of(b, at, x64)
        field = at + offset
        if offset and field + 4 <= len(b):
            if b[field + 3] in (0x00, 0xFF):
                value = b[field] | b[field + 1] << 8 | b[field + 2] << 16 | (b[field + 3] & 1) << 24
                value = (value - (field + 4)) & 0x1FFFFFF
                b[field:field + 4] = bytes([value & 255, value >> 8 & 255, value >> 16 & 255,
                                            0xFF if value >> 24 else 0])
                at = field + 4
                continue
            last = offset + 3
        at += last or 1


def decode_chunk(packed, properties, size):
    d = properties[0]
    lc, lp, pb = d % 9, d // 9 % 5, d // 45
    dictionary, = struct.unpack_from('<I', properties, 1)
    decoder = lzma.LZMADecompressor(lzma.FORMAT_RAW, filters=[
        {'id': lzma.FILTER_LZMA1, 'lc': lc, 'lp': lp, 'pb': pb, 'dict_size': dictionary}])
    out = decoder.decompress(packed, size)
    assert len(out) == size, 'a chunk decodes to %d bytes, not %d' % (len(out), size)
    return out


def unpack(package, folder):
    d = open(package, 'rb').read()
    at, size = where(d)
    p = d[at:at + size]
    assert p[:8] == b'TslyPay1'
    entries, chunks, chunk_size, index_size, unpacked = struct.unpack_from('<IIIIQ', p, 8)
    records, pos = [], 32
    for _ in range(chunks):
        records.append((struct.unpack_from('<Q', p, pos)[0], p[pos + 8:pos + 13]))
        pos += 16
    stream, packed_at = bytearray(), index_size
    for i, (packed, properties) in enumerate(records):
        stream += decode_chunk(p[packed_at:packed_at + packed], properties, min(chunk_size, unpacked - i * chunk_size))
        packed_at += packed
    assert packed_at == len(p)
    offset = 0
    for _ in range(entries):
        size, _time, flags, length = struct.unpack_from('<QQBH', p, pos)
        name = p[pos + 19:pos + 19 + length].decode('utf-8')
        pos += 19 + length
        data = bytearray(stream[offset:offset + size])
        assert flags in (0, 1, 3), 'unknown flags %d' % flags
        if flags & 1:
            # Filtered chunk by chunk: each piece from its own start.
            piece_start = offset
            while piece_start < offset + size:
                piece_end = min(offset + size, (piece_start // chunk_size + 1) * chunk_size)
                piece = data[piece_start - offset:piece_end - offset]
                unfilter(piece, flags & 2)
                data[piece_start - offset:piece_end - offset] = piece
                piece_start = piece_end
        offset += size
        path = os.path.join(folder, *name.split('\\'))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        open(path, 'wb').write(data)
        print(name)
    assert offset == unpacked and pos == index_size


def craft(stub, out, entries):
    stream, index = b'', b''
    for name, path in entries:
        data = open(path, 'rb').read()
        encoded = name.encode('utf-8')
        index += struct.pack('<QQBH', len(data), 0, 0, len(encoded)) + encoded
        stream += data
    alone = lzma.compress(stream, format=lzma.FORMAT_ALONE)
    properties, packed = alone[:5], alone[13:]
    chunks = 1 if stream else 0
    chunk_records = struct.pack('<Q', len(packed)) + properties + b'\0\0\0' if chunks else b''
    index_size = 32 + len(chunk_records) + len(index)
    payload = (b'TslyPay1' + struct.pack('<IIIIQ', len(entries), chunks, max(len(stream), 1), index_size, len(stream)) +
               chunk_records + index + (packed if chunks else b''))
    d = bytearray(open(stub, 'rb').read())
    d += b'\0' * (((len(d) + 7) & ~7) - len(d))
    d += b'TslySfx2' + struct.pack('<Q', len(payload)) + hashlib.sha256(payload).digest() + payload
    d += b'\0' * (((len(d) + 7) & ~7) - len(d))
    open(out, 'wb').write(d)


if __name__ == '__main__':
    command = sys.argv[1]
    if command == 'where':
        print(*where(open(sys.argv[2], 'rb').read()))
    elif command == 'unpack':
        unpack(sys.argv[2], sys.argv[3])
    elif command == 'craft':
        craft(sys.argv[2], sys.argv[3], [a.split('=', 1) for a in sys.argv[4:]])
    else:
        sys.exit(__doc__)
