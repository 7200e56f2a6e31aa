#!/usr/bin/python3
"""Soak run: the headless jukebox plays many short generated songs back to back (every kind of
file, containers, lyric songs, random play) while effect keys, menu walks and reservations
arrive; a sampler records the resident size, open file descriptors and threads of the process.

Pass: after the warm-up all three stay flat (the least-squares fit of their floor grows less than
the stated tolerance over the measured span), the error log holds entries for the broken songs only, every
dump shows the queue columns in step and the menus in a valid state, and the program ends
cleanly. Writes soak.csv, soak.png and summary.txt into --out.

    scripts/soak.py --songs 50            # the short form CI runs
    scripts/soak.py --songs 500 --out /work/reports/soak   # the long form
"""

import argparse
import random
import shutil
import signal
import statistics
import subprocess
import sys
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import soak_media  # noqa: E402
import vocari_driver as vd  # noqa: E402

# Effect keys (none that stops the song from moving on: no pause, loop, restart).
EFFECT_KEYS = ["F4", "F5", "F6", "F7", "F8", "F9", "F11", "Home", "End", "Ctrl+M", "Ctrl+W", "Ctrl+B",
               "Alt+F11", "Alt+M", "KPPlus", "KPMinus", "KPMultiply", "Ctrl+KPPlus", "Ctrl+KPMinus",
               "Ctrl+KPMultiply", "F1", "X", "S", "O", "Ctrl+Z", "Alt+S", "B"]
# The steps that log a song file that cannot be played.
LOADING_PROCEDURES = {"OpenFile", "UncompressFile", "LoadKeyPlayFile", "AutoPressPlay", "plsNext"}
MENU_KEYS = ["Up", "Down", "Left", "Right", "PageUp", "PageDown"]


def parse_args():
    here = Path(__file__).resolve().parent.parent
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--songs", type=int, default=50, help="songs to play (default 50)")
    p.add_argument("--seconds", type=float, default=4, help="length of a song (lyric songs 10 s more)")
    p.add_argument("--build", default=str(here / "build"), help="build folder with vocari, vocari-catalogue, demo")
    p.add_argument("--out", default=None, help="folder for the scratch install folder and the results")
    p.add_argument("--seed", type=int, default=None)
    p.add_argument("--sample-every", type=float, default=2.0, help="seconds between samples")
    p.add_argument("--warmup", type=float, default=0.2, help="share of the songs taken as warm-up")
    p.add_argument("--rss-tolerance-mib", type=float, default=8.0,
                   help="largest fitted RSS growth over the measured span (or 5%% of the median if larger)")
    p.add_argument("--count-tolerance", type=float, default=6.0,
                   help="largest fitted growth of fds and threads over the measured span")
    p.add_argument("--stuck-seconds", type=float, default=20.0,
                   help="longest time KeyReady may stay False (the longest operation)")
    p.add_argument("--floor-seconds", type=float, default=30.0,
                   help="window of the running minimum the flatness is judged on")
    p.add_argument("--judge", choices=["floor", "medians"], default="floor",
                   help="floor: the fitted growth of the floor (long runs); medians: fds and threads by the median "
                        "of the last third of the measured samples less that of the first third (short runs, "
                        "where a 30 s floor is mostly one between-songs dip), RSS still by its floor")
    p.add_argument("--no-plot", action="store_true")
    return p.parse_args()


class Sampler(threading.Thread):
    def __init__(self, program, every, songs_ref):
        super().__init__(daemon=True)
        self.program, self.every, self.songs_ref = program, every, songs_ref
        self.rows, self.stop = [], threading.Event()
        self.start_time = time.monotonic()

    def run(self):
        while not self.stop.is_set():
            s = self.program.sample()
            if s is None:
                return
            self.rows.append((time.monotonic() - self.start_time, *s, self.songs_ref[0]))
            self.stop.wait(self.every)


