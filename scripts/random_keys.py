#!/usr/bin/python3
"""Random keys end to end: random key chords (the program's own key table, with and without
extra modifiers, and keys it does not use), clicks and typed song numbers go through the real
headless program on a copy of the demo install folder while its songs play. Dumps taken
regularly must show the queue columns in step, KeyReady never False for longer than the
longest operation, the menus in a valid state, no operation called that nothing carries out,
and the program alive and answering. The chords that would leave the program (Enter or a click
on the exit dialog's 桌面/關機, the popup's exit item) are turned into Esc or dropped.

The seed is printed; `--seed S` sends the same sequence again, and every line sent is kept in
sent.txt, which the program also takes as it is (`vocari --headless --script sent.txt`).

    scripts/random_keys.py --chords 2000                       # the short form CI runs
    scripts/random_keys.py --chords 20000 --binary build-asan/vocari --demo build/demo
"""

import argparse
import random
import re
import shutil
import signal
import sqlite3
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import vocari_driver as vd  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent
VK_NAMES = {"Escape": "Esc", "Add": "KPPlus", "Subtract": "KPMinus", "Multiply": "KPMultiply", "Up": "Up",
            "Down": "Down", "Left": "Left", "Right": "Right", "Back": "Backspace", "Prior": "PageUp",
            "Next": "PageDown", "Return": "Enter", "End": "End", "Home": "Home"}
# Keys the table does not use: they must do nothing harmful either.
OTHER_KEYS = ["Tab", "Space", "Insert", "Delete", "KPDivide", "KPPeriod", "F12", "C", "E", "G", "Z", "Q"]
MODIFIERS = ["Ctrl+", "Alt+", "Shift+", "Ctrl+Alt+", "Ctrl+Shift+", "Alt+Shift+"]
# ASan and UBSan stop at their first report; the run then fails with it on stderr.
SANITIZER_ENV = {"ASAN_OPTIONS": "detect_leaks=0:abort_on_error=1",
                 "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1"}


def key_table(source=ROOT / "src/input/hotkey_table.cpp"):
    """The chords of the program's hotkey table, read from its source, in action-code order."""
    text = Path(source).read_text(encoding="utf-8")
    body = text[text.index("HotKeyTable = {{"):text.index("}};")]
    chords = []
    for mod, key in re.findall(r"\{\s*(C|A|0)\s*,\s*([^,]+?)\s*,\s*(?:Op::\w+|kDigit)\s*\}", body):
        prefix = {"C": "Ctrl+", "A": "Alt+", "0": ""}[mod]
        if m := re.fullmatch(r"'(.)'", key):
            name = m.group(1)
        elif m := re.fullmatch(r"F\((\d+)\)", key):
            name = f"F{m.group(1)}"
        elif m := re.fullmatch(r"vk::Numpad0 \+ (\d)", key):
            name = f"KP{m.group(1)}"
        elif m := re.fullmatch(r"vk::(\w+)", key):
            name = VK_NAMES[m.group(1)]
        else:
            raise ValueError(f"key table: cannot read the key {key!r}")
        chords.append(prefix + name)
    if len(chords) != 67:
        raise ValueError(f"key table: {len(chords)} rows read, 67 expected")
    return chords


def catalogue_codes(install):
    try:
        with sqlite3.connect(f"file:{install / 'KTV.db'}?mode=ro", uri=True) as db:
            return [r[0] for r in db.execute("SELECT KtvCode FROM KTV")]
    except sqlite3.Error:
        return []


class Actions:
    """The random sequence: a function of the seed alone (what the program's state changes is
    only whether a line leaving the program is replaced)."""

    def __init__(self, seed, chords, codes):
        self.rng, self.chords, self.codes = random.Random(seed), chords, codes

    def next(self):
        r = self.rng.random()
        if r < 0.80:
            return ("key", self.rng.choice(self.chords))
        if r < 0.85:
            return ("key", self.rng.choice(MODIFIERS) + self.rng.choice(self.chords).split("+")[-1])
        if r < 0.87:
            return ("key", self.rng.choice(["", *MODIFIERS]) + self.rng.choice(OTHER_KEYS))
        if r < 0.94:
            kind = self.rng.choice(["click", "click", "dblclick", "rclick", "move", "item"])
            return (kind, self.rng.random(), self.rng.random())
        if r < 0.98 and self.codes:
            return ("type", self.rng.choice(self.codes))
        return ("type", "".join(self.rng.choice("0123456789") for _ in range(self.rng.randint(1, 6))))


class Run:
    def __init__(self, args, program, trace_path):
        self.args, self.p = args, program
        self.vetoed, self.sent = 0, 0
        self.checks = vd.CheckedDumps(program, args.stuck_seconds, args.answer_timeout, lambda: f"action {self.sent}",
                                      trace_path)
        self.faults, self.fault = self.checks.faults, self.checks.fault
        self.last = None
        self.songs_seen = set()
        self.media_states = {}

    def dump(self):
        d = self.checks.take()
        if d.get("media", {}).get("path"):
            self.songs_seen.add(d["media"]["path"])
        state = "playing" if d.get("playing") else "paused" if d.get("paused") else "no song"
        self.media_states[state] = self.media_states.get(state, 0) + 1
        self.last = d
        return d

    def do(self, action):
        kind = action[0]
        if kind == "key":
            chord = action[1]
            if chord == "Enter" and vd.exit_would_follow_enter(self.dump()):
                self.vetoed += 1
                chord = "Esc"
            self.p.send(f"key {chord}")
        elif kind == "type":
            self.p.send(f"type {action[1]}")
        else:
            d = self.dump()
            width, height = d.get("sWidth") or 800, d.get("sHigh") or 600
            x, y = int(action[1] * width), int(action[2] * height)
            if kind == "item":
                # A shown popup item, else a point as any other click.
                items = d.get("popup", {}).get("items", []) if d.get("popup", {}).get("visible") else []
                if items:
                    it = items[int(action[1] * len(items))]
                    x, y = it["x"] + it["width"] // 2, it["y"] + it["height"] // 2
                kind = "click"
            if kind in ("click", "dblclick") and vd.exit_would_follow_click(d, x, y):
                self.vetoed += 1
                return
            self.p.send(f"{kind} {x} {y}")
        self.sent += 1


