"""The real program, headless, on a copy of the demo install folder, for the fault checks:
started with a script, followed by its dumps, ended by its own quit or by a signal; and the
checks that every file it writes is whole afterwards.

Every wait is bounded: a run that does not get where it should fails with a message.
"""
import json
import math
import os
import shutil
import signal
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

SKIPPED = 77  # ctest's SKIP_RETURN_CODE


def binary_dir():
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        return Path(sys.argv.pop(1)).resolve()
    return Path(os.environ.get("VOCARI_BINARY_DIR", "build")).resolve()


BIN = binary_dir()
DEMO_SONG = "12341"  # an AVI of about 24 s with sound and picture


def missing_build():
    """Why the checks cannot run here ("" when they can)."""
    if not (BIN / "vocari").exists():
        return f"no program at {BIN / 'vocari'}"
    if not (BIN / "demo" / "SONGS" / f"{DEMO_SONG}.avi").exists():
        return "build the demo songs (target demo_media) first"
    return ""


class Run:
    """One run of the program on its own copy of the demo folder (kept across runs of one Run)."""

    def __init__(self):
        self._tmp = tempfile.TemporaryDirectory(prefix="vocari-faults-")
        self.root = Path(self._tmp.name)
        self.install = self.root / "install"
        self.work = self.root / "work"
        self.work.mkdir()
        # The catalogue names the songs where the build put them; they are not copied.
        shutil.copytree(BIN / "demo", self.install, ignore=shutil.ignore_patterns("SONGS"))
        for suffix in ("-wal", "-shm"):
            (self.install / f"KTV.db{suffix}").unlink(missing_ok=True)
        self.proc = None
        self.started = 0.0

    def close(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self._tmp.cleanup()

    @property
    def db(self):
        return self.install / "KTV.db"

    def sql(self, statement, args=()):
        with sqlite3.connect(self.db) as c:
            c.execute(statement, args)
        c.close()

    def start(self, script, args=(), env=None, prefix=(), headless=True):
        """Starts the program with `script`; `prefix` is a command that runs it (unshare ...)."""
        (self.work / "s.txt").write_text(script)
        environment = dict(os.environ)
        environment.update(
            XDG_RUNTIME_DIR=str(self.work),
            XDG_CACHE_HOME=str(self.work / "cache"),
            XDG_CONFIG_HOME=str(self.work / "config"),
        )
        environment.update(env or {})
        command = list(prefix) + [str(BIN / "vocari")]
        if headless:
            command.append("--headless")
        command += ["--install-folder", str(self.install), "--script", str(self.work / "s.txt")] + list(args)
        self.out = open(self.work / "out", "wb")
        self.errors = open(self.work / "err", "wb")
        self.proc = subprocess.Popen(command, stdout=self.out, stderr=self.errors, env=environment)
        self.started = time.monotonic()
        return self.proc

    def dumps(self):
        text = (self.work / "out").read_text(errors="replace")
        return [json.loads(line) for line in text.splitlines() if line.startswith("{")]

    def err(self):
        return (self.work / "err").read_text(errors="replace")

    def wait_for_dumps(self, n, timeout=120):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            # Only complete lines count.
            text = (self.work / "out").read_text(errors="replace")
            if sum(1 for line in text.splitlines(True) if line.startswith("{") and line.endswith("\n")) >= n:
                return self.dumps()
            if self.proc.poll() is not None:
                raise AssertionError(f"the program ended ({self.proc.returncode}) before {n} dumps:\n{self.err()}")
            time.sleep(0.05)
        raise AssertionError(f"no {n} dumps within {timeout} s:\n{self.err()}")

    def finish(self, timeout=120):
        """The exit status (negative: the signal that ended it)."""
        try:
            code = self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            raise AssertionError(f"the program did not end within {timeout} s:\n{self.err()}")
        self.out.close()
        self.errors.close()
        return code

    def run(self, script, timeout=180, **kwargs):
        self.start(script, **kwargs)
        return self.finish(timeout)

    def signal(self, number):
        self.proc.send_signal(number)


QUEUE_COLUMNS = ("LstSong", "LstSongName", "LstSinger", "LstChannel", "LstSex", "LstLang", "LstNum", "LstSongPath")


def in_step(dump):
    """The queue columns and QueueCount agree."""
    return dump["queue_in_step"] and all(len(dump[c]) == dump["QueueCount"] for c in QUEUE_COLUMNS)


def voice_wav(path, seconds=30):
    """A stereo 16-bit WAV file of a 1 kHz tone, standing in for the microphone."""
    one = [int(8000 * math.sin(2 * math.pi * 1000 * i / 44100)) for i in range(44100)]
    data = struct.pack(f"<{2 * 44100}h", *[v for s in one for v in (s, s)]) * seconds
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(data), b"WAVE", b"fmt ", 16, 1, 2, 44100, 176400, 4,
                         16, b"data", len(data))
    Path(path).write_bytes(header + data)


def wav_problem(path):
    """"" when the file is a RIFF WAVE file whose RIFF and data lengths match its size."""
    data = Path(path).read_bytes()
    if len(data) < 44 or data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        return f"{path}: not a WAV file ({len(data)} bytes)"
    if struct.unpack_from("<I", data, 4)[0] != len(data) - 8:
        return f"{path}: RIFF length {struct.unpack_from('<I', data, 4)[0]}, file {len(data)} bytes"
    at = 12
    while at + 8 <= len(data):
        chunk, size = data[at : at + 4], struct.unpack_from("<I", data, at + 4)[0]
        if chunk == b"data":
            if size != len(data) - at - 8:
                return f"{path}: data length {size}, {len(data) - at - 8} bytes follow"
            return ""
        at += 8 + size + (size & 1)
    return f"{path}: no data chunk"


def wav_seconds(path):
    return (Path(path).stat().st_size - 44) / 176400.0


def integrity(db):
    c = sqlite3.connect(f"file:{db}?mode=ro", uri=True)
    try:
        return [row[0] for row in c.execute("PRAGMA integrity_check")]
    finally:
        c.close()


def rows(db):
    """Every row of the catalogue by its code."""
    c = sqlite3.connect(f"file:{db}?mode=ro", uri=True)
    try:
        c.row_factory = sqlite3.Row
        return {r["KtvCode"]: dict(r) for r in c.execute("SELECT * FROM KTV")}
    finally:
        c.close()


def can_unshare():
    """"" when a private mount namespace with tmpfs mounts is available (root)."""
    if os.geteuid() != 0 or shutil.which("unshare") is None:
        return "needs root and unshare(1) for private tmpfs mounts"
    probe = subprocess.run(["unshare", "--mount", "--propagation", "private", "true"], capture_output=True)
    if probe.returncode != 0:
        return "unshare --mount: " + probe.stderr.decode(errors="replace").strip()
    return ""


def in_namespace(script):
    """A command prefix: `script` (sh, "$@" the program) runs in a mount namespace of its own."""
    return ["unshare", "--mount", "--propagation", "private", "sh", "-ec", script, "sh"]


def main():
    why = missing_build()
    if why:
        print(f"skipped: {why}")
        sys.exit(SKIPPED)
    result = unittest.main(exit=False, verbosity=2).result
    if not result.wasSuccessful():
        sys.exit(1)
    if result.testsRun and len(result.skipped) == result.testsRun:
        sys.exit(SKIPPED)
    sys.exit(0)


__all__ = [
    "Run", "in_step", "voice_wav", "wav_problem", "wav_seconds", "integrity", "rows", "can_unshare", "in_namespace", "main",
    "DEMO_SONG", "BIN", "signal",
]
