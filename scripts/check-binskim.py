#!/usr/bin/env python3
"""BinSkim's binary rules that apply to a 32-bit desktop program, read from
the program's own headers: each rule's reading is printed, and the status is
1 when one does not hold.

Usage: check-binskim.py <program.exe>
"""
import struct
import sys

DYNAMIC_BASE, NX_COMPAT, NO_SEH, TERMINAL_SERVER_AWARE = 0x0040, 0x0100, 0x0400, 0x8000
RELOCS_STRIPPED = 0x0001
SCN_SHARED, SCN_EXECUTE, SCN_WRITE = 0x10000000, 0x20000000, 0x80000000
BASE_RELOCATION, LOAD_CONFIG = 5, 10


def read_headers(data):
    if data[:2] != b"MZ":
        raise ValueError("no MZ header")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("no PE header")
    machine, sections, _, _, _, optional_size, characteristics = struct.unpack_from("<HHIIIHH", data, pe + 4)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    if magic != 0x10B:
        raise ValueError("not PE32 (magic %#x)" % magic)
    dll_characteristics = struct.unpack_from("<H", data, optional + 70)[0]
    directory_count = struct.unpack_from("<I", data, optional + 92)[0]
    directories = [struct.unpack_from("<II", data, optional + 96 + 8 * i) for i in range(directory_count)]
    table = optional + optional_size
    section_list = []
    for i in range(sections):
        at = table + 40 * i
        name = data[at:at + 8].rstrip(b"\0").decode("ascii", "replace")
        flags = struct.unpack_from("<I", data, at + 36)[0]
        section_list.append((name, flags))
    return machine, characteristics, dll_characteristics, directories, section_list


def safe_seh_table(data, directories, sections_raw):
    """The SEHandlerCount of a 32-bit load configuration, or None."""
    rva, size = directories[LOAD_CONFIG] if len(directories) > LOAD_CONFIG else (0, 0)
    if rva == 0 or size < 72:
        return None
    for virtual_address, virtual_size, raw_offset in sections_raw:
        if virtual_address <= rva < virtual_address + virtual_size:
            at = raw_offset + rva - virtual_address
            table, count = struct.unpack_from("<II", data, at + 64)
            return count if table else None
    return None


def raw_sections(data):
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    count, optional_size = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
    table = pe + 24 + optional_size
    result = []
    for i in range(count):
        virtual_size, virtual_address, _, raw_offset = struct.unpack_from("<IIII", data, table + 40 * i + 8)
        result.append((virtual_address, virtual_size, raw_offset))
    return result


def main(path):
    with open(path, "rb") as f:
        data = f.read()
    machine, characteristics, dll, directories, sections = read_headers(data)
    failures = []

    def rule(name, holds, reading):
        print("check-binskim: %s: %s: %s (%s)" % (path, name, "holds" if holds else "MISSING", reading))
        if not holds:
            failures.append(name)

    relocations = directories[BASE_RELOCATION] if len(directories) > BASE_RELOCATION else (0, 0)
    rule("BA2009 address space layout randomisation",
         dll & DYNAMIC_BASE and not characteristics & RELOCS_STRIPPED and relocations[1] > 0,
         "DllCharacteristics %#06x %s DYNAMIC_BASE; Characteristics %#06x %s RELOCS_STRIPPED; "
         "base relocations %d bytes at %#x" % (dll, "has" if dll & DYNAMIC_BASE else "lacks", characteristics,
                                             "has" if characteristics & RELOCS_STRIPPED else "lacks",
                                             relocations[1], relocations[0]))
    rule("BA2016 NX compatible", dll & NX_COMPAT,
         "DllCharacteristics %#06x %s NX_COMPAT" % (dll, "has" if dll & NX_COMPAT else "lacks"))
    handlers = safe_seh_table(data, directories, raw_sections(data))
    if machine == 0x14C:
        rule("BA2018 SafeSEH or no SEH", handlers is not None or dll & NO_SEH,
             "DllCharacteristics %#06x %s NO_SEH; %s" % (
                 dll, "has" if dll & NO_SEH else "lacks",
                 "a SafeSEH table of %d handlers" % handlers if handlers is not None else "no SafeSEH table"))
    writable_code = [name for name, flags in sections if flags & SCN_WRITE and flags & SCN_EXECUTE]
    rule("BA2021 no writable and executable section", not writable_code,
         "sections " + ", ".join("%s %#010x" % s for s in sections) if not writable_code
         else "writable and executable: " + ", ".join(writable_code))
    shared_writable = [name for name, flags in sections if flags & SCN_WRITE and flags & SCN_SHARED]
    rule("BA2019 no shared writable section", not shared_writable,
         "no section has both SHARED (0x10000000) and WRITE (0x80000000)" if not shared_writable
         else "shared and writable: " + ", ".join(shared_writable))
    rule("terminal-server aware", dll & TERMINAL_SERVER_AWARE,
         "DllCharacteristics %#06x %s TERMINAL_SERVER_AWARE" % (
             dll, "has" if dll & TERMINAL_SERVER_AWARE else "lacks"))
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    try:
        sys.exit(main(sys.argv[1]))
    except (OSError, ValueError, struct.error) as error:
        sys.exit("check-binskim: %s: %s" % (sys.argv[1], error))
