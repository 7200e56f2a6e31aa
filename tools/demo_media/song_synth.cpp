/*
 * Builds a made-up song from a seed and turns it into audio, MIDI and LRC lyrics. MakeSong fills a
 * Song with a seeded pentatonic melody and one chord per bar. Render, WriteMidi and LrcText each
 * read that Song without changing it, so one seed gives matching timings in all three. Render,
 * Applause and KeyClick return interleaved 16-bit stereo at kRate, which WriteWav wraps in a PCM
 * WAV header, and the Track helper encodes the MIDI track chunks.
 */
#include "tools/demo_media/song_synth.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <random>

namespace vocari::demo_media {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 44100;

// Equal-tempered MIDI pitch to frequency with note 69 at 440 Hz; pitch 57, for example, gives 440
// × 2^(-1) = 220 Hz.
double hz(int pitch) { return 440.0 * std::pow(2.0, (pitch - 69) / 12.0); }

// Syllables sung by the demo songs (UTF-8; shown by lyric renderers).
constexpr std::array<const char*, 16> kSyllables = {"啦", "啦", "月", "光", "照", "在", "心", "上",
                                                    "風", "吹", "過", "海", "邊", "星", "星", "亮"};

void put_u16(std::ofstream& o, unsigned v) { o.put(char(v & 0xFF)).put(char(v >> 8 & 0xFF)); }
void put_u32(std::ofstream& o, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) o.put(char(v >> (8 * i) & 0xFF));
}

}  // namespace

Song MakeSong(int seed, double seconds) {
  Song s;
  s.seed = seed;
  s.seconds = seconds;
  std::mt19937 rng(static_cast<unsigned>(seed) * 7919u + 17u);
  // Seed 5, for example, gives 0.42 + 0.04 × 1 = 0.46 s per beat, root 62 and the second
  // progression.
  s.beat = 0.42 + 0.04 * (seed % 4);
  const int root = 57 + seed % 7;  // A3 .. D#4
  // I V vi IV, or vi IV I V.
  const std::array<std::array<int, 4>, 2> progressions = {{{0, 7, 9, 5}, {9, 5, 0, 7}}};
  const auto& prog = progressions[seed % 2];
  const double bar = 4 * s.beat;
  // One bar more than fits, so chords reach past the end; 24 s with a 1.84 s bar gives 13 + 1 = 14
  // chords.
  const int bars = static_cast<int>(seconds / bar) + 1;
  for (int b = 0; b < bars; ++b) {
    const int degree = prog[b % 4];
    const bool minor = degree == 9;
    // Each chord is the degree's note an octave down, then a minor third for degree 9 or a major
    // third otherwise, then the fifth; root 62 on degree 9 gives 59, 74, 78.
    s.chords.push_back({root + degree - 12, root + degree + (minor ? 3 : 4), root + degree + 7});
  }
  // Pentatonic melody, two-beat notes mostly, a lyric line every two bars; silent first bar.
  const std::array<int, 6> scale = {0, 2, 4, 7, 9, 12};
  double t = bar;
  int syllable = 0;
  const double end = seconds - bar;  // last bar: accompaniment alone
  // A note is added only while a whole beat still fits before the final bar.
  while (t + s.beat <= end) {
    // t starts at one bar, not a multiple of two bars, so the first note is marked through the
    // empty melody; later notes start a line only within 1e-6 of a two-bar boundary.
    const bool line_start = std::fmod(t, 2 * bar) < 1e-6 || s.melody.empty();
    const double len = s.beat * ((rng() % 3 == 0) ? 2 : 1);
    Note n;
    n.start = t;
    // Cut to 90% so repeated notes are separated by a gap, and limited so no note runs into the
    // last bar.
    n.length = std::min(len, end - t) * 0.9;
    n.pitch = root + 12 + scale[rng() % scale.size()];
    n.syllable = kSyllables[syllable++ % kSyllables.size()];
    n.line_start = line_start;
    s.melody.push_back(n);
    t += len;
  }
  return s;
}

