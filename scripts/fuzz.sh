#!/usr/bin/env bash
# Fuzzes every reader of outside input with libFuzzer, ASan and UBSan, for a bounded time each:
# LRC, KAR/MIDI, FONT.INI (the profile reader and the settings loader), the CSV catalogue
# import, the key-code file, the song container, the slideshow's pictures, the library scan's
# file names, scan files and tags, and the phone remote's requests. Builds in its own folder
# with clang, seeds each corpus with small generated files and, when present, the demo folder
# and the real-world fixtures. The corpora grow in $BUILD/corpus between runs. A crash, hang,
# leak or broken invariant fails the script and leaves the input as $BUILD/crash-* (or
# timeout-*, oom-*, leak-*).
#   FUZZ_SECONDS=25 (per target)  FUZZ_BUILD=build-fuzz  JOBS=2  VOCARI_FIXTURES=../shared/fixtures
#   FUZZ_TARGETS="csv_fuzzer remote_fuzzer" (a subset; default all)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-25}
build=${FUZZ_BUILD:-build-fuzz}
jobs=${JOBS:-2}
fixtures=${VOCARI_FIXTURES:-$PWD/../shared/fixtures}
all_targets="lrc_fuzzer kar_fuzzer profile_fuzzer settings_fuzzer csv_fuzzer keycode_fuzzer container_fuzzer
  scan_name_fuzzer tag_fuzzer picture_fuzzer remote_fuzzer"
targets=${FUZZ_TARGETS:-$all_targets}
started=$SECONDS

if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  echo "fuzz: clang with libFuzzer is missing; install clang and libclang-rt-14-dev (scripts/setup.sh)" >&2
  exit 1
fi

# VOCARI_WERROR=OFF: the project's own warning set is GCC's; the fuzz targets keep -Werror.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DVOCARI_FUZZ=ON -DVOCARI_DEMO_MEDIA=OFF -DVOCARI_WERROR=OFF >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" -j"$jobs" --target $targets

seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "$seeds"/{lrc,kar,ini,csv,keycode,container,scan,tag,picture,remote}
have_fixtures=0
if [ -d "$fixtures" ]; then have_fixtures=1; else echo "fuzz: no fixtures folder at $fixtures; generated seeds only"; fi
# Copies the files matching the patterns into a seed folder; patterns that match nothing are skipped.
take() {
  local into=$1
  shift
  for f in "$@"; do [ -f "$f" ] && cp "$f" "$seeds/$into/"; done
  return 0
}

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

# FONT.INI: the demo's two files (UTF-8 and Big5), the UTF-8 one as UTF-16 with CR LF, and a
# small file with quotes, blanks, a duplicate section and a key without a value.
take ini demo/FONT.INI demo/FONT.big5.INI
sed 's/$/\r/' demo/FONT.INI | iconv -f UTF-8 -t UTF-16 >"$seeds/ini/utf16.ini"
printf '\xef\xbb\xbf[螢幕寬度]\n 寬度 = "800" \n[螢幕寬度]\n寬度=1024\n[a]\nb=\n[Section]\r\nKey=\x27quoted\x27\r\n[音量平衡器]\n數值=15000\n[延遲播放]\n數值=&H7FFF\n' \
  >"$seeds/ini/small.ini"

# CSV catalogues: every column in another order, quotes, a line break in a field, a duplicate
# and an empty code; the same in Big5.
csv=$'KtvName,KtvCode,Singer,KtvChannel,Sex,Lang,Num,KtvPath,LoveSong,KtvNote,Extra\r\n'
csv+=$'月亮代表我的心,00100,鄧麗君,左,女,國語,7,/songs/moon.mpg,1,ㄩ,x\r\n'
csv+=$'"Hello, ""world""",00101,"Two\nlines",右,男,英語,13,,0,H,\r\n'
csv+=$'Again,00100,,,,,,,,,\r\n,,,,,,,,,,\r\n\r\n朋友,00103\n'
printf '%s' "$csv" >"$seeds/csv/songs.csv"
printf '%s' "$csv" | iconv -f UTF-8 -t BIG5 >"$seeds/csv/songs.big5.csv"
printf 'KtvCode,KtvName\n00001,a\n"00002,b\n' >"$seeds/csv/unclosed.csv"

# Key-code files: a header, names, decimal and hexadecimal cells, a misnamed row.
{
  printf '\xef\xbb\xbflabel,key,modifiers\n'
  printf 'SongMENU,65,2\nShowChangeSong,0x70,0\nRepeatSong,&H71,0\n3,114,0\nVolumeUp,115,4\n'
  printf 'digit,48,0\n 選歌 ,  49 , 1 \nNoSuchOp,50,0\n,,\n'
} >"$seeds/keycode/KeyCode.csv"
printf 'a,1,2\nb,-1,32767\nc,99999,0x\n' >"$seeds/keycode/plain.csv"

