#!/usr/bin/env python3
"""Checks Ardour's export of tests/ardour/session.lua: three notes of the default sound at 0.5,
1.0 and 1.5 s (onsets, equal levels, silence before and between, the middle-C pitch)."""
import array
import sys
import wave

EXPECTED_ONSETS = [0.5, 1.0, 1.5]
MIDDLE_C = 261.63


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


with wave.open(sys.argv[1]) as w:
    rate, channels, width = w.getframerate(), w.getnchannels(), w.getsampwidth()
    if width != 2:
        fail(f"expected 16-bit samples, got {width * 8}")
    samples = array.array("h", w.readframes(w.getnframes()))
left = [x / 32768.0 for x in samples[0::channels]]

# Onsets: the first sample of each run above the threshold after at least 0.2 s below it.
threshold, onsets, quiet_since = 0.02, [], 0
for i, x in enumerate(left):
    if abs(x) >= threshold:
        if i - quiet_since > 0.2 * rate:
            onsets.append(i / rate)
        quiet_since = i
if len(onsets) != len(EXPECTED_ONSETS):
    fail(f"expected onsets {EXPECTED_ONSETS}, found {onsets}")
for found, expected in zip(onsets, EXPECTED_ONSETS):
    if abs(found - expected) > 0.003:
        fail(f"onset at {found:.4f} s, expected {expected} s")

peaks = []
for start in EXPECTED_ONSETS:
    a, b = int(start * rate), int((start + 0.1) * rate)
    peaks.append(max(abs(x) for x in left[a:b]))
if not all(0.05 < p < 1.0 for p in peaks) or max(peaks) - min(peaks) > 0.05 * max(peaks):
    fail(f"note levels {peaks}")
before = max(abs(x) for x in left[: int(0.49 * rate)])
if before > 1e-3:
    fail(f"sound before the first note: {before}")

# Pitch of the first note from its rising zero crossings in its first 60 ms.
a = int(0.502 * rate)
segment = left[a : a + int(0.06 * rate)]
crossings = [i for i in range(1, len(segment)) if segment[i - 1] < 0.0 <= segment[i]]
frequency = (len(crossings) - 1) * rate / (crossings[-1] - crossings[0])
if abs(frequency - MIDDLE_C) > MIDDLE_C * 0.01:
    fail(f"pitch {frequency:.2f} Hz, expected {MIDDLE_C}")
print(f"export: onsets {onsets}, peaks {[round(p, 3) for p in peaks]}, pitch {frequency:.2f} Hz")
