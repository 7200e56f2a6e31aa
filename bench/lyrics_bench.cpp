// Lyric readers and the per-frame lookup. A typical song file (60 lines), the largest LRC read
// (1 MiB of damaged bytes: the slowest decoding path), a 16 MiB MIDI file of notes, and the
// screen lookup on a 10,000-line document (it runs every frame, so it must stay tiny).
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "playback/lyrics/kar_parser.h"
#include "playback/lyrics/lrc_parser.h"
#include "playback/lyrics/lyric_timeline.h"
#include "playback/lyrics/midi_file.h"

namespace {

using namespace vocari::lyrics;

std::string typical_lrc() {
  std::string lrc = "[ti:月亮代表我的心]\n[ar:鄧麗君]\n";
  for (int i = 0; i < 60; ++i) {
    lrc +=
        "[0" + std::to_string(i / 20) + ":" + std::to_string(10 + i % 20 * 2) + ".50]你問我愛你有多深 我愛你有幾分\n";
  }
  return lrc;
}

std::string random_bytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

void BM_ParseTypicalLrc(benchmark::State& state) {
  const std::string lrc = typical_lrc();
  for (auto _ : state) benchmark::DoNotOptimize(ParseLrc(lrc));
}
BENCHMARK(BM_ParseTypicalLrc);

void BM_ParseDamagedLrcMiB(benchmark::State& state) {
  // Stamped lines of random bytes: nothing decodes cleanly, every line goes character by character.
  std::string lrc;
  const std::string noise = random_bytes(kMaxLrcBytes, 5);
  for (std::size_t i = 0; lrc.size() < kMaxLrcBytes; ++i) {
    lrc += "[00:" + std::to_string(i % 60) + ".00]" + noise.substr(i * 90 % (noise.size() - 100), 90) + "\n";
  }
  for (auto _ : state) benchmark::DoNotOptimize(ParseLrc(lrc));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * lrc.size()));
}
BENCHMARK(BM_ParseDamagedLrcMiB)->Unit(benchmark::kMillisecond);

void BM_ParseDenseMidi16MiB(benchmark::State& state) {
  // One track of running-status notes up to the size bound: the event limit stops it.
  std::string body = std::string("\x00\x90\x3c\x64", 4);
  while (body.size() + 3 < kMaxMidiBytes - 22) body += std::string("\x01\x3c\x64", 3);
  const auto n = static_cast<std::uint32_t>(body.size());
  std::string midi = std::string("MThd\0\0\0\6\0\1\0\1\1\xe0", 14) + "MTrk";
  for (int shift = 24; shift >= 0; shift -= 8) midi += static_cast<char>(n >> shift);
  midi += body;
  for (auto _ : state) benchmark::DoNotOptimize(ParseKar(midi));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * midi.size()));
}
BENCHMARK(BM_ParseDenseMidi16MiB)->Unit(benchmark::kMillisecond);

void BM_TimelineAtPerFrame(benchmark::State& state) {
  LyricDocument doc;
  for (std::size_t i = 0; i < kMaxLines; ++i) {
    LyricLine line;
    line.start = static_cast<double>(i) * 3;
    line.end = line.start + 2.5;
    line.text = "Twinkle twinkle little star";
    SpreadCharactersLinearly(line);
    doc.lines.push_back(std::move(line));
  }
  const LyricTimeline timeline(std::move(doc));
  double t = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(timeline.At(t));
    t += 1.0 / 60;
    if (t > 30000) t = 0;
  }
}
BENCHMARK(BM_TimelineAtPerFrame);

}  // namespace
