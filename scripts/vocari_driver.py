"""Drives the real headless program through its script input, one line at a time.

Shared by scripts/soak.py and scripts/random_keys.py: start the program on an install folder
with a private runtime folder (its own instance lock, cache and autostart folder), send script
lines, take dumps and wait for them, sample the process from /proc, read the error log.
"""

import json
import os
import queue
import shutil
import subprocess
import threading
import time
from pathlib import Path

ERROR_LOG = "Vocari_Error.log"

# The menu states the program knows; anything else in a dump is a fault.
MENU_STATES = {
    "Closed", "TopMenu", "LanguagePanel", "WordPanel", "WordList", "SingerGroupPanel",
    "SurnamePicker", "SingerPicker", "SingerList", "PhoneticPicker", "PhoneticList",
    "LovePicker", "LoveList", "FunctionPanel", "LoveBar", "ExitDialog",
}
PICKER_OF_STATE = {
    "frmSinger": "SurnamePicker",
    "FrmSinger2": "SingerPicker",
    "frmPhonSong": "PhoneticPicker",
    "FrmLoveSong": "LovePicker",
}
QUEUE_COLUMNS = ("LstSong", "LstSongName", "LstSinger", "LstChannel", "LstSex", "LstLang", "LstNum",
                 "LstSongPath")


class ProgramGone(Exception):
    """The program ended or stopped answering."""


class Program:
    def __init__(self, binary, install, scratch, extra_args=(), env=None, replay_log=None):
        self.binary = Path(binary)
        self.install = Path(install)
        runtime = Path(scratch) / "runtime"
        for sub in ("", "config", "cache"):
            (runtime / sub).mkdir(parents=True, exist_ok=True)
        os.chmod(runtime, 0o700)
        full_env = dict(os.environ)
        full_env.update({
            "XDG_RUNTIME_DIR": str(runtime),
            "XDG_CONFIG_HOME": str(runtime / "config"),
            "XDG_CACHE_HOME": str(runtime / "cache"),
        })
        if env:
            full_env.update(env)
        self.stderr_path = Path(scratch) / "stderr.txt"
        self._stderr = open(self.stderr_path, "ab")
        self._replay = open(replay_log, "a", encoding="utf-8") if replay_log else None
        cmd = [str(self.binary), "--headless", "--install-folder", str(self.install), "--script", "-",
               *extra_args]
        self.proc = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self._stderr,
                                     env=full_env)
        self.pid = self.proc.pid
        self._dumps = queue.Queue()
        self.other_output = []
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        for raw in self.proc.stdout:
            line = raw.decode("utf-8", "replace").rstrip("\n")
            if line.startswith("{"):
                self._dumps.put(line)
            elif line:
                self.other_output.append(line)
        self._dumps.put(None)  # end of output

    def alive(self):
        return self.proc.poll() is None

    def send(self, line):
        if self._replay:
            self._replay.write(line + "\n")
        try:
            self.proc.stdin.write((line + "\n").encode("utf-8"))
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError) as e:
            raise ProgramGone(f"cannot send \"{line}\": {e}") from e

    def dump(self, timeout):
        """The program's state after every line sent so far has been handled."""
        self.send("dump")
        try:
            line = self._dumps.get(timeout=timeout)
        except queue.Empty:
            raise ProgramGone(f"no answer to dump within {timeout:.0f} s") from None
        if line is None:
            raise ProgramGone(f"the program ended (exit status {self.proc.wait()})")
        return json.loads(line)

    def wait_ready(self, timeout):
        """Waits for the end of start-up (loaded, keys accepted); the last dump."""
        end = time.monotonic() + timeout
        while True:
            d = self.dump(timeout=timeout)
            if d.get("loaded") and d.get("KeyReady"):
                return d
            if time.monotonic() > end:
                raise ProgramGone(f"start-up not done within {timeout:.0f} s")
            time.sleep(0.2)

    def quit(self, timeout):
        """Ends the program the ordinary way; its exit status."""
        try:
            self.send("quit")
            self.proc.stdin.close()
        except ProgramGone:
            pass
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return None
        finally:
            self.close()

    def close(self):
        if self.alive():
            self.proc.kill()
            self.proc.wait()
        self._stderr.close()
        if self._replay:
            self._replay.close()
            self._replay = None

    def sample(self):
        """RSS in KiB, open file descriptors and threads of the process, or None once it is gone."""
        try:
            rss = threads = None
            with open(f"/proc/{self.pid}/status") as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        rss = int(line.split()[1])
                    elif line.startswith("Threads:"):
                        threads = int(line.split()[1])
            fds = len(os.listdir(f"/proc/{self.pid}/fd"))
            return rss, fds, threads
        except (FileNotFoundError, ProcessLookupError, PermissionError):
            return None