# Containers: the length field and one zlib stream; a truncated one; a stream longer than its
# length field; a stream followed by other bytes.
python3 - "$seeds/container" <<'EOF'
import struct, sys, zlib
out = sys.argv[1]
media = b"RIFF" + bytes(range(256)) * 8
def container(length, stream):
    return struct.pack("<i", length) + stream
with open(f"{out}/song.XXX", "wb") as f: f.write(container(len(media), zlib.compress(media)))
with open(f"{out}/cut.XXX", "wb") as f: f.write(container(len(media), zlib.compress(media)[:100]))
with open(f"{out}/long.XXX", "wb") as f: f.write(container(16, zlib.compress(media)))
with open(f"{out}/tail.XXX", "wb") as f: f.write(container(len(media), zlib.compress(media, 9) + b"tail"))
with open(f"{out}/empty.XXX", "wb") as f: f.write(container(0, zlib.compress(b"")))
EOF

# Library scan: pattern, path, singers.csv and KTV.scan in one input, cut at "\n--\n".
scan_seed() { printf '%s\n--\n%s\n--\n%s\n--\n%s' "$2" "$3" "$4" "$5" >"$seeds/scan/$1"; }
known=$'vocari-scan 1\n00100\t1234\t1700000000000000000\t/songs/國語/a.mpg\nbad line\n00101\tx\t1\t/b.mp3\n'
scan_seed code.txt '{code}-{singer}-{title}' '12345-鄧麗君-月亮代表我的心.mpg' $'singer,group\n鄧麗君,女歌手\n周華健,男\n' "$known"
scan_seed folders.txt '{lang}/{group}/{singer} - {title}' '國語/男歌手/周華健 - 朋友.mp3' $'周華健,男歌手\nX,nothing\n' ''
scan_seed wide.txt '{title}（{singer}）{channel}' 'ＡＢＣ（Ｓｉｎｇｅｒ）左聲道.kar' '' ''
scan_seed digits.txt '{code' '00042.XXX' '' "$known"
printf 'vocari-scan 1\n' >>"$seeds/scan/digits.txt"

# Tags: the first byte picks the file type (0 .mp3, 1 .wav, 2 .mp4 ... as the target lists them).
tag_seed() { { printf "$2"; cat "$3"; } >"$seeds/tag/$1"; }
python3 - "$seeds/tag" <<'EOF'
import struct, sys
out = sys.argv[1]
def frame(fid, text, enc=3):
    body = bytes([enc]) + text
    return fid + struct.pack(">I", len(body)) + b"\0\0" + body
