#!/usr/bin/env bash
# A dense drum file (60 s at 140 BPM, four hits on every sixteenth) played by drubel-render with
# a factory kit (64 voices) and by fluidsynth with the General MIDI sound font (reverb and chorus
# off, polyphony 64), in turns, in one run: CPU time of the whole process (user + system) per
# second of the song and per second of audio written, and of the render loop alone (the same
# minus a one-sixteenth file's, which is the start-up).
#
#   bench/dense-drums.sh [BUILD_DIR] [RUNS] [KIT]     defaults: build, 7, 1
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-7}
kit=${3:-1}
font=/usr/share/sounds/sf2/FluidR3_GM.sf2
"$root/scripts/install-packages.sh" fluidsynth fluid-soundfont-gm
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Standard MIDI file, format 0, 480 ticks to the quarter, drums on channel 10: every sixteenth
# four different notes of the 24 the kits play (36 to 59), held for half a sixteenth.
python3 - "$work" <<'PY'
import struct, sys
def vlq(n):
    out = [n & 0x7f]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7f))
        n >>= 7
    return bytes(reversed(out))
def song(seconds, path):
    tpq, bpm = 480, 140
    sixteenth = tpq // 4
    steps = int(seconds * bpm / 60 * 4)
    events = [(0, bytes([0xff, 0x51, 3]) + (60000000 // bpm).to_bytes(3, "big"))]
    for s in range(steps):
        for k in range(4):
            note = 36 + (s * 5 + k * 7) % 24
            velocity = 60 + (s * 13 + k * 29) % 68
            events.append((s * sixteenth, bytes([0x99, note, velocity])))
            events.append((s * sixteenth + sixteenth // 2, bytes([0x89, note, 0])))
    events.sort(key=lambda e: e[0])
    track, now = b"", 0
    for tick, data in events:
        track += vlq(tick - now) + data
        now = tick
    track += vlq(0) + b"\xff\x2f\x00"
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, tpq))
        f.write(b"MTrk" + struct.pack(">I", len(track)) + track)
song(60, sys.argv[1] + "/dense.mid")
song(60 * 4 / 140 / 4, sys.argv[1] + "/one.mid")  # a single sixteenth
PY

render=("$build/drubel-render" -q -k "$kit" -r 48000 --voices 64 -o "$work/d.wav")
fluid=(fluidsynth -n -i -q -R 0 -C 0 -o synth.polyphony=64 -r 48000 -O float -F "$work/f.wav"
    "$font")
cpu() {  # user + system seconds of one whole process
    /usr/bin/time -f "%U %S" -o "$work/t" "$@" >/dev/null 2>&1
    awk '{printf "%.3f\n", $1 + $2}' "$work/t"
}

cpu "${fluid[@]}" "$work/dense.mid" >/dev/null  # warm-up: files into the page cache
cpu "${render[@]}" "$work/dense.mid" >/dev/null
# Seconds of audio each wrote: fluidsynth renders its release tails after the song.
wav_seconds() {
    python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
pos, rate, frame = 12, 0, 0
while pos + 8 <= len(data):
    tag, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
    if tag == b"fmt ":
        channels, rate = struct.unpack("<HI", data[pos + 10:pos + 16])
        frame = channels * struct.unpack("<H", data[pos + 22:pos + 24])[0] // 8
    if tag == b"data":
        print(size / frame / rate)
        break
    pos += 8 + size + (size & 1)
PY
}
drubel_seconds=$(wav_seconds "$work/d.wav")
fluid_seconds=$(wav_seconds "$work/f.wav")
for _ in $(seq "$runs"); do
    echo "$(cpu "${render[@]}" "$work/dense.mid") $(cpu "${fluid[@]}" "$work/dense.mid")" \
        "$(cpu "${render[@]}" "$work/one.mid") $(cpu "${fluid[@]}" "$work/one.mid")"
done >"$work/times"
echo "dense drum file: 60 s at 140 BPM, 4 hits per sixteenth (3840 notes); kit $kit;" \
    "$runs runs in turns"
python3 - "$work/times" "$drubel_seconds" "$fluid_seconds" <<'PY'
import statistics, sys
rows = [list(map(float, l.split())) for l in open(sys.argv[1])]
med = lambda i: statistics.median(r[i] for r in rows)
# Per second of the song (the same file for both: what a user waits for), and per second of
# audio written (each renders its tails after the song, for as long as it finds them audible).
secs = [float(sys.argv[2]), float(sys.argv[3])]
song = 60.0
pairs = statistics.median(r[1] / r[0] for r in rows)
print(f"whole process, CPU s per s of song: drubel {med(0) / song:.5f},"
      f" fluidsynth {med(1) / song:.5f} -> drubel {pairs:.2f}x faster (median of pairs)")
per = lambda r, i: r[i] / secs[i]
ratio = statistics.median(per(r, 1) / per(r, 0) for r in rows)
print(f"audio written: drubel {secs[0]:.2f} s, fluidsynth {secs[1]:.2f} s")
print(f"whole process, CPU s per s of audio written: drubel {med(0) / secs[0]:.5f},"
      f" fluidsynth {med(1) / secs[1]:.5f} -> drubel {ratio:.2f}x faster (median of pairs)")
print(f"start-up (one-note file), CPU s: drubel {med(2):.3f}, fluidsynth {med(3):.3f}")
d = statistics.median(r[0] - r[2] for r in rows) / secs[0]
f = statistics.median(r[1] - r[3] for r in rows) / secs[1]
print(f"render loop alone, CPU s per s of audio written: drubel {d:.5f}, fluidsynth {f:.5f}"
      f" -> drubel {f / d:.2f}x faster")
PY