def read_error_log(install):
    """The entries of the error log, each a dict of its fields (time, number, procedure, line, description)."""
    path = Path(install) / ERROR_LOG
    if not path.exists():
        return []
    keys = {"發生時間": "time", "錯誤代碼": "number", "程序名稱": "procedure", "程序行號": "line",
            "錯誤描述": "description"}
    entries, entry = [], {}
    for line in path.read_text(encoding="utf-8", errors="replace").splitlines():
        head, sep, value = line.partition(" - ")
        if sep and head in keys:
            entry[keys[head]] = value
        elif entry:
            entries.append(entry)
            entry = {}
    if entry:
        entries.append(entry)
    return entries


def check_invariants(d):
    """The faults a dump shows: queue columns out of step, menu state machine out of order, an
    operation called that nothing carries out. A list of texts, empty when all hold."""
    faults = []
    if not d.get("queue_in_step", False):
        faults.append("queue columns not in step")
    lengths = {c: len(d.get(c, [])) for c in QUEUE_COLUMNS}
    if len(set(lengths.values())) != 1:
        faults.append(f"queue column lengths differ: {lengths}")
    count = d.get("QueueCount")
    if count != lengths["LstSong"]:
        faults.append(f"QueueCount {count} but {lengths['LstSong']} entries")
    try:
        song_sum = int(d.get("TxtSongSum") or "0")
    except ValueError:
        song_sum = None
    # A random song reads as one song with empty columns, also once a menu has cleared
    # RandomPlaying while it plays on.
    expected_sum = {0, 1} if count == 0 else {count}
    if song_sum not in expected_sum:
        faults.append(f"TxtSongSum \"{d.get('TxtSongSum')}\" but QueueCount {count}")
    menu = d.get("menu", {})
    state, beneath = menu.get("state"), menu.get("beneath")
    if state not in MENU_STATES or beneath not in MENU_STATES:
        faults.append(f"menu state {state!r} beneath {beneath!r} unknown")
    else:
        if beneath == "ExitDialog":
            faults.append("menu: the exit dialog beneath itself")
        if state != "ExitDialog" and beneath != state:
            faults.append(f"menu: beneath {beneath} while the state is {state}")
        # The flag may stay set without the menu: a close asked while the practice loop holds
        # the screen sets it and is refused; the next Ctrl+A then only clears it.
        if beneath == "TopMenu" and d.get("TopMenuOpen", 0) == 0:
            faults.append(f"menu: TopMenuOpen {d.get('TopMenuOpen')} in state {beneath}")
        if (d.get("LoveBarOpen", 0) != 0) != (state == "LoveBar"):
            faults.append(f"menu: LoveBarOpen {d.get('LoveBarOpen')} in state {state}")
        exit_shown = d.get("exit_dialog", {}).get("visible", False)
        if exit_shown != (state == "ExitDialog"):
            faults.append(f"menu: exit dialog shown {exit_shown} in state {state}")
        # A picker shows only in its own state. It may be hidden in it: a click elsewhere or a
        # song start unloads the strip and the state waits for Esc or Ctrl+A.
        pickers = d.get("pickers", {})
        for name, owner in PICKER_OF_STATE.items():
            if pickers.get(name, {}).get("visible", False) and beneath != owner:
                faults.append(f"menu: picker {name} shown in state {beneath}")
    unwired = d.get("unwired_calls", [])
    if unwired:
        faults.append(f"operations called but not carried out: {unwired}")
    return faults


def exit_would_follow_enter(d):
    """Enter now would leave the program: the exit dialog on 桌面 or 關機 (a box takes keys
    first), or the popup menu's exit item highlighted (the popup takes keys before the dialog)."""
    if d.get("message_box", {}).get("open", False):
        return False
    popup = d.get("popup", {})
    if popup.get("visible", False):
        in_submenu = bool(popup.get("submenu_highlighted"))
        return not in_submenu and popup.get("highlighted") == "mnuExit"
    dialog = d.get("exit_dialog", {})
    return dialog.get("visible", False) and dialog.get("ExitChoice", 0) != 0


def exit_would_follow_click(d, x, y):
    """A click at (x, y) now could leave the program: on the popup's exit item, or anywhere while
    the exit dialog is shown (its 桌面 and 關機 captions)."""
    if d.get("message_box", {}).get("open", False):
        return False
    popup = d.get("popup", {})
    if popup.get("visible", False):
        for item in popup.get("items", []):
            if item.get("name") == "mnuExit" and item["x"] <= x < item["x"] + item["width"] and \
                    item["y"] <= y < item["y"] + item["height"]:
                return True
        return False
    return d.get("exit_dialog", {}).get("visible", False)


