/*
 * Turns a MIDI file's text and lyric events into a timed LyricDocument. KarReader::read scans the
 * file once and converts ticks to seconds through the tempo map. It then picks one source of
 * words: Soft Karaoke texts, else the busiest lyric track, else plain text events after tick 0.
 * One encoding is detected over headers and words together, then the "@" headers are read and
 * lines are built within the line, line-count and character caps. Each syllable is timed last.
 * headers_ points into the scan local to read, so each KarReader serves a single read.
 */
#include "playback/lyrics/kar_parser.h"

#include <algorithm>

#include "playback/lyrics/lyric_text.h"
#include "playback/lyrics/midi_file.h"

namespace vocari::lyrics {
namespace {

// One text or lyric event with its markers taken off.
struct Piece {
  double time = 0;
  std::string bytes;
  bool break_before = false;
  bool paragraph = false;
  bool break_after = false;
};

// Text events taken as words in a file without karaoke marks or lyric events.
constexpr std::size_t kMinPlainTextWords = 8;

bool is_line_mark(char c) { return c == '/' || c == '\\' || c == '\r' || c == '\n'; }

std::string without_line_ends(std::string s) {
  std::erase_if(s, [](char c) { return c == '\r' || c == '\n'; });
  return s;
}

// Soft Karaoke: one leading "/" or "\".
Piece soft_karaoke_piece(std::string_view bytes, double time) {
  Piece p;
  p.time = time;
  // Only the first character counts as a mark, so "//la" keeps "/la" as its text.
  if (!bytes.empty() && (bytes.front() == '/' || bytes.front() == '\\')) {
    p.break_before = true;
    p.paragraph = bytes.front() == '\\';
    bytes.remove_prefix(1);
  }
  p.bytes = without_line_ends(std::string(bytes));
  return p;
}

// Lyric events: any run of marks in front, CR or LF at the end.
Piece lyric_piece(std::string_view bytes, double time) {
  Piece p;
  p.time = time;
  // Every leading mark counts, and a backslash anywhere in the run makes a paragraph: "\r\\la"
  // gives break_before, paragraph and the text "la".
  while (!bytes.empty() && is_line_mark(bytes.front())) {
    p.break_before = true;
    p.paragraph = p.paragraph || bytes.front() == '\\';
    bytes.remove_prefix(1);
  }
  while (!bytes.empty() && (bytes.back() == '\r' || bytes.back() == '\n')) {
    p.break_after = true;
    bytes.remove_suffix(1);
  }
  p.bytes = without_line_ends(std::string(bytes));
  return p;
}

bool is_space(char c) { return c == ' ' || c == '\t'; }

// Spaces at the line's two ends go; syllables left empty go with them.
void trim_line(LyricLine& line) {
  auto& s = line.syllables;
  while (!s.empty()) {
    auto& t = s.front().text;
    // On an all-space text find_first_not_of gives npos, and the min caps the erase at the text's
    // size, so the text empties and its syllable is removed.
    t.erase(0, std::min(t.size(), t.find_first_not_of(" \t")));
    if (!t.empty()) break;
    s.erase(s.begin());
  }
  while (!s.empty()) {
    auto& t = s.back().text;
    while (!t.empty() && is_space(t.back())) t.pop_back();
    if (!t.empty()) break;
    s.pop_back();
  }
}

class KarReader {
 public:
  KarSong read(std::string_view bytes) {
    const MidiScan scan = ScanMidi(bytes);
    // midi and problem are filled even when the scan fails; the song then has no lines.
    song_.midi = scan.ok;
    song_.problem = scan.problem;
    if (!scan.ok) return std::move(song_);
    const TempoMap tempo(scan.division, scan.tempos);
    song_.length = tempo.Seconds(scan.last_tick);
    song_.document.length = song_.length;

    std::vector<Piece> pieces = pick_words(scan, tempo);
    std::string all;
    for (const auto* h : headers_) all += h->bytes;
    for (const auto& p : pieces) all += p.bytes;
    // The encoding is chosen before anything is decoded, from header and word bytes together, so
    // all of them share one decoder.
    LyricDecoder decode(DetectLyricEncoding(all, true));
    read_headers(decode);
    build_lines(pieces, decode);
    time_lines();
    return std::move(song_);
  }