frames = frame(b"TIT2", "月亮代表我的心".encode()) + frame(b"TPE1", "鄧麗君".encode("utf-16"), 1)
size = len(frames)
synchsafe = bytes([(size >> 21) & 127, (size >> 14) & 127, (size >> 7) & 127, size & 127])
mpeg = b"\xff\xfb\x90\x00" + bytes(413)
with open(f"{out}/id3.mp3", "wb") as f: f.write(b"\0" + b"ID3\x04\0\0" + synchsafe + frames + mpeg * 3)
info = b"INFO" + b"INAM" + struct.pack("<I", 6) + b"Title\0" + b"IART" + struct.pack("<I", 4) + b"Who\0"
data = b"data" + struct.pack("<I", 8) + bytes(8)
fmt = b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, 8000, 16000, 2, 16)
body = b"WAVE" + fmt + b"LIST" + struct.pack("<I", len(info)) + info + data
with open(f"{out}/info.wav", "wb") as f: f.write(b"\1" + b"RIFF" + struct.pack("<I", len(body)) + body)
EOF
if [ "$have_fixtures" = 1 ]; then
  for f in "$fixtures"/audio/*.mp3 "$fixtures"/broken/*.mp3 "$fixtures"/lrc/*.mp3; do [ -f "$f" ] && tag_seed "mp3-$(basename "$f")" '\x00' "$f"; done
  for f in "$fixtures"/audio/*.wav "$fixtures"/broken/*.wav; do [ -f "$f" ] && tag_seed "wav-$(basename "$f")" '\x01' "$f"; done
  for f in "$fixtures"/broken/*.mp4; do [ -f "$f" ] && tag_seed "mp4-$(basename "$f")" '\x02' "$f"; done
  for f in "$fixtures"/broken/*.avi; do [ -f "$f" ] && tag_seed "avi-$(basename "$f")" '\x09' "$f"; done
fi
[ -f demo/LOGO.WAV ] && tag_seed logo.wav '\x01' demo/LOGO.WAV

# Pictures: the demo's slideshow and logo, the fixtures, small PNG, BMP and GIF files and a tall GIF.
take picture demo/PIC/*.jpg demo/LOGO.JPG
python3 - "$seeds/picture" <<'EOF'
import struct, sys, zlib
out = sys.argv[1]
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
w, h = 4, 3
raw = b"".join(b"\0" + b"".join(bytes([x * 60, y * 80, 200, 255]) for x in range(w)) for y in range(h))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
open(f"{out}/small.png", "wb").write(png)
pixels = b"".join(bytes([x * 60, y * 80, 200]) for y in range(h) for x in range(w))
bmp_body = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0) + pixels
open(f"{out}/small.bmp", "wb").write(b"BM" + struct.pack("<IHHI", 14 + len(bmp_body), 0, 0, 54) + bmp_body)
gif = b"GIF89a" + struct.pack("<HHBBB", 2, 2, 0x80, 0, 0) + b"\0\0\0\xff\xff\xff" + b",\0\0\0\0\2\0\2\0\0\2\2\x44\x01\0;"
open(f"{out}/small.gif", "wb").write(gif)
# A picture 40000 pixels tall: past what SDL's scaler can step through, so it must be shrunk first.
tall = b"GIF89a" + struct.pack("<HHBBB", 2, 40000, 0x80, 0, 0) + b"\0\0\0\xff\xff\xff" + b",\0\0\0\0\2\0\x40\x9c\0\2\2\x44\x01\0;"
open(f"{out}/tall.gif", "wb").write(tall)
EOF
[ "$have_fixtures" = 1 ] && take picture "$fixtures"/pictures/*.jpg "$fixtures"/broken/*.jpg

# Remote requests: method, target, body and client address, cut at "\n--\n" (room code 4821).
remote_seed() { printf '%s\n--\n%s\n--\n%s\n--\n%s' "$2" "$3" "$4" "${5:-192.168.1.20}" >"$seeds/remote/$1"; }
remote_seed page 'GET' '/?room=4821' ''
remote_seed search 'GET' '/api/search?room=4821&q=%E6%9C%88%E4%BA%AE+ab&page=0' ''
remote_seed browse 'GET' '/api/browse/language?room=4821&lang=%E5%9C%8B%E8%AA%9E&words=7&page=1' ''
remote_seed singers 'GET' '/api/browse/singers?room=4821&group=%E5%A5%B3' ''
remote_seed singer 'GET' '/api/browse/singer?room=4821&name=%E9%84%A7%E9%BA%97%E5%90%9B' ''
remote_seed favourite 'GET' '/api/browse/favourite?room=4821&category=1' ''
remote_seed lists 'GET' '/api/browse/languages?room=4821' ''
remote_seed queue 'GET' '/api/queue?room=4821' ''
remote_seed events 'GET' '/api/events?room=4821&since=0' ''
remote_seed reserve 'POST' '/api/reserve?room=4821' '{"code":"00100"}'
remote_seed service 'POST' '/api/reserve?room=4821' '{"code":"00002","extra":[1,2,{"a":null}]}'
remote_seed control 'POST' '/api/control?room=4821' '{"action":"key_up"}'
remote_seed wrong_room 'GET' '/api/queue?room=1111' '' '::1'

if [ "$have_fixtures" = 1 ]; then
  take lrc "$fixtures"/lrc/*.lrc "$fixtures"/lrc/*.elrc
  take kar "$fixtures"/kar/*.kar "$fixtures"/midi/*.mid "$fixtures"/midi/*.rmi "$fixtures"/broken/*.mid
fi
take kar demo/LOGO.MID demo/MIDI/*.mid

# target, seed folder, longest input.
run() {
  local target=$1 corpus=$2 max_len=$3 log="$build/$1.log" rc=0
  mkdir -p "$build/corpus/$target"
  echo "== $target: ${seconds}s"
  (cd "$build" && "./fuzz/$target" "corpus/$target" "seeds/$corpus" -max_total_time="$seconds" \
    -timeout=5 -rss_limit_mb=1024 -max_len="$max_len" -print_final_stats=1) >"$log" 2>&1 || rc=$?
  grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units|stat::peak_rss_mb|INFO: seed corpus)' "$log" || true
  if [ "$rc" -ne 0 ]; then
    tail -n 40 "$log" >&2
    echo "fuzz: $target failed (exit $rc); the input is saved in $build (crash-*, timeout-*, oom-*, leak-*)" >&2
    return 1
  fi
}
declare -A seed_of=([lrc_fuzzer]=lrc [kar_fuzzer]=kar [profile_fuzzer]=ini [settings_fuzzer]=ini
  [csv_fuzzer]=csv [keycode_fuzzer]=keycode [container_fuzzer]=container [scan_name_fuzzer]=scan
  [tag_fuzzer]=tag [picture_fuzzer]=picture [remote_fuzzer]=remote)
declare -A max_len_of=([lrc_fuzzer]=65536 [kar_fuzzer]=131072 [profile_fuzzer]=16384 [settings_fuzzer]=16384
  [csv_fuzzer]=16384 [keycode_fuzzer]=8192 [container_fuzzer]=65536 [scan_name_fuzzer]=4096
  [tag_fuzzer]=65536 [picture_fuzzer]=65536 [remote_fuzzer]=4096)
status=0
for target in $targets; do
  run "$target" "${seed_of[$target]}" "${max_len_of[$target]}" || status=1
done
echo "fuzz: done in $((SECONDS - started)) s"
exit $status
