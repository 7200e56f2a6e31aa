"""Short generated songs of every kind the player plays, and a catalogue naming them.

A few master files per kind are encoded with GStreamer and ffmpeg (a second or two each); the songs are
hard links to them under their own numbers, so 500 songs cost what a dozen do. Also writes a
few deliberately broken songs, whose error-log entries the soak expects.
"""

import csv
import random
import struct
import subprocess
import zlib
from pathlib import Path

# Kinds of song: extension written, extension the catalogue names, lyric file or not.
KINDS = ["WAV", "MP3", "LRC", "KAR", "MID", "MP4", "MPG", "AVI", "MKV", "XXX"]
LYRIC_KINDS = {"LRC", "KAR"}
# Broken songs: the file named in the catalogue and what is wrong with it.
BROKEN = [
    ("broken_garbage.mp4", "random bytes named as a video"),
    ("broken_truncated.avi", "a video cut off after its first kilobytes"),
    ("broken_container.xxx", "a container whose zlib stream is damaged"),
    ("broken_missing.mpg", "a file the catalogue names that is not there"),
]
# ffmpeg's codecs and container for each video kind (a container holds an MPEG program stream).
VIDEO_CODECS = {
    "MP4": "-c:v libx264 -preset ultrafast -b:v 300k -pix_fmt yuv420p -c:a aac -b:a 96k -f mp4",
    "MPG": "-c:v mpeg2video -b:v 600k -c:a mp2 -b:a 128k -f vob",
    "XXX": "-c:v mpeg2video -b:v 600k -c:a mp2 -b:a 128k -f vob",
    "AVI": "-c:v mpeg4 -b:v 400k -c:a libmp3lame -b:a 96k -f avi",
    "MKV": "-c:v libx264 -preset ultrafast -b:v 300k -pix_fmt yuv420p -c:a libmp3lame -b:a 96k -f matroska",
}
SINGERS = ["王大明", "林雅婷", "張國華", "陳怡君", "五月風", "李志強", "黃淑芬"]
GROUPS = ["男", "女", "合唱", "團體"]
WORDS = "雨星空月光海風秋天信城市夜晚想念笑列車日子青春記憶夏約定"


def _run(args):
    r = subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=300)
    if r.returncode != 0:
        raise RuntimeError(f"{' '.join(args[:3])}...: {r.stderr.decode(errors='replace')[-400:]}")


def _gst(description, out):
    _run(["gst-launch-1.0", "-q", *description.split(), f"location={out}"])


def _audio(seconds, freq):
    buffers = int(seconds * 44100 / 1024) + 1
    return (f"audiotestsrc wave=sine freq={freq} num-buffers={buffers} samplesperbuffer=1024 ! "
            "audio/x-raw,rate=44100,channels=2 ! audioconvert")


def _midi(path, seconds, karaoke, title):
    division, beat = 480, 0.5

    def var(n):
        out = [n & 0x7F]
        n >>= 7
        while n:
            out.insert(0, 0x80 | (n & 0x7F))
            n >>= 7
        return bytes(out)

    def track(events):
        body, last = b"", 0
        for t, data in sorted(events, key=lambda e: e[0]):
            body += var(t - last) + data
            last = t
        body += var(0) + b"\xff\x2f\x00"
        return b"MTrk" + struct.pack(">I", len(body)) + body

    def meta(kind, text):
        raw = text.encode("utf-8")
        return bytes([0xFF, kind]) + var(len(raw)) + raw

    beats = int(seconds / beat)
    tempo = int(beat * 1e6)
    conductor = [(0, meta(0x03, title)), (0, b"\xff\x51\x03" + tempo.to_bytes(3, "big"))]
    notes = [(0, b"\xc0\x00")]
    lyrics = [(0, meta(0x01, "@KMIDI KARAOKE FILE")), (0, meta(0x01, "@T" + title))]
    for b in range(beats):
        pitch = 60 + (0, 2, 4, 5, 7, 9, 11, 12)[b % 8]
        notes += [(b * division, bytes([0x90, pitch, 96])), (b * division + division - 40, bytes([0x80, pitch, 64]))]
        lyrics.append((b * division, meta(0x01, ("\\" if b == 0 else "/" if b % 4 == 0 else "") + WORDS[b % len(WORDS)])))
    tracks = [conductor, lyrics, notes] if karaoke else [conductor, notes]
    data = b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), division) + b"".join(track(t) for t in tracks)
    Path(path).write_bytes(data)


def _lrc(path, seconds, title):
    lines = [f"[ti:{title}]", "[ar:Vocari soak]"]
    for i in range(0, int(seconds), 2):
        lines.append(f"[{i // 60:02d}:{i % 60:02d}.00]{WORDS[i % len(WORDS)] * 3}")
    Path(path).write_text("\n".join(lines) + "\n", encoding="utf-8")


def container(inner, out):
    """The song container: the media file's length (4 bytes, little-endian), then one zlib stream."""
    data = Path(inner).read_bytes()
    Path(out).write_bytes(struct.pack("<I", len(data)) + zlib.compress(data, 6))