class Soak:
    def __init__(self, args, program, codes, broken_codes, rng, trace_path):
        self.args, self.p, self.codes, self.broken, self.rng = args, program, codes, broken_codes, rng
        self.songs = [0]  # songs started, shared with the sampler
        self.checks = vd.CheckedDumps(program, args.stuck_seconds, 60, lambda: f"song {self.songs[0]}",
                                      trace_path)
        self.faults = self.checks.faults
        self.fault = self.checks.fault
        self.last_path = None
        self.last_dump = None
        self.vetoed = 0
        self.broken_queued = 0
        self.broken_typed_at = []  # wall-clock times a broken song was typed into an empty queue
        self.broken_names = set()  # file names of the broken songs
        self.broken_seen_at = []  # wall-clock times a dump first showed a broken song (random play draws them too)

    def dump(self):
        d = self.checks.take()
        path = d.get("media", {}).get("path") or None
        if path and path != self.last_path:
            self.songs[0] += 1
            if Path(path).name in self.broken_names:
                self.broken_seen_at.append(time.time())
        self.last_path = path
        self.last_dump = d
        return d

    def key(self, chord):
        if chord == "Enter":
            # Enter on the exit dialog's 桌面/關機 or the popup's exit item would leave the program.
            d = self.dump()
            if vd.exit_would_follow_enter(d):
                self.vetoed += 1
                chord = "Esc"
        self.p.send(f"key {chord}")

    def entry_of_broken_song(self, entry):
        if entry.get("procedure") not in LOADING_PROCEDURES:
            return False
        try:
            t = time.mktime(time.strptime(entry.get("time", ""), "%Y/%m/%d %H:%M:%S"))
        except ValueError:
            return False
        # Opening a damaged file can wait for the media graph's own time limit first.
        return any(typed - 2 <= t <= typed + 60 for typed in self.broken_typed_at) or any(
            seen - 60 <= t <= seen + 2 for seen in self.broken_seen_at)

    def menu_walk(self):
        self.key("Ctrl+A")
        for _ in range(self.rng.randint(1, 6)):
            self.key(self.rng.choice(MENU_KEYS + ["Enter"]))
        for _ in range(self.rng.randint(0, 4)):
            self.key("Esc")

    def reserve(self):
        q = self.last_dump.get("QueueCount", 0) if self.last_dump else 0
        due = (self.broken_queued + 1) * self.args.songs // (len(self.broken) + 1)
        if self.broken_queued < len(self.broken) and self.songs[0] >= due:
            # A broken song goes into an empty queue, so it loads at once and its log entry is
            # known to be its own.
            if q > 0:
                return
            code = self.broken[self.broken_queued]
            self.broken_queued += 1
            self.broken_typed_at.append(time.time())
            self.p.send(f"type {code}")
            return
        if q >= 3:
            return
        code = self.rng.choice(self.codes)
        self.p.send(f"type {code}")
        if self.rng.random() < 0.2:
            self.key("I")  # insert: the last pick plays next

    def step(self):
        r = self.rng.random()
        if r < 0.45:
            self.key(self.rng.choice(EFFECT_KEYS))
        elif r < 0.6:
            self.menu_walk()
        elif r < 0.85:
            self.reserve()
        elif r < 0.88:
            self.key("D")  # next song
        elif r < 0.92:
            self.key("A")  # random play on and off
        # else: nothing this step


def floor_of(values, window):
    """The running minimum over the last `window` samples: what stays resident between songs.
    A MIDI song's synthesiser or a video decoder lifts the samples while it plays; a leak lifts
    the floor."""
    return [min(values[max(0, i - window + 1):i + 1]) for i in range(len(values))]


SERIES = [("RSS", 1, "MiB", 1 / 1024), ("fds", 2, "", 1), ("threads", 3, "", 1)]


def measured_series(rows, args, songs_total):
    """Per series: times after the warm-up, samples and their floor (whole run, then cut)."""
    warm_songs = max(1, int(songs_total * args.warmup))
    first = next((i for i, r in enumerate(rows) if r[4] >= warm_songs), len(rows))
    window = max(3, int(round(args.floor_seconds / args.sample_every)))
    # The floor is taken where a whole window of measured samples lies behind it.
    first_floor = first + window - 1
    out = {}
    for name, col, unit, scale in SERIES:
        ys = [r[col] * scale for r in rows[first:]]
        out[name] = ([r[0] for r in rows[first_floor:]], ys[window - 1:], floor_of(ys, window)[window - 1:])
    return out, warm_songs


