#!/usr/bin/env bash
# Fuzzes the readers of outside lyric files (LRC; KAR/MIDI with the lyric timeline) with libFuzzer,
# ASan and UBSan, for a bounded time each. Builds in its own folder with clang, seeds the corpus
# with small generated files and, when present, the real-world fixtures. The corpus grows in
# $BUILD/corpus between runs. A crash, hang, leak or broken invariant fails the script and leaves
# the input as $BUILD/crash-* (or timeout-*, oom-*).
#   FUZZ_SECONDS=30 (per target)  FUZZ_BUILD=build-fuzz  JOBS=2  VOCARI_FIXTURES=../shared/fixtures
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-30}
build=${FUZZ_BUILD:-build-fuzz}
jobs=${JOBS:-2}
fixtures=${VOCARI_FIXTURES:-$PWD/../shared/fixtures}

if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  echo "fuzz: clang with libFuzzer is missing; install clang and libclang-rt-14-dev (scripts/setup.sh)" >&2
  exit 1
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DVOCARI_FUZZ=ON -DVOCARI_DEMO_MEDIA=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target lrc_fuzzer kar_fuzzer

seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "$seeds/lrc" "$seeds/kar" "$build/corpus/lrc" "$build/corpus/kar"

# LRC: every stamp form, repeats, offset, tags, word stamps, gap lines, and the encodings.
plain=$'[ti:Title]\n[ar:Singer]\n[al:Album]\n[by:me]\n[length:03:00]\n[offset:+150]\n[00:01.00]Hello world\n[00:03.50][00:20.000]Again and again\n[00:05]\n[00:07:25]Colon fraction\n'
enhanced=$'[00:01.00]<00:01.00>Some <00:01.50>lyrics <00:02.00>here<00:02.80>\n[00:03.00]Plain line\n'
chinese=$'[ti:月亮代表我的心]\r\n[00:01.00]你問我愛你有多深\r\n[00:05.00]我愛你有幾分\r\n'
printf '%s' "$plain" >"$seeds/lrc/plain.lrc"
printf '%s' "$enhanced" >"$seeds/lrc/enhanced.lrc"
printf '%s' "$chinese" >"$seeds/lrc/utf8.lrc"
printf '%s' "$chinese" | iconv -f UTF-8 -t BIG5 >"$seeds/lrc/big5.lrc"
printf '%s' "$chinese" | iconv -f UTF-8 -t UTF-16 >"$seeds/lrc/utf16.lrc"
printf '[00:01.00]看着你和她走到我面前\n' | iconv -f UTF-8 -t GBK >"$seeds/lrc/gbk.lrc"

# KAR: a format-1 file, 480 ticks a quarter, a tempo change at tick 480, Soft Karaoke words with
# headers and marks, a note with running status, and a lyric event.
{
  printf 'MThd\x00\x00\x00\x06\x00\x01\x00\x02\x01\xe0'
  printf 'MTrk\x00\x00\x00\x13'
  printf '\x00\xff\x51\x03\x07\xa1\x20' # tempo 500000
  printf '\x83\x60\xff\x51\x03\x0f\x42\x40' # tick 480: tempo 1000000
  printf '\x00\xff\x2f\x00'
  printf 'MTrk\x00\x00\x00\x35'
  printf '\x00\xff\x01\x03@TT'
  printf '\x00\xff\x01\x05\\Twin'
  printf '\x83\x60\xff\x01\x04kle '
  printf '\x83\x60\xff\x01\x04/lit'
  printf '\x83\x60\x90\x3c\x64'
  printf '\x10\x3e\x64'
  printf '\x00\xff\x05\x03la\r'
  printf '\x00\xff\x2f\x00'
} >"$seeds/kar/soft_karaoke.kar"
# SMPTE division (25 fps, 40 ticks a frame) with a sysex and a lyric event.
{
  printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\xe7\x28'
  printf 'MTrk\x00\x00\x00\x12'
  printf '\x00\xf0\x03\x7e\x7f\xf7'
  printf '\x81\x48\xff\x05\x03hi\n'
  printf '\x00\xff\x2f\x00'
} >"$seeds/kar/smpte.mid"

if [ -d "$fixtures" ]; then
  cp "$fixtures"/lrc/*.lrc "$fixtures"/lrc/*.elrc "$seeds/lrc/" 2>/dev/null || true
  cp "$fixtures"/kar/*.kar "$fixtures"/midi/*.mid "$fixtures"/midi/*.rmi "$fixtures"/broken/*.mid "$seeds/kar/" 2>/dev/null || true
else
  echo "fuzz: no fixtures folder at $fixtures; generated seeds only"
fi

run() {
  local target=$1 corpus=$2 max_len=$3 log="$build/$1.log" rc=0
  echo "== $target: ${seconds}s"
  (cd "$build" && "./fuzz/$target" "corpus/$corpus" "seeds/$corpus" -max_total_time="$seconds" \
    -timeout=5 -rss_limit_mb=1024 -max_len="$max_len" -print_final_stats=1) >"$log" 2>&1 || rc=$?
  grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units|stat::peak_rss_mb|INFO: seed corpus)' "$log" || true
  if [ "$rc" -ne 0 ]; then
    tail -n 40 "$log" >&2
    echo "fuzz: $target failed (exit $rc); the input is saved in $build (crash-*, timeout-*, oom-*, leak-*)" >&2
    return 1
  fi
}
status=0
run lrc_fuzzer lrc 65536 || status=1
run kar_fuzzer kar 131072 || status=1
exit $status
