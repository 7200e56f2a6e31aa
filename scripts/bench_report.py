#!/usr/bin/env python3
"""Runs every benchmark once and writes bench/REPORT.md: each figure beside its target (from the
issues) and beside a reference measured in the same run, with the ratios.

References: SoundTouch's own `soundstretch` on the same WAV as our key change, zlib's raw inflate
of the same container as our unpack, the queries alone for the searches, the 30-row list for Page
Down in 30,000 rows, the media graph alone for the whole program playing 720p.

Usage: scripts/bench_report.py [--build build] [--out bench/REPORT.md] [--filter REGEX]
       [--json FILE: write the report from an earlier run's JSON instead of running]
"""
import argparse
import datetime
import json
import os
import platform
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

# One row per figure: (area, what, benchmark, field, unit, better, target, issue, reference).
# field: a counter, or "time" (mean wall time per iteration), "cpu" (CPU time per iteration),
# "MB/s" (bytes per second). reference: ("bench", benchmark, field), ("ext", key) or None.
# Targets come from the issues' performance sections (#3, #4, #6, #8, #12, #14, #15, #18, #19).
LOWER, HIGHER = "lower", "higher"
Q = "CatalogueQueryAlone"
ROWS = [
    ("Catalogue", "lookup by number, p99", "CatalogueLookupByNumber", "p99_us", "µs", LOWER, 1000, "#3", None),
    ("Catalogue", "language + count search with title sort", "CatalogueSearchLanguageCount", "cpu", "ms", LOWER, 20,
     "#3", ("bench", Q + "<QueryLanguageCount>", "cpu")),
    ("Catalogue", "language, long titles (多) with title sort", "CatalogueSearchLanguageLong", "cpu", "ms", LOWER, 20,
     "#3", ("bench", Q + "<QueryLanguageLong>", "cpu")),
    ("Catalogue", "singer search with title sort", "CatalogueSearchSinger", "cpu", "ms", LOWER, 20, "#3",
     ("bench", Q + "<QuerySinger>", "cpu")),
    ("Catalogue", "phonetic search with title sort", "CatalogueSearchPhonetic", "cpu", "ms", LOWER, 20, "#3",
     ("bench", Q + "<QueryPhonetic>", "cpu")),
    ("Catalogue", "favourites search with title sort", "CatalogueSearchFavourites", "cpu", "ms", LOWER, 20, "#3",
     ("bench", Q + "<QueryFavourites>", "cpu")),
    ("Catalogue", "surname list", "CatalogueSurnameList", "cpu", "ms", LOWER, None, "", None),
    ("Catalogue", "open at start-up", "CatalogueOpen", "cpu", "ms", LOWER, 50, "#3", None),
    ("Catalogue", "CSV import of 200,000 rows", "CatalogueCsvImport", "cpu", "ms", LOWER, 5000, "#3", None),
    ("Menus", "Enter on the largest list (多), first, p50", "MenuEnterLargestList/first", "p50_ms", "ms", LOWER, 16,
     "#14", ("bench", "MenuQueryLargestList", "p50_ms")),
    ("Menus", "Enter on the largest list, sort keys kept, p50", "MenuEnterLargestList/keys_kept", "p50_ms", "ms", LOWER,
     16, "#14", ("bench", "MenuQueryLargestList", "p50_ms")),
    ("Menus", "Enter on the largest list, first, max", "MenuEnterLargestList/first", "max_ms", "ms", LOWER, 16, "#14",
     ("bench", "MenuQueryLargestList", "max_ms")),
    ("Menus", "Enter on a language, p50", "MenuEnterLanguage", "p50_ms", "ms", LOWER, 16, "#14", None),
    ("Menus", "pick a song from the largest list, p50", "MenuPickFromLargestList", "p50_ms", "ms", LOWER, 16, "#14",
     None),
    ("Menus", "small keys, p50", "MenuSmallKeys", "p50_ms", "ms", LOWER, 16, "#14", None),
    ("Menus", "small keys, max", "MenuSmallKeys", "max_ms", "ms", LOWER, 16, "#14", None),
    ("Menus", "Page Down in 30,000 rows (reference: in 30 rows)", "MenuPageDown/30000", "p50_ms", "ms", LOWER, None,
     "#14", ("bench", "MenuPageDown/30", "p50_ms")),
    ("Menus", "stroke-order sort of the largest list, first", "MenuSortLargestList/first", "p50_ms", "ms", LOWER, 10,
     "#14", None),
    ("Menus", "stroke-order sort, keys kept", "MenuSortLargestList/keys_kept", "p50_ms", "ms", LOWER, 10, "#14", None),
    ("Pickers", "surnames of the largest group, p50", "PickerOpenSurnamesOfLargestGroup", "p50_ms", "ms", LOWER, 16,
     "#15", None),
    ("Pickers", "singers of the largest surname, p50", "PickerOpenSingersOfLargestSurname", "p50_ms", "ms", LOWER, 16,
     "#15", None),
    ("Screen", "idle frame, % of a core at 60 frames/s", "BM_IdleFrame", "cpu_at_60fps_%", "%", LOWER, 5, "#4", None),
    ("Screen", "status line changing every frame", "BM_StatusLineChangesEveryFrame", "cpu", "ms", LOWER, None, "", None),
    ("Screen", "lyric wipe frame, % of a core at 60 frames/s", "BM_LyricWipeFrame", "cpu_at_60fps_%", "%", LOWER, None,
     "", None),
    ("Lyrics", "parse a typical LRC", "BM_ParseTypicalLrc", "cpu", "ms", LOWER, None, "", None),
    ("Lyrics", "parse 1 MiB of damaged LRC", "BM_ParseDamagedLrcMiB", "cpu", "ms", LOWER, None, "", None),
    ("Lyrics", "parse 16 MiB of dense MIDI", "BM_ParseDenseMidi16MiB", "cpu", "ms", LOWER, None, "", None),
    ("Effects", "whole chain on, × real time", "BM_EffectChainAllOn", "x_realtime", "×", HIGHER, 200, "#8", None),
    ("Effects", "every effect off, × real time", "BM_EffectChainAllOff", "x_realtime", "×", HIGHER, 2000, "#8", None),
    ("Effects", "what the keys switch on at most, × real time", "BM_EffectChainKeysAtMost", "x_realtime", "×", HIGHER,
     None, "", None),
    ("Effects", "key change +3 on the WAV (ref: soundstretch -pitch=+3)", "BM_KeyChangeOnWav", "x_realtime", "×",
     HIGHER, None, "", ("ext", "soundstretch_pitch")),
    ("Playback", "container unpack, 200 MB (ref: zlib inflate alone)", "BM_UnpackContainer200MB", "MB/s", "MB/s",
     HIGHER, 300, "#6", ("bench", "BM_InflateRawZlib200MB", "MB/s")),
    ("Playback", "container unpack, peak RSS growth", "BM_UnpackContainer200MB", "peak_rss_growth_MB", "MB", LOWER, 16,
     "#6", None),
    ("Playback", "fifth digit to first audio (+100 ms timer)", "BM_FirstSongToFirstAudio", "with_first_song_timer_ms",
     "ms", LOWER, 400, "#6", None),
    ("Playback", "end of a song to first audio of the next", "BM_NextSongToFirstAudio", "next_audio_ms", "ms", LOWER,
     500, "#6", None),
    ("Playback", "queued 200 MB container to first audio (ref: plain file)", "BM_QueuedContainerToFirstAudio",
     "queued_container_first_audio_ms", "ms", LOWER, None, "#12",
     ("bench", "BM_QueuedContainerToFirstAudio", "plain_first_audio_ms")),
    ("Playback", "… its difference to a plain file", "BM_QueuedContainerToFirstAudio", "difference_ms", "ms", LOWER,
     50, "#12", None),
    ("Playback", "720p song with captions, % of one core (ref: graph alone)", "BM_Program720pSongWithCaptions",
     "cpu_percent_of_one_core", "%", LOWER, 40, "#6", ("bench", "BM_Play720pSong", "cpu_percent_of_one_core")),
    ("Playback", "720p song with captions, resident memory", "BM_Program720pSongWithCaptions", "rss_MB", "MB", LOWER,
     300, "#6", None),
    ("Scan", "first scan of the generated tree", "BM_ScanFirst", "time", "s", LOWER, 60, "#18", None),
    ("Scan", "rescan, nothing changed", "BM_ScanUnchanged", "time", "s", LOWER, 5, "#18", None),
    ("Remote", "search, 20 clients closed loop, p99 (ref: the lookup alone)",
     "BM_RemoteSearchUnderLoad/clients:20/per_s:0", "p99_ms", "ms", LOWER, 50, "#19",
     ("bench", "BM_RemoteSearchIndex", "cpu")),
    ("Remote", "search, 20 clients closed loop, p50", "BM_RemoteSearchUnderLoad/clients:20/per_s:0", "p50_ms", "ms",
     LOWER, None, "", ("bench", "BM_RemoteSearchIndex", "cpu")),
    ("Remote", "search, 20 clients × 5 searches/s, p99", "BM_RemoteSearchUnderLoad/clients:20/per_s:5", "p99_ms", "ms",
     LOWER, 50, "#19", ("bench", "BM_RemoteSearchIndex", "cpu")),
    ("Remote", "… the same counted from when each search was due (the generator's late wake-ups in it)",
     "BM_RemoteSearchUnderLoad/clients:20/per_s:5", "p99_from_due_ms", "ms", LOWER, 50, "#19", None),
    ("Remote", "search, 20 clients × 5 searches/s, p50", "BM_RemoteSearchUnderLoad/clients:20/per_s:5", "p50_ms", "ms",
     LOWER, None, "", ("bench", "BM_RemoteSearchIndex", "cpu")),
    ("Remote", "search, one client, p99", "BM_RemoteSearchUnderLoad/clients:1/per_s:0", "p99_ms", "ms", LOWER, 50,
     "#19", ("bench", "BM_RemoteSearchIndex", "cpu")),
    ("Remote", "song index build, 200,000 songs", "BM_RemoteIndexBuild", "cpu", "ms", LOWER, None, "", None),
]

