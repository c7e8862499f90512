#!/usr/bin/env python3
"""Speed of a running script in velmora-zdb's emulator and debug server
modes, compared with the console's free run of the same image.

Usage: serving_vs_console.py [path/to/velmora-zdb] [iterations]

A benchmark, not a test: it prints the times and the ratios (the goal is at
least 0.80 of console speed for both serving modes). Only 127.0.0.1 is used.
"""
import os
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

# Opcodes (instruction set table).
STO, SUBV, CPY, JMP, HALT = 0xE1, 0x22, 0xE0, 0xE3, 0xFE
EAX, ECX = 0, 2
CODE_START = 36


def loop_image(iterations):
    """ECX counts down from `iterations`; three instructions per pass; EAX = 7 at the end."""
    code = bytearray()
    code += bytes([STO, ECX]) + struct.pack("<I", iterations)
    loop = CODE_START + len(code)
    code += bytes([SUBV, ECX]) + struct.pack("<I", 1)
    code += bytes([CPY, EAX, ECX])
    end = loop + 6 + 3 + 9
    code += bytes([JMP]) + struct.pack("<II", loop, end)
    code += bytes([STO, EAX]) + struct.pack("<I", 7) + bytes([HALT])
    vectors = struct.pack("<6I", CODE_START, 0, 0, 0, 0, 0)
    body = vectors + bytes(code)
    return (bytes([0xFE, 0xFF, 0xA1, 0xA0, 5, 0, 0, 0]) + b"BC" + struct.pack("<H", len(body))
            + body + b"TS\x00\x00")


def slip(packet):
    out = bytearray([0xC0])
    for b in packet + bytes([sum(packet) & 0xFF]):
        out += {0xC0: b"\xDB\xDC", 0xDB: b"\xDB\xDD"}.get(b, bytes([b]))
    return bytes(out + b"\xC0")


def unslip(frame):
    out, esc = bytearray(), False
    for b in frame:
        if esc:
            out.append(0xC0 if b == 0xDC else 0xDB)
            esc = False
        elif b == 0xDB:
            esc = True
        elif b != 0xC0:
            out.append(b)
    return bytes(out[:-1])


class Emulator:
    def __init__(self, sock):
        self.sock, self.pending = sock, b""

    def request(self, command, argument, data=b""):
        packet = bytes([0, 0x12, 0xFF, 0xFF, 0xFF, 0xFF, command]) + struct.pack("<H", argument) + data
        self.sock.sendall(slip(packet))
        while True:
            start = self.pending.find(b"\xC0")
            end = self.pending.find(b"\xC0", start + 1) if start >= 0 else -1
            if end > start >= 0:
                frame, self.pending = self.pending[start:end + 1], self.pending[end + 1:]
                reply = unslip(frame)
                if len(reply) > 1 and reply[1] == 0x21:
                    return reply[9:]
                continue
            chunk = self.sock.recv(4096)
            if not chunk:
                raise RuntimeError("emulator closed the connection")
            self.pending += chunk


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def connect(port):
    deadline = time.monotonic() + 5
    while True:
        try:
            s = socket.create_connection(("127.0.0.1", port), timeout=30)
            return s
        except OSError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.05)


def stop(process):
    if process.poll() is None:
        process.send_signal(signal.SIGQUIT)
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def run_console(zdb, image_path):
    start = time.monotonic()
    subprocess.run([zdb, image_path], stderr=subprocess.DEVNULL, check=False, timeout=600)
    return time.monotonic() - start


def run_debug_server(zdb, image_path):
    port = free_port()
    process = subprocess.Popen([zdb, "-g", "-p", str(port), image_path], stderr=subprocess.DEVNULL)
    try:
        with connect(port) as s:
            start = time.monotonic()  # the machine runs from the moment a client is there
            data = b""
            while b"\n" not in data:
                chunk = s.recv(4096)
                if not chunk:
                    break
                data += chunk
            elapsed = time.monotonic() - start
            if not data.startswith(b"Q0x7,0x800"):
                raise RuntimeError(f"debug server run ended wrongly: {data!r}")
            return elapsed
    finally:
        stop(process)


def run_emulator(zdb, image):
    port = free_port()
    process = subprocess.Popen([zdb, "-e", "-p", str(port)], stderr=subprocess.DEVNULL)
    try:
        with connect(port) as s:
            emu = Emulator(s)
            for at in range(0, len(image), 48):
                emu.request(34, at, image[at:at + 48])
            start = time.monotonic()
            emu.request(35, 1)
            while not struct.unpack("<I", emu.request(32, 0))[0] & 0x900:
                time.sleep(0.01)
            elapsed = time.monotonic() - start
            flags = struct.unpack("<I", emu.request(32, 0))[0]
            eax = struct.unpack("<I", emu.request(37, 0)[:4])[0]
            if flags & 0x100 or eax != 7:
                raise RuntimeError(f"emulator run ended wrongly: flags {flags:#x}, EAX {eax}")
            return elapsed
    finally:
        stop(process)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    zdb = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "build", "bin", "velmora-zdb")
    iterations = int(sys.argv[2]) if len(sys.argv) > 2 else 20_000_000
    image = loop_image(iterations)
    with tempfile.NamedTemporaryFile(suffix=".zcs", delete=False) as f:
        f.write(image)
        image_path = f.name
    try:
        console = run_console(zdb, image_path)
        server = run_debug_server(zdb, image_path)
        emulator = run_emulator(zdb, image)
    finally:
        os.unlink(image_path)
    steps = 3 * iterations
    print(f"{steps} instructions")
    for name, seconds in (("console", console), ("debug server", server), ("emulator", emulator)):
        ratio = console / seconds if seconds > 0 else 0.0
        verdict = "" if name == "console" else ("  ok" if ratio >= 0.8 else "  below 0.80")
        print(f"{name:13s} {seconds:8.3f} s  {steps / seconds / 1e6:8.1f} M/s  ratio {ratio:5.2f}{verdict}")


if __name__ == "__main__":
    main()
