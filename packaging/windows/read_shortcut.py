#!/usr/bin/env python3
"""Prints what a Windows shortcut (.lnk) starts, as lines "target: ...", "arguments: ..." and
"working folder: ...", read from the file itself (the Shell Link format: a header, an optional
item list, the link information with the target's local path, then counted strings). Used by the
installer's test under Wine to read back the shortcuts that the installer made."""
import struct
import sys

HAS_ID_LIST = 0x01
HAS_LINK_INFO = 0x02
HAS_NAME = 0x04
HAS_RELATIVE_PATH = 0x08
HAS_WORKING_DIR = 0x10
HAS_ARGUMENTS = 0x20
HAS_ICON_LOCATION = 0x40
IS_UNICODE = 0x80
LINK_CLSID = bytes.fromhex("0114020000000000c000000000000046")


def c_string(data, start, wide):
    """The NUL-ended string at start: UTF-16 when wide, else the ANSI code page (ASCII here)."""
    if wide:
        end = start
        while data[end:end + 2] != b"\0\0":
            end += 2
        return data[start:end].decode("utf-16-le")
    return data[start:data.index(b"\0", start)].decode("latin-1")


def read_shortcut(data):
    if len(data) < 0x4C or struct.unpack_from("<I", data, 0)[0] != 0x4C or data[4:20] != LINK_CLSID:
        raise ValueError("not a shell link")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    offset = 0x4C
    if flags & HAS_ID_LIST:
        offset += 2 + struct.unpack_from("<H", data, offset)[0]
    target = ""
    if flags & HAS_LINK_INFO:
        size, header_size, info_flags, _, local_path = struct.unpack_from("<5I", data, offset)
        if info_flags & 0x1:  # VolumeIDAndLocalBasePath
            target = c_string(data, offset + local_path, False)
            if header_size >= 0x24:
                target = c_string(data, offset + struct.unpack_from("<I", data, offset + 0x1C)[0],
                                  True)
        offset += size
    strings = {}
    wide = bool(flags & IS_UNICODE)
    for flag in (HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR, HAS_ARGUMENTS, HAS_ICON_LOCATION):
        if flags & flag:
            count = struct.unpack_from("<H", data, offset)[0]
            length = count * 2 if wide else count
            text = data[offset + 2:offset + 2 + length]
            strings[flag] = text.decode("utf-16-le" if wide else "latin-1").rstrip("\0")
            offset += 2 + length
    return target, strings.get(HAS_ARGUMENTS, ""), strings.get(HAS_WORKING_DIR, "")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: read_shortcut.py FILE.lnk")
    with open(sys.argv[1], "rb") as link:
        target, arguments, working_dir = read_shortcut(link.read())
    print(f"target: {target}")
    print(f"arguments: {arguments}")
    print(f"working folder: {working_dir}")


if __name__ == "__main__":
    main()
