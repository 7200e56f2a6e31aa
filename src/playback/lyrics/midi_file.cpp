/*
 * Scans a Standard MIDI File, bare or inside a RIFF RMID wrapper, for header format and division,
 * tempo changes, text and lyric meta events at absolute ticks, and the last tick. ScanMidi walks
 * the chunks and hands each MTrk body to scan_track. scan_track reads through Cursor, which stops
 * at the end of its bytes instead of reading past it. An event counter shared by all tracks caps
 * the total work; only the first problem is recorded, and everything read before it is kept.
 * TempoMap then turns ticks into seconds from the division and the collected tempos.
 */
#include "playback/lyrics/midi_file.h"

#include <algorithm>

namespace vocari::lyrics {
namespace {

class Cursor {
 public:
  explicit Cursor(std::string_view bytes) : bytes_(bytes) {}
  bool empty() const { return pos_ >= bytes_.size(); }
  std::size_t left() const { return bytes_.size() - pos_; }
  // Callers must check empty() first; byte() does.
  std::uint8_t peek() const { return static_cast<std::uint8_t>(bytes_[pos_]); }
  bool byte(std::uint8_t& out) {
    if (empty()) return false;
    out = peek();
    ++pos_;
    return true;
  }
  // Variable-length quantity: at most four bytes (28 bits), as the format allows.
  bool vlq(std::uint32_t& out) {
    out = 0;
    for (int i = 0; i < 4; ++i) {
      std::uint8_t b = 0;
      if (!byte(b)) return false;
      // Seven bits per byte, high bit set on every byte but the last: 0x81 0x00 gives 128.
      out = (out << 7) | (b & 0x7F);
      if (!(b & 0x80)) return true;
    }
    // A fourth byte with its high bit still set is malformed.
    return false;
  }
  std::string_view take(std::size_t n) {
    // A short read shortens the result instead of failing; callers compare its size with what they
    // asked for.
    n = std::min(n, left());
    const std::string_view s = bytes_.substr(pos_, n);
    pos_ += n;
    return s;
  }
  bool skip(std::size_t n) {
    if (n > left()) return false;
    pos_ += n;
    return true;
  }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

// Needs at least four bytes; every caller checks the size before slicing.
std::uint32_t be32(std::string_view s) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<std::uint8_t>(s[i]);
  return v;
}

std::uint32_t le32(std::string_view s) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(s[i]);
  return v;
}

// The SMF inside a RIFF "RMID" file: the payload of its "data" chunk.
std::string_view unwrap_rmid(std::string_view bytes) {
  // Anything that is not RIFF with form type RMID is returned unchanged.
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "RMID") return bytes;
  std::size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    const std::uint32_t size = le32(bytes.substr(pos + 4, 4));
    if (bytes.substr(pos, 4) == "data")
      return bytes.substr(pos + 8, std::min<std::size_t>(size, bytes.size() - pos - 8));
    // RIFF chunks are padded to an even length, so an odd size skips one more byte.
    pos += 8 + static_cast<std::size_t>(size) + (size & 1);
  }
  return bytes;
}

void note_problem(MidiScan& scan, std::string text) {
  // Only the first problem is kept; later calls leave it alone.
  if (scan.problem.empty()) scan.problem = std::move(text);
}

// Data bytes that follow a channel status.
int channel_data_bytes(std::uint8_t status) {
  const std::uint8_t kind = status & 0xF0;
  // Program change (0xC0) and channel pressure (0xD0) take one data byte; every other channel
  // message takes two.
  return (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
}

// Ticks are absolute within each track and restart at 0; `events` carries over between tracks for
// the shared cap.
void scan_track(std::string_view body, std::uint16_t track, MidiScan& scan, std::size_t& events) {
  Cursor in(body);
  std::uint64_t tick = 0;
  std::uint8_t running = 0;
  while (!in.empty()) {
    if (++events > kMaxMidiEvents) {
      note_problem(scan, "too many events");
      break;
    }
    std::uint32_t delta = 0;
    if (!in.vlq(delta)) {
      note_problem(scan, "bad delta time");
      break;
    }
    tick += delta;
    std::uint8_t status = 0;
    if (!in.byte(status)) break;
    if (status < 0x80) {
      // Running status: this byte is the first data byte of a repeat of the last channel event.
      if (running == 0) {
        note_problem(scan, "data byte without status");
        break;
      }
      // The byte already read was the first data byte, so one fewer is skipped.
      if (!in.skip(channel_data_bytes(running) - 1)) break;
    } else if (status == 0xFF) {
      std::uint8_t type = 0;
      std::uint32_t length = 0;
      if (!in.byte(type) || !in.vlq(length)) break;
      const std::string_view data = in.take(length);
      if (data.size() < length) note_problem(scan, "meta event past the end of its track");
      // End of track (0x2F) stops this track even if bytes remain after it.
      if (type == 0x2F) {
        scan.last_tick = std::max(scan.last_tick, tick);
        return;
      }
      // Set tempo: a 24-bit big-endian count of microseconds per quarter note.
      if (type == 0x51 && data.size() >= 3) {
        const std::uint32_t tempo = static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[0])) << 16 |
                                    static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[1])) << 8 |
                                    static_cast<std::uint8_t>(data[2]);
        if (tempo == 0) {
          note_problem(scan, "tempo 0 ignored");
        } else if (scan.tempos.size() < kMaxMidiTempos) {
          scan.tempos.push_back(TempoChange{tick, tempo});
        }
      } else if ((type == 0x01 || type == 0x05) && scan.texts.size() < kMaxMidiTexts) {
        scan.texts.push_back(MidiText{tick, type, track, std::string(data.substr(0, kMaxMidiTextBytes))});
      }
    } else if (status == 0xF0 || status == 0xF7) {
      // System exclusive: a VLQ length, then that many bytes to skip.
      std::uint32_t length = 0;
      if (!in.vlq(length) || !in.skip(length)) break;
    } else if (status >= 0xF0) {
      // System common and real-time messages do not belong in a file; step over them.
      const int data = status == 0xF2 ? 2 : (status == 0xF1 || status == 0xF3) ? 1 : 0;
      if (!in.skip(data)) break;
    } else {
      // Only channel messages set running status; meta and sysex events leave it as it was.
      running = status;
      if (!in.skip(channel_data_bytes(status))) break;
    }
    scan.last_tick = std::max(scan.last_tick, tick);
  }
  // Also reached after a break on truncated input, so last_tick covers events read up to that
  // point.
  scan.last_tick = std::max(scan.last_tick, tick);
}

}  // namespace

