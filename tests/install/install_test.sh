#!/usr/bin/env bash
# `cmake --install` into a temporary prefix gives a jukebox that runs from there: the programs, the
# example install folder, a desktop entry and a user unit naming the installed program, man pages.
set -euo pipefail
build="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
prefix="$tmp/prefix"
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" > "$tmp/install.log"

for f in bin/vocari bin/vocari-catalogue share/vocari/demo/KTV.db share/vocari/demo/FONT.INI \
         share/applications/vocari.desktop share/icons/hicolor/scalable/apps/vocari.svg \
         lib/systemd/user/vocari.service share/man/man1/vocari.1 share/man/man1/vocari-catalogue.1; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done
grep -qx "Exec=$prefix/bin/vocari" "$prefix/share/applications/vocari.desktop" || fail "desktop entry Exec"
grep -qx "ExecStart=$prefix/bin/vocari" "$prefix/lib/systemd/user/vocari.service" || fail "unit ExecStart"
grep -qx "Restart=on-failure" "$prefix/lib/systemd/user/vocari.service" || fail "unit restart"
if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$prefix/share/applications/vocari.desktop" || fail "desktop entry invalid"
else
  echo "desktop-file-validate absent: desktop entry not validated"
fi
for page in vocari vocari-catalogue; do
  out="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$page.1" 2>&1 > /dev/null)" || fail "man $page"
  [ -z "$out" ] || fail "man $page warns: $out"
done

# The installed programs run on the installed example folder (a copy, as a user would make).
cp -r "$prefix/share/vocari/demo" "$tmp/home"
"$prefix/bin/vocari-catalogue" --install-folder "$tmp/home" stats > "$tmp/stats.txt" || fail "catalogue stats"
grep -q "國語" "$tmp/stats.txt" || fail "stats lists no Mandarin songs"
if [ ! -d "$prefix/share/vocari/demo/SONGS" ]; then
  echo "installed; the demo songs are not built (target demo_media), so the installed jukebox is not played"
  exit 0
fi
mkdir -m 700 "$tmp/run"
printf 'wait 4\ntype 12341\nwait 2\ndump\nquit\n' > "$tmp/script.txt"
XDG_RUNTIME_DIR="$tmp/run" XDG_CACHE_HOME="$tmp/cache" XDG_CONFIG_HOME="$tmp/config" \
  timeout 60 "$prefix/bin/vocari" --headless --install-folder "$tmp/home" --script "$tmp/script.txt" > "$tmp/dump.txt" \
  || fail "the installed jukebox did not end cleanly"
grep -qF "\"path\":\"$prefix/share/vocari/demo/SONGS/12341.avi\"" "$tmp/dump.txt" \
  || fail "the installed jukebox does not play song 12341 from the installed songs"
echo "installed and ran from $prefix"
