"""Helpers for the standalone application test: the application's own
settings file (its saved state and audio set-up) and the audio check.

The saved state sits in the settings file as the framework's memory-block
text ("<size>.<6-bit digits>", least significant bits first) of the
framework's binary XML wrapper (magic, length, UTF-8 XML, NUL).
"""
import array
import math
import os
import struct
import sys
import wave
import xml.etree.ElementTree as ET

DIGITS = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
XML_MAGIC = 0x21324356
RATE = 48000


def fail(message):
    print("standalone check failed: " + message, file=sys.stderr)
    sys.exit(1)


def decode_block(text):
    size_text, _, digits = text.partition(".")
    size = int(size_text)
    value = 0
    for i, c in enumerate(digits):
        value |= DIGITS.index(c) << (6 * i)
    return (value & ((1 << (8 * size)) - 1)).to_bytes(size, "little")


def encode_block(data):
    value = int.from_bytes(data, "little")
    count = (len(data) * 8 + 5) // 6
    return "%d.%s" % (len(data), "".join(DIGITS[(value >> (6 * i)) & 63] for i in range(count)))


def unwrap_xml(data):
    if len(data) < 8:
        fail("the saved state is empty")
    magic, length = struct.unpack_from("<II", data, 0)
    if magic != XML_MAGIC:
        fail("the saved state is not in the framework's XML wrapper")
    return data[8:8 + length].rstrip(b"\0").decode("utf-8")


def wrap_xml(text):
    body = text.encode("utf-8") + b"\0"
    return struct.pack("<II", XML_MAGIC, len(body)) + body


def load_settings(path, create=False):
    if create and not os.path.exists(path):
        return ET.ElementTree(ET.Element("PROPERTIES"))
    try:
        return ET.parse(path)
    except (OSError, ET.ParseError) as error:
        fail("cannot read %s: %s" % (path, error))


def find_value(tree, name, create=False):
    root = tree.getroot()
    for value in root.findall("VALUE"):
        if value.get("name") == name:
            return value
    if not create:
        return None
    value = ET.SubElement(root, "VALUE")
    value.set("name", name)
    return value


def read_state(path):
    value = find_value(load_settings(path), "filterState")
    if value is None or not value.get("val"):
        fail("no saved state in " + path)
    return ET.fromstring(unwrap_xml(decode_block(value.get("val"))))


def write_state(path, state, drop=()):
    tree = load_settings(path)
    for name in drop:
        value = find_value(tree, name)
        if value is not None:
            tree.getroot().remove(value)
    text = ET.tostring(state, encoding="unicode")
    find_value(tree, "filterState", create=True).set("val", encode_block(wrap_xml(text)))
    tree.write(path, encoding="UTF-8", xml_declaration=True)


def parameter(state, pid):
    for param in state.iter("PARAM"):
        if param.get("id") == pid:
            return param
    fail("the saved state has no parameter " + pid)


def check_state(path, root_type):
    state = read_state(path)
    if state.tag != root_type:
        fail("the saved state's root is %s, not %s" % (state.tag, root_type))


def seed_parameter(path, *pairs):
    if not pairs or len(pairs) % 2:
        fail("seed-parameter needs id value pairs")
    state = read_state(path)
    for pid, value in zip(pairs[0::2], pairs[1::2]):
        param = parameter(state, pid)
        if abs(float(param.get("value")) - float(value)) < 1e-3:
            fail("the seeded %s equals the stored one: nothing would be shown" % pid)
        param.set("value", value)
    # Without its window position the file shows whether the application
    # wrote it again when it quit, so an unchanged file cannot pass.
    write_state(path, state, drop=["windowX"])


def drop_state(path):
    tree = load_settings(path)
    value = find_value(tree, "filterState")
    if value is not None:
        tree.getroot().remove(value)
    tree.write(path, encoding="UTF-8", xml_declaration=True)


def latency_from_log(path):
    """The latency last reported to the host, from the processor's log."""
    import re
    latency = None
    try:
        with open(path, encoding="utf-8", errors="replace") as log:
            for line in log:
                found = re.search(r"(?:prepare: .*, latency |latency: )(\d+) samples", line)
                if found:
                    latency = found.group(1)
    except OSError as error:
        fail("cannot read the log: %s" % error)
    if latency is None:
        fail("the log names no latency")
    print(latency)


def check_parameter(path, pid, value):
    if find_value(load_settings(path), "windowX") is None:
        fail("the application did not save its settings when it quit")
    stored = float(parameter(read_state(path), pid).get("value"))
    if abs(stored - float(value)) > 1e-4:
        fail("%s is %r after a start and a quit, not %s" % (pid, stored, value))


def seed_jack(path):
    tree = load_settings(path, create=True)
    setup = find_value(tree, "audioSetup", create=True)
    for child in list(setup):
        setup.remove(child)
    setup.attrib.pop("val", None)
    device = ET.SubElement(setup, "DEVICESETUP")
    device.set("deviceType", "JACK")
    device.set("audioOutputDeviceName", "system")
    device.set("audioInputDeviceName", "system")
    device.set("audioDeviceRate", str(RATE))
    device.set("audioDeviceBufferSize", "512")
    device.set("audioDeviceInChans", "11")
    device.set("audioDeviceOutChans", "11")
    find_value(tree, "shouldMuteInput", create=True).set("val", "0")
    tree.write(path, encoding="UTF-8", xml_declaration=True)