 private:
  // Soft Karaoke text when the file has it, otherwise the lyric events of the track that has
  // most of them (a choir file has one lyric track per voice).
  std::vector<Piece> pick_words(const MidiScan& scan, const TempoMap& tempo) {
    struct Counts {
      std::size_t marks = 0, texts = 0, lyrics = 0, later_texts = 0;
    };
    // There is always at least one slot, so counts.size() - 1 is valid even with no tracks; texts
    // naming a track past the end count to the last slot.
    std::vector<Counts> counts(std::max<std::size_t>(scan.tracks, 1));
    bool soft_karaoke = false;
    for (const MidiText& t : scan.texts) {
      Counts& c = counts[std::min<std::size_t>(t.track, counts.size() - 1)];
      if (t.type == 0x05) {
        ++c.lyrics;
      } else if (t.bytes.starts_with('@')) {
        soft_karaoke = true;
        headers_.push_back(&t);
      } else {
        ++c.texts;
        if (t.tick > 0) ++c.later_texts;
        if (t.bytes.starts_with('/') || t.bytes.starts_with('\\')) {
          ++c.marks;
          soft_karaoke = true;
        }
      }
    }
    // Returns the track with the largest key; ties keep the lower index, so track 0 wins when all
    // keys are equal.
    const auto best = [&](auto key) {
      std::size_t track = 0;
      for (std::size_t i = 1; i < counts.size(); ++i) {
        if (key(counts[i]) > key(counts[track])) track = i;
      }
      return track;
    };
    std::uint8_t type = 0;
    std::size_t track = 0;
    if (soft_karaoke) {
      track = best([](const Counts& c) { return std::pair(c.marks, c.texts); });
      // A winning track with no text events falls through to lyric events.
      if (counts[track].texts > 0) type = 0x01;
    }
    if (type == 0) {
      track = best([](const Counts& c) { return c.lyrics; });
      if (counts[track].lyrics > 0) type = 0x05;
    }
    // Neither: words as plain text events spread through the song (names and notes sit at
    // tick 0 and are few), read like lyric events.
    bool plain_text = false;
    if (type == 0) {
      track = best([](const Counts& c) { return c.later_texts; });
      // A track with 8 text events after tick 0 is read as words; one with 7 is not.
      if (counts[track].later_texts >= kMinPlainTextWords) {
        type = 0x01;
        plain_text = true;
      }
    }
    std::vector<Piece> pieces;
    if (type == 0) return pieces;
    for (const MidiText& t : scan.texts) {
      if (t.track != track || t.type != type || (type == 0x01 && t.bytes.starts_with('@'))) continue;
      if (plain_text && t.tick == 0) continue;
      const double time = tempo.Seconds(t.tick);
      pieces.push_back(type == 0x01 && !plain_text ? soft_karaoke_piece(t.bytes, time) : lyric_piece(t.bytes, time));
    }
    return pieces;
  }

  void read_headers(LyricDecoder& decode) {
    int titles = 0;
    for (const MidiText* h : headers_) {
      // A header needs "@" and its kind letter; the value begins after them.
      if (h->bytes.size() < 2) continue;
      const char kind = h->bytes[1];
      std::string value = decode(without_line_ends(h->bytes.substr(2)));
      value.erase(0, std::min(value.size(), value.find_first_not_of(" \t")));
      while (!value.empty() && is_space(value.back())) value.pop_back();
      value = std::string(CapChars(value, kMaxLineChars));
      if (value.empty()) continue;
      if (kind == 'T') {
        ++titles;
        if (titles == 1) {
          song_.document.title = value;
        } else if (titles == 2) {
          song_.document.artist = value;
        } else {
          song_.document.info.push_back(value);
        }
      } else if (kind == 'L') {
        song_.document.language = value;
      } else if (kind != 'K' && kind != 'V' && song_.document.info.size() < 64) {
        song_.document.info.push_back(value);
      }
    }
  }

