// MIDI karaoke: the tempo map turns ticks into exact times, Soft Karaoke text and lyric events
// become lines and syllables, encodings are detected, and broken files end quickly and sanely.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "playback/lyrics/kar_parser.h"
#include "playback/lyrics/midi_file.h"
#include "unit/playback/lyrics_test_support.h"

namespace vocari::lyrics {
namespace {

using testing::Encoded;
using testing::ExpectSane;
using testing::Lyric;
using testing::Meta;
using testing::NoteOn;
using testing::Smf;
using testing::Tempo;
using testing::Text;
using testing::Track;
using testing::Vlq;

// An end-of-track meta event with no data, placed by hand where a test wants the track, and so the
// song, to end at a chosen tick.
const std::string kEndOfTrack = Meta(0x2F, "");

// Collects the start of every syllable, line by line, so a test can compare all word times as one
// vector.
std::vector<double> syllable_starts(const LyricDocument& doc) {
  std::vector<double> out;
  for (const auto& line : doc.lines) {
    for (const auto& s : line.syllables) out.push_back(s.start);
  }
  return out;
}

TEST(KarParser, TempoChangesInTheConductorTrackTimeTheWords) {
  // 480 ticks a quarter: 120 bpm (0.5 s a quarter) until tick 1920, then 60 bpm (1 s a quarter).
  Track conductor;
  // Worked through: 960 ticks at 0.5 s a quarter is 1 s and tick 1920 is 2 s; after the change 480
  // ticks take 1 s, so 2400 is 3 s, 2880 is 4 s and the end of track at 3360 is 5 s.
  conductor.at(0, Tempo(500000)).at(1920, Tempo(1000000));
  Track words;
  words.at(0, Lyric("one "))
      .at(960, Lyric("two "))
      .at(1920, Lyric("three "))
      .at(2400, Lyric("four "))
      .at(2880, Lyric("five"));
  words.at(3360, kEndOfTrack);
  // The tempo lives only in the first track of this format 1 file, yet it must time the words in
  // the second.
  const KarSong song = ParseKar(Smf(1, 480, {conductor.chunk(), words.chunk(false)}));
  ASSERT_TRUE(song.midi);
  EXPECT_EQ(song.problem, "");
  ExpectSane(song.document, "tempo map");
  EXPECT_EQ(syllable_starts(song.document), (std::vector<double>{0.0, 1.0, 2.0, 3.0, 4.0}));
  EXPECT_DOUBLE_EQ(song.length, 5.0);
  EXPECT_DOUBLE_EQ(song.document.length, 5.0);
  ASSERT_EQ(song.document.lines.size(), 1u);
  const LyricLine& line = song.document.lines[0];
  EXPECT_EQ(line.text, "one two three four five");
  EXPECT_DOUBLE_EQ(line.syllables[2].end, 3.0);  // until the next syllable
  EXPECT_DOUBLE_EQ(line.end, 5.0);               // the last one: bounded by the song's end
}

TEST(KarParser, TempoZeroIsIgnored) {
  const struct {
    const char* name;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> tempos;  // tick, micros per quarter
    double expected;                                              // time of tick 960 at 480 ticks a quarter
  } cases[] = {
      {"no tempo: 120 bpm", {}, 1.0},
      {"tempo 0 at the start: 120 bpm", {{0, 0}}, 1.0},
      {"tempo 0 after a tempo keeps it", {{0, 1000000}, {480, 0}}, 2.0},
      {"two tempos at one tick: the later wins", {{0, 2000000}, {0, 250000}}, 0.5},
  };
  // Each case puts a lyric at tick 960, two quarters at 480 ticks a quarter: at the default 0.5 s
  // a quarter that is 1 s, at 1 s a quarter it is 2 s, and with the later 0.25 s of two tempos at
  // tick 0 it is 0.5 s.
  for (const auto& c : cases) {
    Track t;
    for (const auto& [tick, tempo] : c.tempos) t.at(tick, Tempo(tempo));
    t.at(960, Lyric("la"));
    const KarSong song = ParseKar(Smf(0, 480, {t.chunk()}));
    ASSERT_EQ(song.document.lines.size(), 1u) << c.name;
    EXPECT_DOUBLE_EQ(song.document.lines[0].start, c.expected) << c.name;
  }
}

TEST(KarParser, SmpteDivisionCountsFrames) {
  const struct {
    int fps;
    int ticks_per_frame;
    double expected;  // time of tick 2500
  } cases[] = {{25, 40, 2.5}, {24, 100, 2500.0 / 2400.0}, {29, 10, 2500.0 / 299.7}, {30, 4, 2500.0 / 120.0}};
  for (const auto& c : cases) {
    // An SMPTE division puts the negated frames per second in the high byte and ticks per frame in
    // the low byte; 25 fps at 40 ticks a frame is 1000 ticks a second, so tick 2500 is 2.5 s, and
    // 29 stands for 29.97 fps, as the 299.7 ticks a second in the expected time shows.
    const auto division = static_cast<std::uint16_t>(((256 - c.fps) << 8) | c.ticks_per_frame);
    Track t;
    t.at(0, Tempo(1000000)).at(2500, Lyric("x"));  // tempo does not matter with SMPTE time
    const KarSong song = ParseKar(Smf(0, division, {t.chunk()}));
    ASSERT_EQ(song.document.lines.size(), 1u) << c.fps;
    EXPECT_NEAR(song.document.lines[0].start, c.expected, 1e-9) << c.fps;
  }
}

TEST(KarParser, SoftKaraokeHeadersLinesAndParagraphs) {
  // 100 ticks a quarter at 60 bpm: a tick is 10 ms.
  Track conductor;
  // The conductor's text at tick 0 becomes neither title nor info, as the expected info list
  // shows.
  conductor.at(0, Tempo(1000000)).at(0, Text("Sequenced with care"));
  Track headers;
  headers.at(0, Text("@KMIDI KARAOKE FILE")).at(0, Text("@V0100")).at(0, Text("@LENGL"));
  headers.at(0, Text("@TMy Song")).at(0, Text("@TThe Singer")).at(0, Text("@TSequencer")).at(0, Text("@IFirst info"));
  Track words;
  // A backslash starts a new paragraph and a slash a new line; at 10 ms a tick, tick 100 is 1 s
  // and a syllable follows every 0.5 s.
  words.at(100, Text("\\Twin")).at(150, Text("kle ")).at(200, Text("twin")).at(250, Text("kle"));
  words.at(300, Text("/lit")).at(350, Text("tle ")).at(400, Text("star"));
  words.at(900, Text("\\How ")).at(950, Text("I")).at(1200, kEndOfTrack);
  Track melody;
  // Lyric events in another track are dropped once Soft Karaoke text is found.
  melody.at(0, NoteOn(60)).at(0, Lyric("ignored: the Soft Karaoke text wins"));
  const KarSong song = ParseKar(Smf(1, 100, {conductor.chunk(), headers.chunk(), words.chunk(false), melody.chunk()}));
  const LyricDocument& doc = song.document;
  ExpectSane(doc, "soft karaoke");
  EXPECT_EQ(doc.title, "My Song");
  EXPECT_EQ(doc.artist, "The Singer");
  EXPECT_EQ(doc.language, "ENGL");
  EXPECT_EQ(doc.info, (std::vector<std::string>{"Sequencer", "First info"}));
  // The song ends at the end of track at tick 1200, which is 12 s.
  EXPECT_DOUBLE_EQ(song.length, 12.0);

  const struct {
    std::string text;
    double start, end;
    bool paragraph;
    std::size_t syllables;
  } expected[] = {
      {"Twinkle twinkle", 1.0, 3.0, true, 4},  // last syllable: until the next line
      {"little star", 3.0, 6.0, false, 3},     // last syllable: at most 2 s
      {"How I", 9.0, 11.5, true, 2},
  };
  ASSERT_EQ(doc.lines.size(), std::size(expected));
  for (std::size_t i = 0; i < doc.lines.size(); ++i) {
    EXPECT_EQ(doc.lines[i].text, expected[i].text);
    EXPECT_DOUBLE_EQ(doc.lines[i].start, expected[i].start) << i;
    EXPECT_DOUBLE_EQ(doc.lines[i].end, expected[i].end) << i;
    EXPECT_EQ(doc.lines[i].new_paragraph, expected[i].paragraph) << i;
    EXPECT_EQ(doc.lines[i].syllables.size(), expected[i].syllables) << i;
  }
  EXPECT_EQ(doc.lines[0].syllables[1].text, "kle ");
  EXPECT_DOUBLE_EQ(doc.lines[0].syllables[1].start, 1.5);
  EXPECT_DOUBLE_EQ(doc.lines[0].syllables[1].end, 2.0);
}

TEST(KarParser, LyricEventsBreakLinesAtMarks) {
  // 480 ticks a quarter at 120 bpm: 480 ticks are 0.5 s.
  Track t;
  // Each event is 0.5 s after the one before; a trailing carriage return or newline ends the line
  // after its syllable, a leading slash starts a new line and a leading backslash a new paragraph,
  // so que, the fourth event, starts at 1.5 s and fin, the eighth, at 3.5 s.
  const char* events[] = {"Ay, ", "lin", "da\r", "que ", "no", "/vuel", "vo\n", "\\fin"};
  for (std::uint32_t i = 0; i < std::size(events); ++i) t.at(480 * i, Lyric(events[i]));
  const KarSong song = ParseKar(Smf(0, 480, {t.chunk()}));
  ExpectSane(song.document, "lyric events");
  const auto& lines = song.document.lines;
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].text, "Ay, linda");
  EXPECT_EQ(lines[1].text, "que no");
  EXPECT_EQ(lines[2].text, "vuelvo");
  EXPECT_EQ(lines[3].text, "fin");
  EXPECT_DOUBLE_EQ(lines[1].start, 1.5);
  EXPECT_DOUBLE_EQ(lines[3].start, 3.5);
  EXPECT_TRUE(lines[3].new_paragraph);
  EXPECT_FALSE(lines[1].new_paragraph);
}