# The test signal: silence, a quiet tone (1 kHz left, 440 Hz right), the
# same tones 34 dB louder, silence. A compressor narrows the level step between the two tones.
QUIET_DB, LOUD_DB = -40.0, -6.0
LEAD, TONE = 0.5, 1.5


def make_signal(path):
    frames = array.array("h")
    def tone(db, seconds):
        amplitude = 10 ** (db / 20) * 32767
        for n in range(int(seconds * RATE)):
            left = int(round(amplitude * math.sin(2 * math.pi * 1000 * n / RATE)))
            right = int(round(amplitude * math.sin(2 * math.pi * 440 * n / RATE)))
            frames.extend((left, right))
    frames.extend([0] * int(2 * LEAD * RATE))
    tone(QUIET_DB, TONE)
    tone(LOUD_DB, TONE)
    frames.extend([0] * int(2 * LEAD * RATE))
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames.tobytes())


def read_float_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        fail(path + " is not a WAV file")
    pos, channels, fmt, bits, samples = 12, 0, 0, 0, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            fmt, channels = struct.unpack_from("<HH", body, 0)
            bits = struct.unpack_from("<H", body, 14)[0]
            if fmt == 0xFFFE:
                fmt = struct.unpack_from("<H", body, 24)[0]
        elif cid == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    if samples is None or channels < 1 or not (fmt == 3 and bits == 32):
        fail(path + " is not a 32-bit float WAV file")
    values = array.array("f")
    values.frombytes(samples[: len(samples) // 4 * 4])
    return channels, values


def window_levels(channels, values, window):
    levels = []
    frames = len(values) // channels
    for start in range(0, frames - window + 1, window):
        total = 0.0
        for n in range(start * channels, (start + window) * channels):
            v = values[n]
            if not math.isfinite(v):
                fail("the output holds a non-finite sample")
            total += v * v
        rms = math.sqrt(total / (window * channels))
        levels.append(20 * math.log10(rms) if rms > 1e-10 else -200.0)
    return levels


def check_processed(_input_path, output_path):
    channels, values = read_float_wav(output_path)
    window = RATE // 20  # 50 ms
    levels = window_levels(channels, values, window)
    if not levels or max(levels) < -60:
        fail("the output is silent: the input did not reach the processor")
    loud_from = next(i for i, l in enumerate(levels) if l > max(levels) - 12)
    per_second = RATE // window
    loud = sorted(levels[loud_from + per_second // 3: loud_from + per_second])
    quiet = sorted(levels[max(0, loud_from - per_second): max(0, loud_from - per_second // 3)])
    if not loud or not quiet:
        fail("the recording is too short to hold both tones")
    loud_db, quiet_db = loud[len(loud) // 2], quiet[len(quiet) // 2]
    if quiet_db < -100:
        fail("the quiet tone did not come out")
    step_in, step_out = LOUD_DB - QUIET_DB, loud_db - quiet_db
    print("standalone audio: tones out at %.1f and %.1f dBFS, step %.1f dB in, %.1f dB out"
          % (quiet_db, loud_db, step_in, step_out))
    if step_out > step_in - 3:
        fail("the level step came out at %.1f dB: not compressed" % step_out)


def open_x11():
    import ctypes
    import ctypes.util

    x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        fail("cannot open the X display")
    return x11, display


# The window-manager protocol atoms a desktop session defines before any
# application starts. A bare X server has none, and an application only
# looks up existing ones, so they are made first (the server must keep them:
# it runs with -noreset).
WM_ATOMS = [b"WM_PROTOCOLS", b"WM_DELETE_WINDOW", b"WM_TAKE_FOCUS", b"_NET_WM_PING"]


def make_wm_atoms():
    x11, display = open_x11()
    for name in WM_ATOMS:
        x11.XInternAtom(display, name, 0)
    x11.XFlush(display)
    x11.XCloseDisplay(display)


def close_windows(window_ids):
    """Asks each of these top-level windows (hexadecimal ids, as xwininfo
    prints them) to close, as a window manager's close button does: a
    WM_DELETE_WINDOW client message."""
    import ctypes

    if not window_ids:
        fail("no window to close")

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    x11, display = open_x11()
    protocols = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    delete = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    for text in window_ids:
        window = int(text, 16)
        event = Event()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = protocols
        event.xclient.format = 32
        event.xclient.data[0] = delete
        if not x11.XSendEvent(display, window, 0, 0, ctypes.byref(event)):
            fail("cannot send the close request to window " + text)
    x11.XFlush(display)
    x11.XCloseDisplay(display)


def main(argv):
    commands = {
        "check-state": lambda a: check_state(a[0], a[2] if len(a) > 2 and a[1] == "--type" else "TORVA"),
        "seed-parameter": lambda a: seed_parameter(*a),
        "check-parameter": lambda a: check_parameter(*a),
        "seed-jack": lambda a: seed_jack(*a),
        "drop-state": lambda a: drop_state(*a),
        "latency-from-log": lambda a: latency_from_log(*a),
        "make-signal": lambda a: make_signal(*a),
        "check-processed": lambda a: check_processed(*a),
        "close-windows": lambda a: close_windows(a),
        "make-wm-atoms": lambda a: make_wm_atoms(),
    }
    if len(argv) < 2 or argv[1] not in commands:
        fail("usage: standalone_tool.py {%s} ..." % ",".join(commands))
    commands[argv[1]](argv[2:])


if __name__ == "__main__":
    main(sys.argv)