class KeyReadyWatch:
    """How long KeyReady has been False without a break, from dumps taken in order."""

    def __init__(self):
        self.false_since = None
        self.longest = 0.0

    def see(self, dump, now):
        if dump.get("KeyReady", 0) != 0 or dump.get("message_box", {}).get("open", False):
            self.false_since = None  # a box is modal: keys answer it, KeyReady is not in play
            return 0.0
        if self.false_since is None:
            self.false_since = now
        stuck = now - self.false_since
        self.longest = max(self.longest, stuck)
        return stuck


class CheckedDumps:
    """Takes dumps and checks each: the invariants, and KeyReady not False for longer than the
    longest operation. `where()` says where in the run a fault was seen."""

    def __init__(self, program, stuck_seconds, answer_timeout, where, trace_path=None):
        self.p, self.stuck_seconds, self.answer_timeout, self.where = program, stuck_seconds, answer_timeout, where
        self.faults, self.count, self.keyready = [], 0, KeyReadyWatch()
        # One line of the main fields per dump, to see what led to a fault.
        self.trace = open(trace_path, "w", encoding="utf-8") if trace_path else None

    def close(self):
        if self.trace:
            self.trace.close()
            self.trace = None

    def fault(self, text):
        text = f"[{self.where()}] {text}"
        if text not in self.faults:
            self.faults.append(text)
            print("FAULT", text, flush=True)

    def take(self):
        d = self.p.dump(timeout=self.answer_timeout)
        self.count += 1
        if self.trace:
            box, media = d.get("message_box", {}), d.get("media", {})
            self.trace.write(json.dumps({
                "t": round(time.monotonic(), 2), "where": self.where(), "KeyReady": d.get("KeyReady"),
                "box": box.get("title") if box.get("open") else None, "menu": d.get("menu", {}).get("state"),
                "media": media.get("state"), "path": media.get("path"), "QueueCount": d.get("QueueCount"),
                "TxtSongSum": d.get("TxtSongSum"), "LstSong": d.get("LstSong"), "RandomPlaying": d.get("RandomPlaying"),
                "Check2": d.get("Check2"), "dropped_keys": d.get("dropped_keys"),
                "LblTitle": d.get("LblTitle", {}).get("text")}, ensure_ascii=False) + "\n")
        for f in check_invariants(d):
            self.fault(f)
        stuck = self.keyready.see(d, time.monotonic())
        if stuck > self.stuck_seconds:
            self.fault(f"KeyReady False for {stuck:.0f} s")
            self.keyready.false_since = None  # once per stretch
        return d


def fit_slope(xs, ys):
    """Least-squares slope of ys over xs (0 when there are fewer than two distinct xs)."""
    n = len(xs)
    if n < 2:
        return 0.0
    mx, my = sum(xs) / n, sum(ys) / n
    sxx = sum((x - mx) ** 2 for x in xs)
    if sxx == 0:
        return 0.0
    return sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sxx


def scratch_copy(source, target):
    """A fresh copy of an install folder (the program writes into its install folder)."""
    target = Path(target)
    if target.exists():
        shutil.rmtree(target)
    shutil.copytree(source, target, symlinks=True)
    for stale in (ERROR_LOG,):
        (target / stale).unlink(missing_ok=True)
    return target


def set_profile_key(ini, section, key, value):
    """Sets one key of FONT.INI (UTF-8), adding the section or key when missing."""
    path = Path(ini)
    raw = path.read_bytes()
    bom = raw.startswith(b"\xef\xbb\xbf")
    lines = raw.decode("utf-8-sig").splitlines()
    out, in_section, done = [], False, False
    for line in lines:
        stripped = line.strip()
        if stripped.startswith("[") and stripped.endswith("]"):
            if in_section and not done:
                out.append(f"{key}={value}")
                done = True
            in_section = stripped[1:-1] == section
        elif in_section and not done and stripped.split("=", 1)[0].strip() == key:
            out.append(f"{key}={value}")
            done = True
            continue
        out.append(line)
    if not done:
        if not in_section:
            out.append(f"[{section}]")
        out.append(f"{key}={value}")
    text = "\r\n".join(out) + "\r\n"
    path.write_bytes((b"\xef\xbb\xbf" if bom else b"") + text.encode("utf-8"))


def now():
    return time.monotonic()