std::vector<std::int16_t> Render(const Song& song, Side side) {
  const auto frames = static_cast<std::size_t>(song.seconds * kRate);
  std::vector<float> vocal(frames, 0.f), band(frames, 0.f);
  for (const Note& n : song.melody) {
    const auto a = static_cast<std::size_t>(n.start * kRate);
    const auto len = static_cast<std::size_t>(n.length * kRate);
    const double f = hz(n.pitch);
    for (std::size_t i = 0; i < len && a + i < frames; ++i) {
      const double t = static_cast<double>(i) / kRate;
      // Linear 30 ms fade-in and a fade-out over the note's last 80 ms, reaching 0 at the note's
      // end.
      const double env = std::min(1.0, t / 0.03) * std::min(1.0, (n.length - t) / 0.08);
      // A 5.5 Hz vibrato of ±0.4% bends the fundamental only; the second harmonic stays steady.
      const double vib = 1.0 + 0.004 * std::sin(2 * kPi * 5.5 * t);
      vocal[a + i] +=
          static_cast<float>(0.30 * env * (std::sin(2 * kPi * f * vib * t) + 0.25 * std::sin(4 * kPi * f * t)));
    }
  }
  const double bar = 4 * song.beat;
  for (std::size_t b = 0; b < song.chords.size(); ++b) {
    const auto& chord = song.chords[b];
    const auto a = static_cast<std::size_t>(b * bar * kRate);
    for (int beat = 0; beat < 4; ++beat) {
      const auto start = a + static_cast<std::size_t>(beat * song.beat * kRate);
      const auto len = static_cast<std::size_t>(song.beat * 0.95 * kRate);
      for (std::size_t i = 0; i < len && start + i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double env = std::exp(-3.0 * t);
        double v = 0;
        for (std::size_t k = 1; k < chord.size(); ++k) {
          // ph runs from 0 to 1 each cycle, so 4|ph − 0.5| − 1 goes from 1 down to −1 and back;
          // chord[0] is left to the bass.
          const double ph = std::fmod(hz(chord[k]) * t, 1.0);
          v += 0.07 * (4 * std::abs(ph - 0.5) - 1);  // triangle
        }
        v += 0.16 * std::sin(2 * kPi * hz(chord[0] - 12) * t);                  // bass
        if (t < 0.03) v += 0.12 * std::sin(2 * kPi * 90 * t) * (1 - t / 0.03);  // kick
        band[start + i] += static_cast<float>(env * v);
      }
    }
  }
  std::vector<std::int16_t> out(frames * 2);
  auto clip = [](double v) { return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32000)); };
  for (std::size_t i = 0; i < frames; ++i) {
    double l, r;
    // Left and Right put the accompaniment on that channel and the vocal on the other; Stereo sums
    // both into each channel at 0.6.
    switch (side) {
      case Side::Left: l = band[i], r = vocal[i]; break;
      case Side::Right: l = vocal[i], r = band[i]; break;
      default: l = r = 0.6 * (band[i] + vocal[i]); break;
    }
    out[2 * i] = clip(l);
    out[2 * i + 1] = clip(r);
  }
  return out;
}

std::vector<std::int16_t> Applause(double seconds) {
  const auto frames = static_cast<std::size_t>(seconds * kRate);
  std::vector<std::int16_t> out(frames * 2);
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(-1, 1);
  double clap_l = 0, clap_r = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    // Many hands: short noise bursts starting at random moments, fading overall.
    if (rng() % 900 == 0) clap_l = 1;
    if (rng() % 900 == 0) clap_r = 1;
    // Multiplying by 0.9993 per sample halves a clap in about 990 samples, roughly 22 ms.
    clap_l *= 0.9993, clap_r *= 0.9993;
    const double fade = std::min(1.0, (seconds - static_cast<double>(i) / kRate) / 0.8);
    // The 0.25 floor keeps a hiss between claps; the peak 9000 × 1.25 = 11250 stays within int16.
    out[2 * i] = static_cast<std::int16_t>(9000 * fade * (0.25 + clap_l) * u(rng));
    out[2 * i + 1] = static_cast<std::int16_t>(9000 * fade * (0.25 + clap_r) * u(rng));
  }
  return out;
}

