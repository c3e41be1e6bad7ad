#!/usr/bin/env python3
"""Writes the golden files of this folder from the documented byte layouts alone.

The files are written here, byte by byte at their documented offsets, without any of the
program's code, so that a test comparing the program's output with them checks the program
against the formats rather than against itself. Run it from anywhere; it rewrites the files
beside it. The values are described in README.md.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

BLOCK_SIZE = 10060
RECORD_SIZE = 772
RECORD_COUNT = 255
MACRO_RECORD_SIZE = 894
MACRO_RECORD_COUNT = 190
KEY_MAP_OFFSET = 0x0318


def utf16le(text):
    return text.encode("utf-16-le")


def entry_offset(position):
    """Byte offset of a key's 4-byte entry in the key map, from its matrix position value."""
    p = position // 4
    return 4 * ((p % 6) * 21 + p // 6)


def put(buffer, offset, data):
    buffer[offset:offset + len(data)] = bytes(data)


# Matrix position values of the keys used below.
ESC, F1, F2, F3, F4, F5, Q = 20, 68, 92, 116, 140, 164, 36


def compiled_key_map():
    """512 bytes: an all-zero key map after one assignment of each kind to seven keys."""
    key_map = bytearray(512)
    put(key_map, entry_offset(ESC), [0x0A, 0x00, 0x1B, 0x00])  # host action, code of Esc
    put(key_map, entry_offset(F1), [0x03, 0x00, 0xE9, 0x00])   # single key Volume Up: consumer
    put(key_map, entry_offset(F2), [0x00, 0xE0, 0xE1, 0x29])   # LCtrl + LShift + Esc
    put(key_map, entry_offset(F3), [0x04, 0x01, 0x03, 0x00])   # macro 3
    put(key_map, entry_offset(F4), [0x00, 0xE3, 0x09, 0x00])   # basic function "Search"
    put(key_map, entry_offset(F5), [0x00, 0x00, 0x3E, 0x00])   # Default button: own usage
    put(key_map, entry_offset(Q), [0x00, 0x00, 0x04, 0x00])    # single key A
    return key_map


# Macro 0: A pressed, released 150 ms later, played 300 times, recorded with delays.
MACRO0_DEVICE = [0x01, 0x04, 0xFF, 0x04, 0x00, 0x96]
MACRO0_DISPLAY = [0x01, 0x41, 0xFF, 0x41, 0x00, 0x96]
# Macro 1: LCtrl down; C down after 126 ms (longest short delay); C up after 127 ms (shortest
# long delay); LCtrl up after 20 ms; left mouse button down after 1 ms. Played once.
MACRO1_DEVICE = [0x01, 0xE0, 0x7E, 0x06, 0xFF, 0x06, 0x00, 0x7F, 0x94, 0xE0, 0x01, 0xF0]
MACRO1_DISPLAY = [0x01, 0xA2, 0x7E, 0x43, 0xFF, 0x43, 0x00, 0x7F, 0x94, 0xA2, 0x01, 0xF0]


def macro_slot():
    """192 bytes: macro 0 packed for the keyboard, loop count high byte first."""
    slot = bytearray(192)
    put(slot, 0, [0x01, 0x2C])
    put(slot, 2, MACRO0_DEVICE)
    return slot


def macro_library():
    library = bytearray(MACRO_RECORD_SIZE * MACRO_RECORD_COUNT)
    base = 0
    put(library, base, utf16le("Macro_001"))
    put(library, base + 510, [0x2C, 0x01])  # 300, low byte first
    library[base + 512] = 0x01
    put(library, base + 513, MACRO0_DEVICE)
    put(library, base + 703, MACRO0_DISPLAY)
    base = MACRO_RECORD_SIZE
    put(library, base, utf16le("宏A"))
    put(library, base + 510, [0x01, 0x00])
    put(library, base + 513, MACRO1_DEVICE)
    put(library, base + 703, MACRO1_DISPLAY)
    return library


def keymap():
    block = bytearray(BLOCK_SIZE)
    block[0x000B] = 2               # report rate
    block[0x000C] = 0x77            # a reserved byte, kept as it is
    put(block, KEY_MAP_OFFSET + entry_offset(ESC), [0x0A, 0x00, 0x1B, 0x00])
    put(block, KEY_MAP_OFFSET + entry_offset(F1), [0x03, 0x00, 0xE9, 0x00])
    put(block, 0x0518, macro_slot())  # macro slot 0
    block[0x1D19] = 4               # response time
    put(block, 0x1D1A, [3, 7, 40, 8, 2])  # effect, speed, brightness, colour choice, direction
    for entry in range(7):
        put(block, 0x1D1F + 3 * entry, [0x10 + entry, 0x20 + entry, 0x30 + entry])
    block[0x1D34] = 1               # game mode
    enable = [0xFF] * 18
    enable[0] = 0xFD                # bit 1 (left Windows key) cleared by the Windows-key lock
    put(block, 0x1D35, enable)
    block[0x1D4A] = 1               # Windows-key lock
    put(block, 0x1D4B + 2 * 512 + ESC, [0x00, 0xFF, 0x80, 0x00])  # colour page 2, Esc

    store = bytearray(RECORD_SIZE * RECORD_COUNT)
    record = 0
    store[record] = 0x1B            # key code of Esc
    store[record + 1] = 5           # start a program
    put(store, record + 2, [0x03, 0x00, 0x23, 0x02])
    put(store, record + 260, utf16le("/home/user/游戏.sh"))
    record = RECORD_SIZE
    store[record] = 0x70            # key code of F1
    store[record + 1] = 0           # single key ...
    store[record + 2] = 0xAF        # ... Volume Up
    store[record + 257] = 1
    record = 200 * RECORD_SIZE      # beyond the keys: kept and searched as it is
    store[record] = 0x70
    store[record + 1] = 6           # open a file
    put(store, record + 2, [0x03, 0x00, 0x23, 0x02])
    put(store, record + 260, utf16le("/tmp/a b.txt"))
    return block + store


def main():
    files = {
        "compiled_key_map.bin": compiled_key_map(),
        "macro_slot.bin": macro_slot(),
        "MacroDefine.bin": macro_library(),
        "keymap.bin": keymap(),
    }
    assert len(files["keymap.bin"]) == 206920
    assert len(files["MacroDefine.bin"]) == 169860
    for name, data in files.items():
        with open(os.path.join(HERE, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