TEST(KarParser, LyricEventsOfTheBusiestTrack) {
  // A choir file: one lyric track per voice; the one with most syllables is shown.
  Track alto, soprano;
  alto.at(0, Lyric("ah ")).at(480, Lyric("ah"));
  soprano.at(0, Lyric("Glo")).at(240, Lyric("ri")).at(480, Lyric("a "));
  soprano.at(720, Lyric("in ")).at(960, Lyric("ex"));
  // The alto has two syllables and the soprano five, so only the soprano's words make the line.
  const KarSong song = ParseKar(Smf(1, 480, {alto.chunk(), soprano.chunk()}));
  ASSERT_EQ(song.document.lines.size(), 1u);
  EXPECT_EQ(song.document.lines[0].text, "Gloria in ex");
}

TEST(KarParser, PlainTextEventsAreWordsOnlyWhenThereAreMany) {
  // No karaoke marks, no lyric events: texts spread through the song are the words; the names
  // at tick 0 are not.
  Track words;
  words.at(0, Text("Piano")).at(0, Text("(c) someone"));
  const char* texts[] = {"Hap", "py ", "birth", "day\r", "to ", "you\r", "Hap", "py ", "birth", "day"};
  // Words start at tick 480, one every 0.5 s, so to, the fifth, starts at 2.5 s; the two names at
  // tick 0 are left out.
  for (std::uint32_t i = 0; i < std::size(texts); ++i) words.at(480 * (i + 1), Text(texts[i]));
  const KarSong song = ParseKar(Smf(0, 480, {words.chunk()}));
  ExpectSane(song.document, "plain texts");
  std::vector<std::string> got;
  for (const auto& line : song.document.lines) got.push_back(line.text);
  EXPECT_EQ(got, (std::vector<std::string>{"Happy birthday", "to you", "Happy birthday"}));
  EXPECT_DOUBLE_EQ(song.document.lines[1].start, 2.5);

  // A few texts (a title, a closing note) are not lyrics.
  Track notes;
  // Only three texts, two of them at tick 0: too few to be taken as words.
  notes.at(0, Text("Piano")).at(0, Text("Allegro")).at(4800, Text("Fine"));
  EXPECT_TRUE(ParseKar(Smf(0, 480, {notes.chunk()})).document.lines.empty());
}