def summarise(rows, args, songs_total):
    """Fitted slopes after the warm-up; (text lines, pass or not)."""
    series, warm_songs = measured_series(rows, args, songs_total)
    xs = series["RSS"][0]
    if len(xs) < 5:
        return [f"too few samples after the warm-up ({len(xs)})"], False
    span = xs[-1] - xs[0]
    lines, ok = [f"samples: {len(rows)} every {args.sample_every:g} s ({len(xs)} after the warm-up of "
                 f"{warm_songs} songs), span measured {span / 60:.1f} min; flatness is judged on the floor "
                 f"(running minimum over {args.floor_seconds:g} s)"], True
    for name, col, unit, scale in SERIES:
        _, ys, floor = series[name]
        slope, floor_slope = vd.fit_slope(xs, ys), vd.fit_slope(xs, floor)  # per second
        drift = floor_slope * span
        median = sorted(floor)[len(floor) // 2]
        third = max(1, len(ys) // 3)
        # RSS is always judged on its floor: a MIDI song's synthesiser lifts it by ~150 MiB while it plays.
        if args.judge == "medians" and name != "RSS":
            drift = statistics.median(ys[-third:]) - statistics.median(ys[:third])
        tol = max(args.rss_tolerance_mib, 0.05 * median) if name == "RSS" else args.count_tolerance
        good = drift <= tol  # only growth is a leak; the floor may sink once caches settle
        ok &= good
        lines.append(f"{name}: start {rows[0][col] * scale:.1f}{unit}, after warm-up {ys[0]:.1f}{unit}, "
                     f"end {rows[-1][col] * scale:.1f}{unit}, range {min(ys):.1f}..{max(ys):.1f}; "
                     f"slope of the samples {slope * 3600:+.2f}{unit}/h, of the floor {floor_slope * 3600:+.2f}"
                     f"{unit}/h, {'median growth, last third on first' if args.judge == 'medians' and name != 'RSS' else 'fitted floor growth over the span'} "
                     f"{drift:+.2f}{unit} "
                     f"(tolerance {tol:.1f}{unit}) {'ok' if good else 'NOT FLAT'}")
    return lines, ok


def plot(rows, path, args, songs_total):
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("soak: no matplotlib (python3-matplotlib), no plot", flush=True)
        return
    series, _ = measured_series(rows, args, songs_total)
    fig, axes = plt.subplots(3, 1, figsize=(11, 8), sharex=True)
    for ax, (name, col, unit, scale) in zip(axes, SERIES):
        ax.plot([r[0] / 60 for r in rows], [r[col] * scale for r in rows], lw=0.6, label="samples")
        xs, ys, floor = series[name]
        if len(xs) >= 2:
            ax.plot([x / 60 for x in xs], floor, lw=1.2, label="floor")
            for values, style, what in ((ys, "r--", "samples"), (floor, "k--", "floor")):
                slope = vd.fit_slope(xs, values)
                mx, my = sum(xs) / len(xs), sum(values) / len(values)
                ax.plot([xs[0] / 60, xs[-1] / 60], [my + slope * (xs[0] - mx), my + slope * (xs[-1] - mx)], style,
                        lw=1, label=f"fit of the {what}: {slope * 3600:+.2f}{unit}/h")
            ax.axvline(xs[0] / 60, color="grey", lw=0.5)
        ax.legend(loc="upper left", fontsize=7)
        ax.set_ylabel(f"{name} {unit}".strip())
        ax.grid(alpha=0.3)
    axes[-1].set_xlabel("minutes")
    axes[0].set_title(f"Vocari soak: {songs_total} songs ({args.seconds:g} s each), the warm-up ends at the grey line")
    fig.tight_layout()
    fig.savefig(path, dpi=100)


def main():
    args = parse_args()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))  # unwinds: the program is ended too
    seed = args.seed if args.seed is not None else random.randrange(1 << 31)
    print(f"soak: seed {seed} (--seed {seed} repeats the same keys and songs)", flush=True)
    rng = random.Random(seed)
    build = Path(args.build)
    out = Path(args.out) if args.out else build / "soak"
    out.mkdir(parents=True, exist_ok=True)
    install = out / "install"
    if install.exists():
        shutil.rmtree(install)
    shutil.copytree(build / "demo", install, ignore=shutil.ignore_patterns("SONGS", "KTV.db*", "Vocari_Error.log"))
    vd.set_profile_key(install / "FONT.INI", "隨機播", "啟動", "0")  # random play on
    vd.set_profile_key(install / "FONT.INI", "隨機播", "語言", "國語")  # never the broken songs' 日語
    t0 = time.monotonic()
    csv_path, listed, broken_codes = soak_media.build_songs(install, args.songs, args.seconds, seed)
    subprocess.run([str(build / "vocari-catalogue"), "--install-folder", str(install), "import", str(csv_path),
                    "--replace"], check=True, stdout=subprocess.DEVNULL)
    print(f"soak: {len(listed)} songs written in {time.monotonic() - t0:.0f} s", flush=True)
    codes = [c for c, kind, _ in listed if kind != "BROKEN"]
    (out / "sent.txt").unlink(missing_ok=True)
    (out / "stderr.txt").unlink(missing_ok=True)

    program = vd.Program(build / "vocari", install, out, replay_log=out / "sent.txt")
    soak = Soak(args, program, codes, broken_codes, rng, out / "dumps.jsonl")
    soak.broken_names = {Path(path).name for _, kind, path in listed if kind == "BROKEN"}
    sampler = Sampler(program, args.sample_every, soak.songs)
    sampler.start()
    deadline = time.monotonic() + args.songs * (args.seconds + 12) * 2 + 120
    exit_status = None
    try:
        program.wait_ready(60)
        soak.dump()
        program.send(f"type {codes[0]}")
        last_report = 0
        while soak.songs[0] < args.songs:
            if time.monotonic() > deadline:
                soak.fault("the songs stopped moving on (time limit reached)")
                break
            soak.step()
            time.sleep(rng.uniform(0.2, 0.8))
            d = soak.dump()
            if d.get("QueueCount", 0) == 0 and not d.get("playing") and rng.random() < 0.3:
                program.send(f"type {rng.choice(codes)}")  # random play off and nothing queued
            if soak.songs[0] >= last_report + 10:
                last_report = soak.songs[0]
                s = program.sample()
                print(f"soak: {soak.songs[0]} songs, {time.monotonic() - t0:.0f} s, sample {s}", flush=True)
    except vd.ProgramGone as e:
        soak.fault(f"program gone: {e}")
    finally:
        sampler.stop.set()
        sampler.join()
        exit_status = program.quit(timeout=60)
        soak.checks.close()
    if exit_status != 0:
        soak.fault(f"exit status {exit_status}")

    # The error log: entries for the broken songs only (a loading step failing within a minute
    # of a broken song being typed into the empty queue).
    log = vd.read_error_log(install)
    unexpected = [e for e in log if not soak.entry_of_broken_song(e)]
    for e in unexpected:
        soak.fault(f"error log: {e}")

    rows = sampler.rows
    with open(out / "soak.csv", "w") as f:
        f.write("seconds,rss_kib,fds,threads,songs\n")
        for r in rows:
            f.write(f"{r[0]:.1f},{r[1]},{r[2]},{r[3]},{r[4]}\n")
    lines, flat = summarise(rows, args, soak.songs[0])
    if not flat:
        soak.fault("resources not flat after the warm-up")
    if not args.no_plot:
        plot(rows, out / "soak.png", args, soak.songs[0])
    summary = [f"seed {seed}; songs played {soak.songs[0]} of {args.songs} ({args.seconds:g} s each, "
               f"{len(broken_codes)} broken, {soak.broken_queued} of them queued); "
               f"{soak.checks.count} dumps, {soak.vetoed} exit choices turned into Esc; "
               f"longest KeyReady False {soak.checks.keyready.longest:.1f} s; "
               f"run {time.monotonic() - t0:.0f} s; exit status {exit_status}",
               f"error log: {len(log)} entries, {len(unexpected)} not about a broken song",
               *lines,
               "faults:" if soak.faults else "faults: none", *("  " + f for f in soak.faults),
               "PASS" if not soak.faults else "FAIL"]
    (out / "summary.txt").write_text("\n".join(summary) + "\n", encoding="utf-8")
    print("\n".join(summary))
    print(f"soak: results in {out} (soak.csv, soak.png, summary.txt, sent.txt, dumps.jsonl, stderr.txt)")
    return 0 if not soak.faults else 1


if __name__ == "__main__":
    sys.exit(main())