MidiScan ScanMidi(std::string_view bytes) {
  MidiScan scan;
  // The size cap applies before unwrapping, so an RMID payload is cut to the same bound.
  bytes = unwrap_rmid(bytes.substr(0, kMaxMidiBytes));
  if (bytes.size() < 14 || bytes.substr(0, 4) != "MThd") {
    scan.problem = "not a MIDI file";
    return scan;
  }
  const std::uint32_t header_length = be32(bytes.substr(4, 4));
  if (header_length < 6) {
    scan.problem = "MIDI header too short";
    return scan;
  }
  scan.ok = true;
  scan.format = (static_cast<std::uint8_t>(bytes[8]) << 8) | static_cast<std::uint8_t>(bytes[9]);
  scan.division =
      static_cast<std::uint16_t>((static_cast<std::uint8_t>(bytes[12]) << 8) | static_cast<std::uint8_t>(bytes[13]));
  // The header body starts at offset 8 and may be longer than its six defined bytes; the extra
  // bytes are skipped.
  std::size_t pos = 8 + static_cast<std::size_t>(std::min<std::uint32_t>(header_length, bytes.size()));
  std::size_t events = 0;
  while (pos + 8 <= bytes.size() && scan.tracks < kMaxMidiTracks) {
    const std::string_view id = bytes.substr(pos, 4);
    const std::size_t length = be32(bytes.substr(pos + 4, 4));
    const std::size_t available = bytes.size() - pos - 8;
    // A truncated chunk is noted, but the bytes it does have are still scanned.
    if (length > available) note_problem(scan, "chunk past the end of the file");
    const std::string_view body = bytes.substr(pos + 8, std::min(length, available));
    // The track number counts MTrk chunks only, in file order.
    if (id == "MTrk") scan_track(body, static_cast<std::uint16_t>(scan.tracks++), scan, events);
    // Other chunk types are skipped, as the format asks.
    pos += 8 + body.size();
  }
  if (scan.tracks == 0) note_problem(scan, "no track");
  return scan;
}

TempoMap::TempoMap(std::uint16_t division, std::vector<TempoChange> tempos) {
  if (division & 0x8000) {
    // SMPTE: the high byte is minus the frames per second (29 means 29.97 drop-frame).
    const int fps = -static_cast<std::int8_t>(division >> 8);
    const int ticks_per_frame = division & 0xFF;
    const double frames = fps == 29 ? 29.97 : fps;
    if (fps > 0 && ticks_per_frame > 0) {
      // Constant rate: for example, 25 fps with 40 ticks per frame gives 1/1000 s per tick.
      segments_.push_back(Segment{0, 0.0, 1.0 / (frames * ticks_per_frame)});
      return;
    }
    // An unusable SMPTE division falls back to 96 ticks per quarter, as does a division of 0.
    division = 0;
  }
  const double ticks_per_quarter = division == 0 ? 96.0 : division;
  std::stable_sort(tempos.begin(), tempos.end(),
                   [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
  // The first segment, at tick 0, always exists, so Seconds() can find a segment for any tick.
  segments_.push_back(Segment{0, 0.0, kDefaultMicrosPerQuarter / 1e6 / ticks_per_quarter});
  for (const TempoChange& change : tempos) {
    const double per_tick = change.micros_per_quarter / 1e6 / ticks_per_quarter;
    Segment& last = segments_.back();
    if (change.tick == last.tick) {
      last.seconds_per_tick = per_tick;  // the later of two changes at one tick wins
    } else {
      // Example: at 480 ticks per quarter, 600000 µs per quarter from tick 0 is 0.00125 s per
      // tick, so a change at tick 960 begins at 1.2 s.
      const double seconds = last.seconds + static_cast<double>(change.tick - last.tick) * last.seconds_per_tick;
      segments_.push_back(Segment{change.tick, seconds, per_tick});
    }
  }
}

double TempoMap::Seconds(std::uint64_t tick) const {
  // The first segment with a tick above `tick`; the one before it is always present, because
  // segments start at tick 0.
  auto it = std::upper_bound(segments_.begin(), segments_.end(), tick,
                             [](std::uint64_t t, const Segment& s) { return t < s.tick; });
  const Segment& s = *std::prev(it);
  return s.seconds + static_cast<double>(tick - s.tick) * s.seconds_per_tick;
}

}  // namespace vocari::lyrics