TEST(KarParser, ChannelEventsRunningStatusAndSysexAreSteppedOver) {
  // Every kind of event between the words; a wrong length for any of them shifts the ticks or
  // loses the words after it.
  Track t;
  t.at(0, NoteOn(60));
  t.at(10, std::string("\x3E\x64", 2));                                        // running status note on
  t.at(20, std::string("\xC0\x05", 2));                                        // program change: one data byte
  t.at(30, std::string("\x06", 1));                                            // running status program change
  t.at(40, std::string("\xD0\x40", 2));                                        // channel pressure
  t.at(50, std::string("\xE0\x00\x40", 3));                                    // pitch bend
  t.at(60, std::string("\xF0", 1) + Vlq(3) + std::string("\x7E\x7F\xF7", 3));  // sysex
  t.at(70, std::string("\xF7", 1) + Vlq(2) + std::string("\x01\x02", 2));      // escape
  t.at(80, std::string("\x80\x3C\x00", 3));                                    // note off
  t.at(90, std::string("\x3E\x00", 2));                                        // running status note off
  t.at(100, Meta(0x7F, std::string(300, '\x11')));                             // sequencer-specific, long length
  t.at(480, Lyric("word"));
  t.at(960, NoteOn(62)).at(1440, std::string("\x3C\x00", 2));
  // Tick 480 is 0.5 s at the default tempo; the final running-status event at tick 1440, following
  // the note on at 960, sets the song's length to 1.5 s.
  const KarSong song = ParseKar(Smf(0, 480, {t.chunk()}));
  EXPECT_EQ(song.problem, "");
  ASSERT_EQ(song.document.lines.size(), 1u);
  EXPECT_DOUBLE_EQ(song.document.lines[0].start, 0.5);
  EXPECT_DOUBLE_EQ(song.length, 1.5);
}