UNIT_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
RUN_SUFFIX = re.compile(r"^(iterations|real_time|min_time|repeats|manual_time|threads)\b")


def short_name(name):
    return "/".join(p for p in name.split("/") if not RUN_SUFFIX.match(p))


def figure(bench, field, unit):
    """The value of `field` of one benchmark's JSON entry, in `unit`."""
    if bench is None or bench.get("error_occurred"):
        return None
    if field in ("time", "cpu"):
        ms = bench["real_time" if field == "time" else "cpu_time"] * UNIT_MS[bench["time_unit"]]
        return ms / 1e3 if unit == "s" else ms * 1e3 if unit == "µs" else ms
    if field == "MB/s":
        return bench.get("bytes_per_second", 0) / 1e6 or None
    value = bench.get(field)
    return float(value) if value is not None else None


def clock_of(field):
    """What a figure was timed with: the process's CPU time or the wall clock (the machine's load in it)."""
    if field in ("cpu", "x_realtime", "MB/s", "cpu_at_60fps_%", "cpu_percent_of_one_core"):
        return "CPU"
    if field.endswith("_MB"):
        return ""
    return "wall"


def generate_wav(folder):
    """60 s of 44.1 kHz 16-bit stereo: two tones and pink noise, like a busy recording."""
    wav = os.path.join(folder, "keychange.wav")
    if not shutil.which("ffmpeg"):
        return None
    subprocess.run(
        ["ffmpeg", "-y", "-loglevel", "error", "-f", "lavfi", "-i", "sine=frequency=220:duration=60", "-f", "lavfi",
         "-i", "sine=frequency=331:duration=60", "-f", "lavfi", "-i", "anoisesrc=d=60:c=pink:a=0.1", "-filter_complex",
         "[0][1][2]amix=inputs=3,aformat=channel_layouts=stereo", "-ar", "44100", "-c:a", "pcm_s16le", wav],
        check=True)
    return wav


