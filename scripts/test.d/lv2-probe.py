# Writes the probe for the LV2 host stage: a 32-bit float stereo WAV file,
# silence padded before and after, with a sharp onset to align on, a sweep
# and bursts at changing levels so that attack and release take part.
#   lv2-probe.py FILE RATE
import math, struct, sys
rate = int(sys.argv[2])
def silence(seconds): return [(0.0, 0.0)] * int(seconds * rate)
frames = silence(1.0)
# A tone with a sharp onset, so both recordings can be aligned on the first sample.
for i in range(int(0.5 * rate)):
    v = 0.5 * math.sin(2 * math.pi * 1000 * i / rate + math.pi / 4)
    frames.append((v, 0.8 * v))
# A logarithmic sweep, the right channel a quarter cycle apart.
n = int(1.5 * rate); f0, f1 = 50.0, 12000.0; k = math.log(f1 / f0)
for i in range(n):
    t = i / rate
    phase = 2 * math.pi * f0 * 1.5 / k * (math.exp(t / 1.5 * k) - 1)
    frames.append((0.25 * math.sin(phase), 0.25 * math.cos(phase)))
# Bursts at changing levels, so attack and release take part.
for level_db in (-30, -6, -20, 0, -12, -40, -3):
    a = 10 ** (level_db / 20)
    for i in range(int(0.25 * rate)):
        t = i / rate
        v = a * (0.6 * math.sin(2 * math.pi * 200 * t) + 0.4 * math.sin(2 * math.pi * 3100 * t))
        frames.append((v, -0.9 * v))
frames += silence(1.0)
data = b''.join(struct.pack('<ff', l, r) for l, r in frames)
with open(sys.argv[1], 'wb') as f:
    f.write(b'RIFF' + struct.pack('<I', 4 + 26 + 12 + 8 + len(data)) + b'WAVE')
    f.write(b'fmt ' + struct.pack('<IHHIIHHH', 18, 3, 2, rate, rate * 8, 8, 32, 0))
    f.write(b'fact' + struct.pack('<II', 4, len(frames)))
    f.write(b'data' + struct.pack('<I', len(data)) + data)
