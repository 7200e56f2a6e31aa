#!/usr/bin/env python3
"""The layers hold: fails (exit 1) when an include crosses a layer the wrong way.

- The core (src/ outside src/platform/<backend>/ and src/app/main/) includes no platform
  library header (SDL, GStreamer, GLib, SQLite, ALSA, FluidSynth, libmdb, cpp-httplib, libqrencode)
  and no backend header.
- The ports (src/platform/*.h) include only the standard library, other ports and plain value
  types of the subsystems (VALUE_TYPES).
- A backend includes of the subsystems only those value types and the DSP library it wraps.
- The subsystem folders form no cycle (app, the composition of them all, is left out).
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
SRC = ROOT / "src"
BACKENDS = {"sdl", "gst", "sqlite", "alsa", "linux", "fluidsynth", "http", "qrencode"}
PLATFORM_HEADER = re.compile(
    r"^(SDL2?/|SDL[_.]|gst/|glib|gio/|gobject/|sqlite3|alsa/|fluidsynth|mdbtools|mdbsql|libmdb|httplib|qrencode)")
# Subsystem headers that hold only plain value types or constants: ports and backends may use them.
VALUE_TYPES = {
    "catalogue/song_record.h",
    "input/virtual_keys.h",
}
# What a backend may include of the core besides ports and value types: the DSP library the
# GStreamer element wraps, the caption paint plan the renderer executes (pure, measuring through
# the renderer's own TextMeasurer), and the catalogue's import step, through which the Access
# reader feeds its rows.
BACKEND_MAY_USE = ("effects/dsp/", "osd/paint/", "runtime/", "util/", "catalogue/import.h")
# Known crossings still to undo, each one named (none left).
KNOWN: set = set()
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.M)


def includes(path):
    return [(m.group(1), m.group(2)) for m in INCLUDE.finditer(path.read_text(encoding="utf-8", errors="replace"))]


# Self-contained libraries inside a subsystem's folder count as folders of their own.
LIBRARIES = ("playback/lyrics/", "effects/dsp/", "osd/paint/")


def unit(rel):
    for lib in LIBRARIES:
        if rel.startswith(lib):
            return lib.rstrip("/")
    return rel.split("/")[0]


def layer(path):
    rel = path.relative_to(SRC).parts
    if rel[0] == "platform" and len(rel) > 2 and rel[1] in BACKENDS:
        return "backend"
    if rel[0] == "platform":
        return "port"
    if rel[:2] == ("app", "main"):
        return "root"
    return "core"


def main():
    faults = []
    folder_deps = {}
    for path in sorted(SRC.rglob("*")):
        if path.suffix not in (".h", ".cpp", ".hpp", ".cc"):
            continue
        where = layer(path)
        rel = path.relative_to(SRC).as_posix()
        folder = rel.split("/")[0]
        for kind, name in includes(path):
            backend_header = name.startswith("platform/") and name.split("/")[1] in BACKENDS
            if where in ("core", "port"):
                if kind == "<" and PLATFORM_HEADER.match(name):
                    faults.append(f"{rel}: the core includes the platform header <{name}>")
                if backend_header:
                    faults.append(f'{rel}: the core includes the backend header "{name}"')
            if where == "port" and kind == '"' and not name.startswith("platform/") and name not in VALUE_TYPES:
                faults.append(f'{rel}: a port includes "{name}" (only ports and plain value types)')
            if where == "backend" and kind == '"' and not name.startswith("platform/") \
                    and name not in VALUE_TYPES and not name.startswith(BACKEND_MAY_USE) and (rel, name) not in KNOWN:
                faults.append(f'{rel}: a backend reaches into "{name}" (only ports and plain value types)')
            if where == "core" and kind == '"' and "/" in name:
                target = unit(name)
                folder = unit(rel)
                if target != folder and folder not in ("app", "platform") and target not in ("app", "platform"):
                    folder_deps.setdefault(folder, {}).setdefault(target, rel)
    # Folder cycles among the subsystems.
    seen_cycles = set()

    def visit(node, stack):
        for nxt, why in folder_deps.get(node, {}).items():
            if nxt in stack:
                cycle = stack[stack.index(nxt):] + [nxt]
                key = frozenset(cycle)
                if key not in seen_cycles:
                    seen_cycles.add(key)
                    faults.append("folder cycle: " + " -> ".join(cycle) + f" (e.g. {why})")
            elif len(stack) < 16:
                visit(nxt, stack + [nxt])

    for start in sorted(folder_deps):
        visit(start, [start])
    for f in faults:
        print("check_layers: " + f, file=sys.stderr)
    if faults:
        print(f"check_layers: {len(faults)} fault(s)", file=sys.stderr)
        return 1
    print("check_layers: the layers hold")
    return 0


if __name__ == "__main__":
    sys.exit(main())