def child_cpu_seconds(cmd):
    """CPU time (user + system) of one run of `cmd`."""
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        raise RuntimeError(f"{cmd[0]} failed with {proc.returncode}")
    return usage.ru_utime + usage.ru_stime


def soundstretch_figures(wav, folder):
    """SoundTouch's own program on the same WAV: × real time per CPU second, median of three."""
    out = {}
    if not wav or not shutil.which("soundstretch"):
        return out
    seconds = 60.0
    for key, switch in (("soundstretch_pitch", "-pitch=+3"), ("soundstretch_tempo", "-tempo=+50")):
        cpu = [child_cpu_seconds(["soundstretch", wav, os.path.join(folder, "out.wav"), switch]) for _ in range(3)]
        out[key] = seconds / statistics.median(cpu)
    return out


def run_benchmarks(binary, json_out, wav, bench_filter):
    env = dict(os.environ)
    if wav:
        env["VOCARI_BENCH_WAV"] = wav
    cmd = [binary, f"--benchmark_out={json_out}", "--benchmark_out_format=json"]
    if bench_filter:
        cmd.append(f"--benchmark_filter={bench_filter}")
    print("+", " ".join(cmd), flush=True)
    subprocess.run(cmd, env=env, check=True)


def fmt(v):
    if v is None:
        return "—"
    if abs(v) >= 100:
        return f"{v:,.0f}"
    if abs(v) >= 10:
        return f"{v:.1f}"
    if abs(v) >= 0.1:
        return f"{v:.2f}"
    return f"{v:.3g}"