  void build_lines(const std::vector<Piece>& pieces, LyricDecoder& decode) {
    auto& lines = song_.document.lines;
    // Starting with a pending break makes the first text open the first line; marks on empty
    // pieces carry over until text arrives.
    bool pending_break = true;
    bool pending_paragraph = false;
    std::size_t line_chars = 0;
    std::size_t total_chars = 0;
    for (const Piece& p : pieces) {
      pending_break = pending_break || p.break_before;
      pending_paragraph = pending_paragraph || p.paragraph;
      std::string text = decode(p.bytes);
      if (!text.empty()) {
        // A line that reached kMaxLineChars continues on a new line; new_paragraph is still set
        // only by a pending paragraph mark.
        if (pending_break || line_chars >= kMaxLineChars) {
          if (lines.size() >= kMaxLines) break;
          lines.emplace_back();
          lines.back().new_paragraph = pending_paragraph;
          line_chars = 0;
        }
        text = std::string(CapChars(text, kMaxLineChars - line_chars));
        const std::size_t chars = CharCount(text);
        // Crossing the document cap ends reading, and the syllable that would cross it is dropped
        // whole.
        if (total_chars + chars > kMaxDocumentChars) break;
        line_chars += chars;
        total_chars += chars;
        lines.back().syllables.push_back(Syllable{std::move(text), p.time, p.time});
        pending_break = false;
        pending_paragraph = false;
      }
      // A line end after this piece breaks before the next text, even when this piece decoded to
      // nothing.
      pending_break = pending_break || p.break_after;
    }
    // Trimming comes after building, and lines left empty are removed, so time_lines can rely on
    // front() and back().
    for (auto& line : lines) trim_line(line);
    std::erase_if(lines, [](const LyricLine& l) { return l.syllables.empty(); });
  }

  void time_lines() {
    auto& lines = song_.document.lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      auto& s = lines[i].syllables;
      // Each syllable ends where the next one of its line starts.
      for (std::size_t j = 0; j + 1 < s.size(); ++j) s[j].end = s[j + 1].start;
      Syllable& last = s.back();
      // For example, with the last syllable at 10.0 s: if the next line starts at 11.5 it ends at
      // 11.5; if the next line starts at 14 it ends at 12.0; if this is the last line and the song
      // is 11 s long, it ends at 11.
      double limit = last.start + kKarLastSyllableSeconds;
      if (i + 1 < lines.size()) {
        limit = std::min(limit, lines[i + 1].syllables.front().start);
      } else if (song_.length > last.start) {
        limit = std::min(limit, song_.length);
      }
      // The max keeps end at or after start when a limit falls earlier.
      last.end = std::max(last.start, limit);
      lines[i].start = s.front().start;
      lines[i].end = last.end;
      // Syllables are joined with nothing between them; any spaces come from the events
      // themselves.
      for (const auto& syllable : s) lines[i].text += syllable.text;
    }
  }

  KarSong song_;
  std::vector<const MidiText*> headers_;
};

}  // namespace

KarSong ParseKar(std::string_view bytes) { return KarReader().read(bytes); }

std::optional<KarSong> LoadKarFile(const std::filesystem::path& path) {
  const auto bytes = ReadFileBounded(path, kMaxMidiBytes);
  // nullopt only when the read gives nothing; unreadable MIDI still yields a KarSong with midi
  // false.
  if (!bytes) return std::nullopt;
  return ParseKar(*bytes);
}

}  // namespace vocari::lyrics
