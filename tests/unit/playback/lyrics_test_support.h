#pragma once
// Shared by the lyric tests: the invariants every parsed document keeps, and a writer of small
// Standard MIDI Files so KAR cases are built in the test, byte by byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "playback/lyrics/lyrics.h"
#include "util/text_encoding.h"

namespace vocari::lyrics::testing {

// Lines in time order and not overlapping, valid UTF-8 within the bounds, and each line's text
// is exactly its syllables, in order inside the line.
inline void ExpectSane(const LyricDocument& doc, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_LE(doc.lines.size(), kMaxLines);
  EXPECT_TRUE(text::valid_utf8(doc.title) && text::valid_utf8(doc.artist) && text::valid_utf8(doc.album));
  std::size_t total = 0;
  for (std::size_t i = 0; i < doc.lines.size(); ++i) {
    const LyricLine& line = doc.lines[i];
    SCOPED_TRACE("line " + std::to_string(i));
    ASSERT_TRUE(text::valid_utf8(line.text));
    EXPECT_FALSE(line.text.empty());
    EXPECT_LE(text::count_chars(line.text), kMaxLineChars);
    total += text::count_chars(line.text);
    EXPECT_GE(line.start, 0.0);
    EXPECT_LE(line.start, line.end);
    if (i + 1 < doc.lines.size()) {
      EXPECT_LE(line.start, doc.lines[i + 1].start);
      EXPECT_LE(line.end, doc.lines[i + 1].start);
    }
    std::string joined;
    double last = line.start;
    for (const Syllable& s : line.syllables) {
      joined += s.text;
      EXPECT_GE(s.start, last);
      EXPECT_LE(s.start, s.end);
      EXPECT_LE(s.end, line.end);
      last = s.start;
    }
    EXPECT_EQ(joined, line.text);
  }
  EXPECT_LE(total, kMaxDocumentChars);
}

// ---- Standard MIDI File writer ----

inline std::string Vlq(std::uint32_t v) {
  std::string out(1, static_cast<char>(v & 0x7F));
  while (v >>= 7) out.insert(out.begin(), static_cast<char>(0x80 | (v & 0x7F)));
  return out;
}

inline std::string Be(std::uint32_t v, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

inline std::string Meta(std::uint8_t type, const std::string& data) {
  return std::string{'\xFF', static_cast<char>(type)} + Vlq(static_cast<std::uint32_t>(data.size())) + data;
}
inline std::string Tempo(std::uint32_t micros_per_quarter) { return Meta(0x51, Be(micros_per_quarter, 3)); }
inline std::string Text(const std::string& s) { return Meta(0x01, s); }
inline std::string Lyric(const std::string& s) { return Meta(0x05, s); }
inline std::string NoteOn(int key) { return std::string{'\x90', static_cast<char>(key), '\x64'}; }

// A track from (absolute tick, event bytes) in tick order; the end-of-track event is added.
class Track {
 public:
  Track& at(std::uint32_t tick, const std::string& event) {
    body_ += Vlq(tick - last_) + event;
    last_ = tick;
    return *this;
  }
  // Raw bytes, for events the helpers do not cover (running status, broken data).
  Track& raw(const std::string& bytes) {
    body_ += bytes;
    return *this;
  }
  std::string chunk(bool end_of_track = true) const {
    const std::string body = end_of_track ? body_ + Vlq(0) + Meta(0x2F, "") : body_;
    return "MTrk" + Be(static_cast<std::uint32_t>(body.size()), 4) + body;
  }

 private:
  std::string body_;
  std::uint32_t last_ = 0;
};

inline std::string Smf(int format, std::uint16_t division, const std::vector<std::string>& chunks,
                       int claimed_tracks = -1) {
  const auto tracks =
      static_cast<std::uint32_t>(claimed_tracks >= 0 ? claimed_tracks : static_cast<int>(chunks.size()));
  std::string out = "MThd" + Be(6, 4) + Be(static_cast<std::uint32_t>(format), 2) + Be(tracks, 2) + Be(division, 2);
  for (const auto& c : chunks) out += c;
  return out;
}

// Text converted for a file: UTF-8 given, bytes in `encoding` returned.
inline std::string Encoded(const std::string& utf8, text::Encoding encoding) {
  auto bytes = text::from_utf8(utf8, encoding);
  EXPECT_TRUE(bytes.has_value()) << utf8;
  return bytes.value_or("");
}

}  // namespace vocari::lyrics::testing