def ratio(a, b):
    return f"{a / b:.2f}" if a is not None and b else "—"


def verdict(value, target, better):
    if value is None:
        return "not run"
    if target is None:
        return ""
    ok = value <= target if better == LOWER else value >= target
    return "meets" if ok else "**misses**"


def load_text(load):
    return " / ".join(f"{x:.2f}" for x in load)


def write_report(out, data, ext, load_before, load_after, command, finished):
    by_name = {}
    for b in data.get("benchmarks", []):
        if b.get("run_type", "iteration") == "iteration":
            by_name[short_name(b["name"])] = b
    ctx = data.get("context", {})
    commit = subprocess.run(["git", "rev-parse", "--short", "HEAD"], capture_output=True, text=True).stdout.strip()
    cpu_model = ""
    try:
        with open("/proc/cpuinfo") as f:
            cpu_model = next((l.split(":", 1)[1].strip() for l in f if l.startswith("model name")), "")
    except OSError:
        pass
    lines = [
        "# Vocari performance report",
        "",
        f"Generated by `{command}`, run finished {finished}, commit {commit or '?'}, "
        f"{platform.node()}: {ctx.get('num_cpus', os.cpu_count())} CPUs ({cpu_model}), "
        f"{ctx.get('library_build_type', '?')} Google Benchmark library.",
        "",
        f"**Load average (1 / 5 / 15 min): {load_text(load_before)} when the run began, "
        f"{load_text(load_after)} when it ended.** The machine is shared (builds and tests of other work run beside "
        "the benchmarks), so wall-clock figures carry that load; CPU-time figures (× real time, % of a core) less so.",
        "",
        "Columns: *figure* is ours; *clock* says whether it was timed by the process's CPU time (its own cost, "
        "little moved by the load) or by the wall clock (what a user waits, load included); *target* comes from "
        "the issue named; *reference* is measured in the same run "
        "(what the same work costs without our layer: SoundTouch's own `soundstretch`, zlib's inflate alone, the "
        "query alone, the 30-row list, the media graph alone); *ours / ref* and *ours / target* are plain ratios "
        "(for × real time and MB/s higher is better, for everything else lower).",
        "",
        "| Area | What | Figure | Unit | Clock | Target | Reference | Ours / ref | Ours / target | |",
        "|---|---|---:|---|---|---:|---:|---:|---:|---|",
    ]
    missing = []
    for area, what, name, field, unit, better, target, issue, ref in ROWS:
        value = figure(by_name.get(name), field, unit)
        if name not in by_name:
            missing.append(name)
        ref_value = None
        if ref and ref[0] == "bench":
            ref_value = figure(by_name.get(ref[1]), ref[2], unit)
        elif ref and ref[0] == "ext":
            ref_value = ext.get(ref[1])
        target_text = ("≤ " if better == LOWER else "≥ ") + fmt(target) + f" ({issue})" if target is not None else "—"
        lines.append(f"| {area} | {what} | {fmt(value)} | {unit} | {clock_of(field)} | {target_text} | {fmt(ref_value)} | "
                     f"{ratio(value, ref_value)} | {ratio(value, target)} | {verdict(value, target, better)} |")
    lines += ["", "Reference programs measured in this run (CPU time, median of three, on a generated 60 s WAV of "
              "two tones and pink noise, 44.1 kHz stereo):", ""]
    if ext:
        lines.append(f"- `soundstretch in.wav out.wav -pitch=+3`: {fmt(ext.get('soundstretch_pitch'))} × real time.")
        lines.append(f"- `soundstretch in.wav out.wav -tempo=+50`: {fmt(ext.get('soundstretch_tempo'))} × real time "
                     "(for information: our tempo is the media graph's playback rate, not a DSP stage, so it has no "
                     "figure of its own here).")
    else:
        lines.append("- soundstretch or ffmpeg missing: no reference measured.")
    if missing:
        lines += ["", "Not in this run: " + ", ".join(f"`{m}`" for m in sorted(set(missing))) + "."]
    lines += ["", "## Every benchmark of the run", "",
              "| Benchmark | Wall time | CPU time | Iterations | Counters |", "|---|---:|---:|---:|---|"]
    for b in data.get("benchmarks", []):
        if b.get("run_type", "iteration") != "iteration":
            continue
        unit = b.get("time_unit", "ns")
        if b.get("error_occurred"):
            lines.append(f"| `{b['name']}` | error: {b.get('error_message', '')} | | | |")
            continue
        known = {"name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
                 "repetition_index", "threads", "iterations", "real_time", "cpu_time", "time_unit", "label"}
        counters = ", ".join(f"{k} {fmt(v)}" for k, v in b.items() if k not in known and isinstance(v, (int, float)))
        lines.append(f"| `{b['name']}` | {fmt(b['real_time'])} {unit} | {fmt(b['cpu_time'])} {unit} | "
                     f"{b.get('iterations', '')} | {counters} |")
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build")
    parser.add_argument("--out", default="bench/REPORT.md")
    parser.add_argument("--filter", default="")
    parser.add_argument("--json", help="write the report again from a run saved earlier (build/bench/report.json)")
    args = parser.parse_args()
    if args.json:
        with open(args.json) as f:
            data = json.load(f)
    else:
        # The run is kept whole (figures, references, load) so the table can be written again.
        meta = {"load_before": os.getloadavg(),
                "command": "make bench-report" if os.environ.get("MAKELEVEL") else " ".join(sys.argv)}
        with tempfile.TemporaryDirectory(prefix="vocari-bench-report-") as folder:
            wav = generate_wav(folder)
            meta["ext"] = soundstretch_figures(wav, folder)
            json_path = os.path.join(folder, "bench.json")
            run_benchmarks(os.path.join(args.build, "bench", "vocari_bench"), json_path, wav, args.filter)
            with open(json_path) as f:
                data = json.load(f)
        meta["load_after"] = os.getloadavg()
        meta["finished"] = f"{datetime.datetime.utcnow():%Y-%m-%d %H:%M} UTC"
        data["vocari_report"] = meta
        saved = os.path.join(args.build, "bench", "report.json")
        with open(saved, "w") as f:
            json.dump(data, f, indent=1)
        print(f"kept the run in {saved}")
    meta = data["vocari_report"]
    write_report(args.out, data, meta["ext"], meta["load_before"], meta["load_after"], meta["command"],
                 meta["finished"])
    print(f"wrote {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
