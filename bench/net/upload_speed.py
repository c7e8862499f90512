#!/usr/bin/env python3
"""Upload speed to the local emulator, and velmora-zdb's peak memory while
it serves the emulator.

A 16 KiB image is written to velmora-zdb's emulator over loopback in 48-byte
chunks with the write-image command, each chunk acknowledged before the next,
as ZorvIDE uploads a script; the script then runs for a moment. velmora-zdb
runs under /usr/bin/time -v for its peak resident set.

Usage: upload_speed.py [path/to/velmora-zdb] [rounds]
Prints "upload_kib_s N" (best round) and "emulator_peak_kib N".
A benchmark, not a test: it asserts nothing. Only 127.0.0.1 is used.
"""
import os
import re
import signal
import struct
import subprocess
import sys
import tempfile
import time

from serving_vs_console import CODE_START, Emulator, connect, free_port

IMAGE_BYTES = 16 * 1024
CHUNK = 48
NOP = 0x00


def padded_image():
    """A valid image of exactly 16 KiB: NOPs, then STO EIP back to the start."""
    tail = bytes([0xE1, 4]) + struct.pack("<I", CODE_START)  # sto EIP, start: loops forever
    code_bytes = IMAGE_BYTES - 12 - 24 - 4
    code = bytes([NOP]) * (code_bytes - len(tail)) + tail
    body = struct.pack("<6I", CODE_START, 0, 0, 0, 0, 0) + code
    image = bytes([0xFE, 0xFF, 0xA1, 0xA0, 5, 0, 0, 0]) + b"BC" + struct.pack("<H", len(body)) + body + b"TS\x00\x00"
    assert len(image) == IMAGE_BYTES
    return image


def upload(emu, image):
    emu.request(6, 3)  # system reset of the script area, as before an upload
    start = time.monotonic()
    for at in range(0, len(image), CHUNK):
        emu.request(34, at, image[at:at + CHUNK])
    elapsed = time.monotonic() - start
    size = struct.unpack("<I", emu.request(32, 1)[:4])[0]
    if size != len(image):
        raise RuntimeError(f"emulator holds {size} bytes after the upload, not {len(image)}")
    return elapsed


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    zdb = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "build", "bin", "velmora-zdb")
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    image = padded_image()
    port = free_port()
    with tempfile.NamedTemporaryFile(suffix=".time", delete=False) as f:
        report = f.name
    # Own process group: the break event reaches velmora-zdb (time ignores it).
    process = subprocess.Popen(["/usr/bin/time", "-v", "-o", report, zdb, "-e", "-p", str(port)],
                               stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        with connect(port) as s:
            emu = Emulator(s)
            best = min(upload(emu, image) for _ in range(rounds))
            emu.request(35, 1)  # run the uploaded script for a moment
            time.sleep(0.5)
            emu.request(35, 2)
    finally:
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGQUIT)
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
    with open(report) as f:
        text = f.read()
    os.unlink(report)
    peak = re.search(r"Maximum resident set size \(kbytes\): (\d+)", text)
    print(f"upload_kib_s {IMAGE_BYTES / 1024 / best:.1f}")
    print(f"emulator_peak_kib {peak.group(1) if peak else '-'}")


if __name__ == "__main__":
    main()
