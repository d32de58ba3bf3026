#!/usr/bin/env python3
"""Writes the fuzzer's seed corpus (fuzz/corpus/) in the byte script that host_fuzz.cpp reads."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def u16(v):
    return struct.pack("<H", v & 0xFFFF)


def f32(v):
    return struct.pack("<f", v)


def f64(v):
    return struct.pack("<d", v)


RATES = [8000, 22050, 44100, 48000, 88200, 96000, 192000, 384000]


def rate(hz):  # op 0: one of the rates of real interfaces (the high ones from kind 160)
    i = RATES.index(hz)
    return bytes([0, i if i < 4 else 160 + i - 4])


def block(size):  # op 1: short work blocks below kind 200, up to 16999 below 240
    return bytes([1, 0]) + u16(size) if size < 1024 else bytes([1, 200]) + u16(size)


def mains(on):  # op 2
    return bytes([2, 1 if on else 0])


def params(pairs):  # op 3: (index, value 0..255 or a float), 16 at most per op
    out = b""
    for at in range(0, len(pairs), 16):
        chunk = pairs[at:at + 16]
        out += bytes([3, len(chunk) - 1])
        for index, value in chunk:
            out += bytes([0]) + u16(index)
            out += bytes([0, value]) if isinstance(value, int) else bytes([255]) + f32(value)
    return out


def program(p):  # op 4 (script byte 7)
    return bytes([7, 0]) + u16(p)


def events(midi):  # op 5 (script byte 9): (status, data1, data2, delta)
    out = bytes([9, len(midi)])
    for status, d1, d2, delta in midi:
        out += bytes([0, 0]) + u16(delta) + bytes([status, d1, d2])
    return out


def render(frames, replacing=True):  # op 6 (script byte 14): to 512 frames, else to 8191
    if frames <= 512:
        return bytes([14, 0]) + u16(frames - 1) + bytes([1 if replacing else 0])
    return bytes([14, 210]) + u16(frames) + bytes([1 if replacing else 0])


def time(tempo, ppq):  # op 8 (script byte 23), any bits
    return bytes([23, 200]) + f64(tempo) + bytes([200]) + f64(ppq) + f64(0.0) + \
        struct.pack("<I", 0x602) + bytes([255, 1])


def kit(command, a=0, b=0, c=0, k=1):  # op 10 (script byte 28)
    return bytes([28, a, b, c, k, command])


def idle():  # op 11 (script byte 30)
    return bytes([30])


# Op 240 and up: the editor on the offscreen window, in scripts that begin with one of these
# (elsewhere such a byte is op % 12).
def editor_open(fails=False):
    return bytes([240, 0, 0 if fails else 200, 200])


def editor_close():
    return bytes([240, 1])


def editor_idle():
    return bytes([240, 2])


def editor_key(character, key=0, modifiers=0, up=False):
    return bytes([240, 4, character, key, modifiers, 1 if up else 0])


def point(x, y):
    return u16(x + 10) + u16(y + 10)


def editor_press(x, y, buttons, path):  # path: (x, y, buttons) states of the modal loop
    out = bytes([240, 6]) + point(x, y) + bytes([buttons, len(path)])
    for px, py, b in path:
        out += point(px, py) + bytes([b])
    return out


def editor_hover(x, y):
    return bytes([240, 7]) + point(x, y)


def editor_lose():
    return bytes([240, 8])


def editor_wheel(x, y, notches):
    return bytes([240, 9]) + point(x, y) + bytes([notches + 4, 0])


start = rate(44100) + block(256) + mains(True)
notes = events([(0x90, n, 100, 7 * (n - 36)) for n in range(36, 60)])
seeds = {
    "play": start + notes + render(256) * 8 + events([(0x80, 40, 0, 3)]) + render(256) * 4,
    "hostile_time": start + params([(37, 128), (39, 255), (46, 255), (2089, 128), (2090, 230)]) +
    notes + time(float("nan"), -1e300) + render(512) + time(0.0, float("inf")) + render(512) +
    time(1e308, 1e18) + render(512),
    "extreme_values": start + params([(i, float("nan")) for i in range(0, 87, 3)]) + notes +
    render(1024) + params([(i, 255) for i in range(87, 174, 2)] + [(2112, 0)]) + notes +
    render(1024) + params([(32, 255), (31, 0), (2090, 255), (6, 255), (33, 255)]) + notes +
    render(1024),
    "rates_and_blocks": start + notes + render(100) + rate(384000) + notes + render(2000) +
    block(0) + mains(True) + render(1500) + block(16383) + rate(8000) + notes + render(3000),
    "kits_and_programs": start + kit(5) + kit(11) + notes + render(256) + kit(12) + kit(17) +
    program(3) + events([(0xC0, 5, 0, 0)]) + idle() + kit(7) + kit(9) + notes + render(256),
    "editor": editor_idle() + start + editor_close() + editor_open() + editor_open() +
    editor_press(437, 110, 1, [(437, 120, 1), (437, 140, 1), (437, 140, 0)]) + editor_idle() +
    editor_hover(437, 110) + notes + render(256) + editor_idle() +
    editor_press(60, 200, 1, [(60, 200, 0)]) + editor_press(70, 200, 33, [(70, 200, 32)]) +
    editor_key(ord("x")) + editor_key(0, 4) + editor_wheel(437, 110, 2) +
    editor_press(440, 220, 1, [(440, 220, 0)]) + editor_idle() +
    editor_press(134, 19, 1, [(134, 19, 0)]) + editor_idle() + editor_lose() + editor_idle() +
    editor_press(134, 19, 1, []) + editor_close() + editor_open(fails=True) + editor_idle() +
    render(256),
    # The about view chooses 150 %; the panel is rebuilt at that zoom and takes a drag there.
    "editor_zoom": editor_idle() + start + editor_open() + editor_press(240, 260, 1, []) +
    editor_press(387, 318, 1, []) + editor_idle() +
    editor_press(655, 165, 1, [(655, 180, 1), (655, 200, 0)]) + editor_hover(700, 300) +
    notes + render(256) + editor_idle() + editor_close() + render(256),
}
os.makedirs(os.path.join(here, "corpus"), exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(here, "corpus", name), "wb") as f:
        f.write(data)