TEST(KarParser, EncodingIsDetectedOverAllTheWords) {
  const struct {
    const char* name;
    std::vector<std::string> syllables;  // UTF-8, as they should come out
    text::Encoding encoding;
    std::vector<std::string> lines;
  } cases[] = {
      {"Big5",
       {"@T月亮代表我的心", "\\月亮", "代表", "/我的", "心 許"},
       text::Encoding::Big5,
       {"月亮代表", "我的心 許"}},
      {"GBK", {"@T成全", "\\看着", "你和她", "/走到", "我面前"}, text::Encoding::Gbk, {"看着你和她", "走到我面前"}},
      {"Latin-1", {"@TCanción", "\\Niño ", "corazón", "/él"}, text::Encoding::Latin1, {"Niño corazón", "él"}},
      {"UTF-8", {"@TGrüße", "\\Grüße ", "日本"}, text::Encoding::Utf8, {"Grüße 日本"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Track t;
    std::uint32_t tick = 0;
    // Each syllable is encoded in the case's code page and placed 100 ticks after the one before;
    // the first, an @T header, must read back as the UTF-8 title after its two-character @T.
    for (const auto& s : c.syllables) t.at(tick += 100, Text(Encoded(s, c.encoding)));
    const KarSong song = ParseKar(Smf(0, 480, {t.chunk()}));
    ExpectSane(song.document, c.name);
    EXPECT_EQ(song.document.title, c.syllables[0].substr(2));
    std::vector<std::string> got;
    for (const auto& line : song.document.lines) got.push_back(line.text);
    EXPECT_EQ(got, c.lines);
  }
}

TEST(KarParser, RmidWrapperIsOpened) {
  Track t;
  t.at(480, Lyric("hi"));
  const std::string smf = Smf(0, 480, {t.chunk()});
  // Writes v as four little-endian bytes, the byte order of RIFF size fields.
  const auto le = [](std::uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
  };
  // The RIFF size counts the RMID form type, the data chunk's id and its size field, 12 bytes in
  // all, plus the SMF itself.
  const std::string riff = "RIFF" + le(static_cast<std::uint32_t>(smf.size() + 12)) + "RMID" + "data" +
                           le(static_cast<std::uint32_t>(smf.size())) + smf;
  const KarSong song = ParseKar(riff);
  ASSERT_EQ(song.document.lines.size(), 1u);
  // Tick 480 at the default 0.5 s a quarter is 0.5 s, so the SMF inside the wrapper was read
  // whole.
  EXPECT_DOUBLE_EQ(song.document.lines[0].start, 0.5);
}

TEST(KarParser, BrokenFilesEndQuicklyAndSanely) {
  Track words;
  words.at(0, Text("@TT")).at(480, Text("\\la ")).at(960, Text("la"));
  const std::string good_track = words.chunk();
  // good is a 14-byte header chunk followed by one track chunk whose length field sits at bytes 18
  // to 21; the track-length case overwrites those four bytes.
  const std::string good = Smf(1, 480, {good_track});

  std::string ten_thousand_chunks;
  for (int i = 0; i < 10000; ++i) ten_thousand_chunks += Track().chunk();
  Track huge_deltas;
  // Ticks are computed in unsigned 32-bit arithmetic, so they grow by 0x0FFFFFFF and wrap around
  // after a few steps; the expected line count ties this case to both kMaxMidiTexts and
  // kMaxLineChars.
  for (int i = 0; i < 100000; ++i) huge_deltas.at(static_cast<std::uint32_t>(i) * 0x0FFFFFFFu, Lyric("x"));
  Track many_lines;
  // 60,000 line marks, one a tick, so the line count must stop at kMaxLines.
  for (std::uint32_t i = 0; i < 60000; ++i) many_lines.at(i, Lyric("/y"));
  // Keeps everything after the header's length field but claims a header of 0xFFFFFFF0 bytes, far
  // more than the file holds.
  std::string unbounded_header = "MThd" + testing::Be(0xFFFFFFF0u, 4) + good.substr(8);

  const struct {
    const char* name;
    std::string bytes;
    bool midi;
    std::size_t lines;  // expected number of lines
  } cases[] = {
      {"empty", "", false, 0},
      {"header only", "MThd", false, 0},
      {"not MIDI", "RIFF1234WAVEfmt ", false, 0},
      {"claims 10,000 tracks, has one", Smf(1, 480, {good_track}, 10000), true, 1},
      {"no track", Smf(1, 480, {}), true, 0},
      {"10,000 empty tracks", Smf(1, 480, {ten_thousand_chunks}, 10000), true, 0},
      {"track length past the end", good.substr(0, 18) + "\xFF\xFF\xFF\xFF" + good.substr(22), true, 1},
      {"truncated in the middle of a text", good.substr(0, good.size() - 9), true, 1},
      {"five-byte delta time", Smf(0, 480, {Track().at(0, Lyric("ok")).raw("\x81\x81\x81\x81\x01").chunk()}), true, 1},
      {"data byte without status",
       Smf(0, 480, {Track().at(0, Lyric("ok")).raw(std::string("\x00\x40\x40", 3)).chunk()}), true, 1},
      {"meta length past the end",
       Smf(0, 480, {Track().at(0, Lyric("ok")).raw(std::string("\x00\xFF\x05\x8F\xFF\xFF\x7Fzz", 9)).chunk(false)}),
       true, 1},
      {"100 KB text event", Smf(0, 480, {Track().at(0, Lyric(std::string(100000, 'w'))).chunk()}), true, 1},
      {"huge delta times", Smf(0, 480, {huge_deltas.chunk()}), true, kMaxMidiTexts / kMaxLineChars},
      {"60,000 lines", Smf(0, 480, {many_lines.chunk()}), true, kMaxLines},
      {"division 0", Smf(0, 0, {good_track}), true, 1},
      {"header length beyond the file", unbounded_header, true, 0},
      {"chunk of unknown type first", Smf(1, 480, {"XFIR" + testing::Be(4, 4) + "abcd", good_track}), true, 1},
  };
  // Every case must end with a sane document and a finite length; midi says whether the bytes were
  // taken as MIDI at all, so bad headers give false while damaged tracks still give true and keep
  // the lines read before the damage.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const KarSong song = ParseKar(c.bytes);
    EXPECT_EQ(song.midi, c.midi);
    ExpectSane(song.document, c.name);
    EXPECT_EQ(song.document.lines.size(), c.lines);
    EXPECT_TRUE(std::isfinite(song.length));
  }

  // Random bytes after a valid header: whatever they hold, the reader ends with a sane result.
  std::mt19937 rng(11);
  // The fixed seed makes the 200 rounds the same on every run; each body of 1 to 4000 random bytes
  // is wrapped in a track chunk whose length matches it.
  for (int round = 0; round < 200; ++round) {
    std::string body(1 + rng() % 4000, '\0');
    for (char& ch : body) ch = static_cast<char>(rng());
    // Odd rounds overwrite up to four leading bytes with one fixed event start, so half the rounds
    // begin with a well-formed prefix and the rest begin at random.
    if (round % 2) body.replace(0, std::min<std::size_t>(body.size(), 4), "\x00\xFF\x05\x03");
    const std::string bytes = Smf(1, 96, {"MTrk" + testing::Be(static_cast<std::uint32_t>(body.size()), 4) + body});
    ExpectSane(ParseKar(bytes).document, "random round " + std::to_string(round));
  }
}

TEST(MidiScan, TrackCountAndTextsAreBounded) {
  std::string chunks;
  for (int i = 0; i < 1000; ++i) chunks += Track().at(0, Text("t")).chunk();
  // 1000 track chunks with one text each under a header claiming 65535 tracks: both the tracks
  // read and the texts kept stop at kMaxMidiTracks.
  const MidiScan scan = ScanMidi(Smf(1, 480, {chunks}, 65535));
  EXPECT_EQ(scan.tracks, kMaxMidiTracks);
  EXPECT_EQ(scan.texts.size(), kMaxMidiTracks);

  // A 5000-byte text is kept but cut to kMaxMidiTextBytes.
  const MidiScan long_text = ScanMidi(Smf(0, 480, {Track().at(0, Text(std::string(5000, 'a'))).chunk()}));
  ASSERT_EQ(long_text.texts.size(), 1u);
  EXPECT_EQ(long_text.texts[0].bytes.size(), kMaxMidiTextBytes);
}

}  // namespace
}  // namespace vocari::lyrics