def make_master(kind, seconds, variant, folder):
    """One master file of a kind; its path (the file the catalogue names)."""
    folder.mkdir(parents=True, exist_ok=True)
    base = folder / f"{kind}-{variant}"
    freq = 330 + 110 * variant
    pattern = ("testsrc2", "smptebars", "mandelbrot", "rgbtestsrc")[variant % 4]
    if kind in LYRIC_KINDS:
        seconds += 10  # a lyric song waiting for another ends 10 s early
    title = f"soak {kind} {variant}"
    if kind == "WAV":
        out = base.with_suffix(".wav")
        _gst(f"{_audio(seconds, freq)} ! wavenc ! filesink", out)
    elif kind in ("MP3", "LRC"):
        out = base.with_suffix(".mp3")
        _gst(f"{_audio(seconds, freq)} ! lamemp3enc bitrate=96 ! xingmux ! id3v2mux ! filesink", out)
        _lrc(base.with_suffix(".lrc"), seconds, title)
        if kind == "LRC":
            out = base.with_suffix(".lrc")  # the catalogue names the lyric file, the MP3 plays
    elif kind in ("KAR", "MID"):
        out = base.with_suffix("." + kind.lower())
        _midi(out, seconds, kind == "KAR", title)
    elif kind in VIDEO_CODECS:
        out = base.with_suffix("." + ("mpg" if kind == "XXX" else kind.lower()))
        _run(["ffmpeg", "-y", "-loglevel", "error",
              "-f", "lavfi", "-i", f"{pattern}=size=320x240:rate=25:duration={seconds}",
              "-f", "lavfi", "-i", f"sine=frequency={freq}:sample_rate=44100:duration={seconds}",
              "-ac", "2", *VIDEO_CODECS[kind].split(), "-shortest", str(out)])
        if kind == "XXX":
            packed = base.with_suffix(".xxx")
            container(out, packed)
            out.unlink()
            out = packed
    else:
        raise ValueError(kind)
    return out


def make_broken(folder, masters, rng):
    folder.mkdir(parents=True, exist_ok=True)
    paths = []
    for name, _ in BROKEN:
        path = folder / name
        if name.startswith("broken_garbage"):
            path.write_bytes(bytes(rng.getrandbits(8) for _ in range(20000)))
        elif name.startswith("broken_truncated"):
            path.write_bytes(Path(masters["AVI"][0]).read_bytes()[:4096])
        elif name.startswith("broken_container"):
            good = bytearray(Path(masters["XXX"][0]).read_bytes())
            for i in range(200, min(len(good), 2200)):
                good[i] ^= 0x5A
            path.write_bytes(bytes(good))
        else:
            path.unlink(missing_ok=True)
        paths.append(path)
    return paths


def _link(master, target):
    target.unlink(missing_ok=True)
    try:
        target.hardlink_to(master)
    except OSError:
        target.write_bytes(Path(master).read_bytes())


def lang_of(kind, drawn):
    """Broken songs are 日語, a language random play is not set to draw, so every load failure in
    the log comes from a broken song that was typed and is known to be its own."""
    return "日語" if kind == "BROKEN" else drawn


def build_songs(install, songs, seconds, seed, first_code=20001, variants=2):
    """Writes `songs` songs (and the broken ones) under install/SONGS and a catalogue CSV naming
    them; returns (csv path, list of (code, kind, path), list of broken codes)."""
    rng = random.Random(seed)
    install = Path(install)
    masters_dir, songs_dir = install / "SOAK_MASTERS", install / "SONGS"
    songs_dir.mkdir(parents=True, exist_ok=True)
    masters = {k: [make_master(k, seconds + v, v, masters_dir) for v in range(variants)] for k in KINDS}
    rows, listed = [], []
    for i in range(songs):
        kind = KINDS[i % len(KINDS)]
        master = masters[kind][(i // len(KINDS)) % variants]
        code = f"{first_code + i:05d}"
        target = songs_dir / (code + master.suffix)
        _link(master, target)
        if master.suffix == ".lrc":
            _link(master.with_suffix(".mp3"), target.with_suffix(".mp3"))
        elif master.suffix == ".mp3":
            _link(master.with_suffix(".lrc"), target.with_suffix(".lrc"))
        listed.append((code, kind, target))
    broken_codes = []
    for j, path in enumerate(make_broken(songs_dir, masters, rng)):
        code = f"{first_code + songs + j:05d}"
        broken_codes.append(code)
        listed.append((code, "BROKEN", path))
    for n, (code, kind, path) in enumerate(listed):
        title = "".join(rng.choice(WORDS) for _ in range(2 + n % 5))
        rows.append({"KtvCode": code, "KtvName": f"{title}{kind}", "Singer": rng.choice(SINGERS),
                     "KtvChannel": rng.choice(["左", "右", "立體"]), "Sex": rng.choice(GROUPS),
                     "Lang": lang_of(kind, rng.choice(["國語", "台語", "英語"])), "Num": str(len(title)),
                     "KtvPath": str(path), "LoveSong": rng.choice(["0", "0", "1", "2", "99"]), "KtvNote": "ㄅ"})
    catalogue_csv = install / "soak_songs.csv"
    with open(catalogue_csv, "w", encoding="utf-8", newline="") as f:
        w = csv.DictWriter(f, fieldnames=list(rows[0].keys()))
        w.writeheader()
        w.writerows(rows)
    return catalogue_csv, listed, broken_codes