std::vector<std::int16_t> KeyClick(int digit) {
  const auto frames = static_cast<std::size_t>(0.08 * kRate);
  std::vector<std::int16_t> out(frames * 2);
  // Notes of a pentatonic scale from A5 up, so the digits sound apart.
  constexpr int kSteps[] = {0, 2, 4, 7, 9, 12, 14, 16, 19, 21};
  // Digits outside 0..9 are clamped; digit 5 takes step 12, one octave up, so 1760 Hz.
  const double hz = 880.0 * std::pow(2.0, kSteps[std::clamp(digit, 0, 9)] / 12.0);
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double attack = std::min(1.0, t / 0.003);
    const auto v = static_cast<std::int16_t>(12000 * attack * std::exp(-t / 0.025) * std::sin(2 * M_PI * hz * t));
    out[2 * i] = out[2 * i + 1] = v;
  }
  return out;
}

bool WriteWav(const std::filesystem::path& file, const std::vector<std::int16_t>& stereo, int rate) {
  std::ofstream o(file, std::ios::binary);
  const auto bytes = static_cast<std::uint32_t>(stereo.size() * 2);
  o.write("RIFF", 4);
  // The RIFF size counts what follows it: 36 bytes of "WAVE", the format chunk and the data
  // header, plus the samples.
  put_u32(o, 36 + bytes);
  o.write("WAVEfmt ", 8);
  // PCM format chunk: format 1, two channels, the rate, byte rate rate × 4, block align 4, 16 bits
  // per sample.
  put_u32(o, 16);
  put_u16(o, 1);
  put_u16(o, 2);
  put_u32(o, static_cast<std::uint32_t>(rate));
  put_u32(o, static_cast<std::uint32_t>(rate * 4));
  put_u16(o, 4);
  put_u16(o, 16);
  o.write("data", 4);
  put_u32(o, bytes);
  for (std::int16_t s : stereo) put_u16(o, static_cast<std::uint16_t>(s));
  return static_cast<bool>(o);
}

namespace {

// Holds one MIDI track's event bytes with delta times from last_tick; events must come in
// non-decreasing tick order, since the delta is an unsigned subtraction.
struct Track {
  std::string bytes;
  std::uint32_t last_tick = 0;
  // MIDI variable-length quantity: seven bits per byte, most significant first, 0x80 set on all
  // but the last byte; 480 becomes 0x83 0x60.
  void var(std::uint32_t v) {
    char buf[5];
    int n = 0;
    buf[n++] = static_cast<char>(v & 0x7F);
    while (v >>= 7) buf[n++] = static_cast<char>((v & 0x7F) | 0x80);
    while (n) bytes += buf[--n];
  }
  void at(std::uint32_t tick) {
    var(tick - last_tick);
    last_tick = tick;
  }
  void event(std::uint32_t tick, std::initializer_list<int> b) {
    at(tick);
    for (int x : b) bytes += static_cast<char>(x);
  }
  void meta(std::uint32_t tick, int type, const std::string& text) {
    at(tick);
    bytes += '\xFF';
    bytes += static_cast<char>(type);
    var(static_cast<std::uint32_t>(text.size()));
    bytes += text;
  }
  // Appends the end-of-track event at delta 0 to a copy and prefixes "MTrk" with a big-endian
  // 32-bit length, so bytes itself is left as it was.
  std::string chunk() {
    std::string end = bytes;
    end += std::string("\x00\xFF\x2F\x00", 4);
    std::string c = "MTrk";
    const auto n = static_cast<std::uint32_t>(end.size());
    for (int i = 3; i >= 0; --i) c += static_cast<char>(n >> (8 * i) & 0xFF);
    return c + end;
  }
};

}  // namespace