def parse_args():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--chords", type=int, default=2000, help="random actions to send (default 2000)")
    p.add_argument("--seed", type=int, default=None)
    p.add_argument("--binary", default=str(ROOT / "build/vocari"), help="the program (e.g. build-asan/vocari)")
    p.add_argument("--demo", default=str(ROOT / "build/demo"), help="the demo install folder to copy")
    p.add_argument("--out", default=None, help="scratch folder (default: beside the binary)")
    p.add_argument("--dump-every", type=int, default=20, help="actions between invariant checks")
    p.add_argument("--stuck-seconds", type=float, default=15.0,
                   help="longest time KeyReady may stay False (the longest operation)")
    p.add_argument("--answer-timeout", type=float, default=60.0, help="seconds a dump may take to come back")
    p.add_argument("--time-limit", type=float, default=None,
                   help="stop sending after this many seconds and report the run as incomplete")
    return p.parse_args()


def main():
    args = parse_args()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))  # unwinds: the program is ended too
    seed = args.seed if args.seed is not None else random.randrange(1 << 31)
    print(f"random_keys: seed {seed} (--seed {seed} sends the same sequence)", flush=True)
    binary, demo = Path(args.binary), Path(args.demo)
    out = Path(args.out) if args.out else binary.parent / "random-keys"
    out.mkdir(parents=True, exist_ok=True)
    install = out / "install"
    if install.exists():
        shutil.rmtree(install)
    # The songs stay where the demo catalogue names them; everything the program writes goes to the copy.
    shutil.copytree(demo, install, ignore=shutil.ignore_patterns("SONGS", "Vocari_Error.log"))
    (out / "sent.txt").unlink(missing_ok=True)
    (out / "stderr.txt").unlink(missing_ok=True)
    codes = catalogue_codes(install)
    actions = Actions(seed, key_table(), codes)
    filler = random.Random(seed + 1)  # songs typed while nothing plays, apart from the sequence

    t0 = time.monotonic()
    program = vd.Program(binary, install, out, env=SANITIZER_ENV, replay_log=out / "sent.txt")
    run = Run(args, program, out / "dumps.jsonl")
    exit_status, incomplete = None, False
    try:
        program.wait_ready(args.answer_timeout)
        run.dump()
        if codes:
            program.send(f"type {codes[0]}")
        while run.sent < args.chords:
            if args.time_limit and time.monotonic() - t0 > args.time_limit:
                incomplete = True
                break
            run.do(actions.next())
            if run.sent % args.dump_every == 0:
                d = run.dump()
                # Keep songs playing: a song typed into an empty queue, a paused one played on.
                if d.get("paused") and filler.random() < 0.5:
                    program.send("key F10")
                elif d.get("Check2") and filler.random() < 0.2:
                    program.send("key F3")  # the practice loop holds the song and the number entry
                elif not d.get("playing") and d.get("QueueCount", 0) == 0 and codes:
                    program.send(f"type {filler.choice(codes)}")
            if run.sent % 1000 == 0:
                print(f"random_keys: {run.sent} actions, {time.monotonic() - t0:.0f} s, "
                      f"{len(run.songs_seen)} songs seen", flush=True)
        run.dump()
    except vd.ProgramGone as e:
        run.fault(f"program gone: {e}")
    finally:
        exit_status = program.quit(timeout=max(60.0, args.answer_timeout))
        run.checks.close()
    if exit_status != 0:
        run.fault(f"exit status {exit_status}")
    stderr = program.stderr_path.read_text(errors="replace")
    for marker in ("runtime error:", "ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "script line"):
        if marker in stderr:
            run.fault(f"stderr: {marker} (see {program.stderr_path})")
    took = time.monotonic() - t0
    print(f"random_keys: seed {seed}; {run.sent} actions in {took:.0f} s ({run.sent / took:.0f}/s); "
          f"{run.checks.count} dumps ({run.media_states}); {run.vetoed} exits turned away; "
          f"{len(run.songs_seen)} songs seen; "
          f"longest KeyReady False {run.checks.keyready.longest:.1f} s; dropped keys "
          f"{run.last.get('dropped_keys') if run.last else '?'}; exit status {exit_status}")
    print(f"random_keys: lines sent in {out / 'sent.txt'}, the main fields of each dump in "
          f"{out / 'dumps.jsonl'}, program errors in {program.stderr_path}")
    if run.faults:
        print(f"FAIL ({len(run.faults)} faults); replay with --seed {seed}")
        for line in stderr.splitlines()[-30:]:
            print("  stderr:", line)
        return 1
    if incomplete:
        print(f"INCOMPLETE: time limit reached after {run.sent} of {args.chords} actions, no fault")
        return 2
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