bool WriteMidi(const std::filesystem::path& file, const Song& song, Side side, bool karaoke, const std::string& title) {
  constexpr int kDivision = 480;
  const auto tick = [&](double seconds) {
    // Ticks at 480 per beat; with the tempo set to the beat length they map back to the same
    // seconds, e.g. 0.92 s at a 0.46 s beat is 960 ticks.
    return static_cast<std::uint32_t>(std::lround(seconds / song.beat * kDivision));
  };
  // Pan 0 is hard left and 127 hard right; the vocal takes the side opposite the band, and Stereo
  // centres both.
  const int band_pan = side == Side::Left ? 0 : side == Side::Right ? 127 : 64;
  const int vocal_pan = side == Side::Left ? 127 : side == Side::Right ? 0 : 64;

  Track conductor;
  conductor.meta(0, 0x03, title);
  const auto tempo = static_cast<std::uint32_t>(song.beat * 1e6);
  conductor.event(0, {0xFF, 0x51, 0x03, int(tempo >> 16 & 0xFF), int(tempo >> 8 & 0xFF), int(tempo & 0xFF)});

  Track lyrics;  // Soft Karaoke: text events, "\" starts a paragraph, "/" a line
  if (karaoke) {
    lyrics.meta(0, 0x01, "@KMIDI KARAOKE FILE");
    lyrics.meta(0, 0x01, "@LCHI");
    lyrics.meta(0, 0x01, "@T" + title);
    bool first = true;
    for (const Note& n : song.melody) {
      // The first line-start note opens a paragraph with a backslash, later ones a line with a
      // slash; first turns false after the first note even if it starts no line.
      const std::string mark = n.line_start ? (first ? "\\" : "/") : "";
      lyrics.meta(tick(n.start), 0x01, mark + n.syllable);
      first = false;
    }
  }

  Track vocal;
  vocal.event(0, {0xC0, 73});  // flute for the voice
  vocal.event(0, {0xB0, 10, vocal_pan});
  for (const Note& n : song.melody) {
    vocal.event(tick(n.start), {0x90, n.pitch, 96});
    vocal.event(tick(n.start + n.length), {0x80, n.pitch, 64});
  }

  Track band;
  band.event(0, {0xC1, 0});  // piano chords
  band.event(0, {0xB1, 10, band_pan});
  band.event(0, {0xC2, 33});  // bass
  band.event(0, {0xB2, 10, band_pan});
  const double bar = 4 * song.beat;
  // Only bars and beats starting before the song's end get events, so the spare last chord from
  // MakeSong is cut.
  for (std::size_t b = 0; b < song.chords.size() && b * bar < song.seconds; ++b) {
    const auto& chord = song.chords[b];
    for (int beat = 0; beat < 4; ++beat) {
      const double t0 = b * bar + beat * song.beat;
      if (t0 >= song.seconds) break;
      const auto on = tick(t0), off = tick(t0 + song.beat * 0.9);
      // Bass on channel 2 an octave below chord[0]; the other tones go to channel 1, all released
      // after 90% of the beat.
      band.event(on, {0x92, chord[0] - 12, 90});
      for (std::size_t k = 1; k < chord.size(); ++k) band.event(on, {0x91, chord[k], 70});
      band.event(off, {0x82, chord[0] - 12, 64});
      for (std::size_t k = 1; k < chord.size(); ++k) band.event(off, {0x81, chord[k], 64});
    }
  }

  std::string out = "MThd";
  out += std::string("\x00\x00\x00\x06\x00\x01", 6);
  const int tracks = karaoke ? 4 : 3;
  out += static_cast<char>(0);
  out += static_cast<char>(tracks);
  out += static_cast<char>(kDivision >> 8);
  out += static_cast<char>(kDivision & 0xFF);
  out += conductor.chunk();
  if (karaoke) out += lyrics.chunk();
  out += vocal.chunk();
  out += band.chunk();
  std::ofstream o(file, std::ios::binary);
  o << out;
  return static_cast<bool>(o);
}

std::string LrcText(const Song& song, const std::string& title) {
  std::string text = fmt::format("[ti:{}]\n[ar:Vocari]\n", title);
  std::string line;
  double line_start = 0;
  auto flush = [&] {
    if (line.empty()) return;
    const int cs = static_cast<int>(std::lround(line_start * 100));
    text += fmt::format("[{:02d}:{:02d}.{:02d}]{}\n", cs / 6000, cs / 100 % 60, cs % 100, line);
    line.clear();
  };
  for (const Note& n : song.melody) {
    // A line-start note flushes the previous line and opens a new one at its own start; syllables
    // before any line start are timed at 0.
    if (n.line_start) {
      flush();
      line_start = n.start;
    }
    line += n.syllable;
  }
  flush();
  return text;
}

}  // namespace vocari::demo_media
