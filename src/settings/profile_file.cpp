#include "settings/profile_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <memory>
#include <utility>

#include "util/text_encoding.h"

namespace vocari::settings {
namespace {

using text::Encoding;

constexpr std::string_view kBlanks = " \t";

std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(kBlanks);
  return s.substr(first, last - first + 1);
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

bool is_ascii(std::string_view s) {
  for (const char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

enum class LineKind { Blank, Comment, Section, Key, Other };

// One line of the file: raw bytes [begin, end) without the line break.
struct Line {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t next = 0;  // where the following line starts
  bool has_lf = false;   // ends in '\n' (false only for the last line)
  bool has_cr = false;   // '\r' before the '\n'
  LineKind kind = LineKind::Other;
};

// The file as read. Lines are told apart by plain ASCII bytes, which mean the same in every
// supported encoding: the first non-blank byte ('[' section, ';' comment; a Big5 lead byte is
// never either) and '=' (never part of a Big5 or UTF-8 multi-byte character). So a line that
// cannot be decoded still ends or starts a section. Lines are walked, not stored, and text is
// decoded only where a name has to be compared or a value returned.
struct Document {
  std::string bytes;
  bool exists = false;
  bool truncated = false;  // the file is longer than kMaxFileBytes
  bool has_bom = false;
  Encoding encoding = Encoding::Utf8;  // of the lines: Utf8 or Big5
  // The file's own encoding when it differs from that of the lines: a UTF-16 file's lines
  // are held as UTF-8 and encoded back when written.
  Encoding file_encoding = Encoding::Utf8;
  bool lossy = false;  // some bytes could not be decoded: the file must not be rewritten
  std::unique_ptr<text::Decoder> decoder;

  std::size_t first_line() const { return has_bom ? text::bom(Encoding::Utf8Bom).size() : 0; }
  bool at_end(std::size_t pos) const { return pos >= bytes.size(); }
  Line line_at(std::size_t pos) const;

  std::string_view raw(const Line& line) const {
    return std::string_view(bytes).substr(line.begin, line.end - line.begin);
  }
  // The line cut by the size cap may end inside a character.
  bool is_cut(const Line& line) const { return truncated && line.end == bytes.size(); }

  // piece_is_cut: the piece ends where the size cap cut the file; the bytes of a cut
  // character (at most 3) are then dropped.
  std::optional<std::string> decode(std::string_view piece, bool piece_is_cut = false) const {
    if (is_ascii(piece)) return std::string(piece);
    auto decoded = (*decoder)(piece);
    for (std::size_t drop = 1; !decoded && piece_is_cut && drop <= 3 && drop < piece.size(); ++drop) {
      decoded = (*decoder)(piece.substr(0, piece.size() - drop));
    }
    return decoded;
  }
};

LineKind kind_of(std::string_view raw) {
  const std::string_view content = trim(raw);
  if (content.empty()) return LineKind::Blank;
  if (content.front() == ';') return LineKind::Comment;
  if (content.front() == '[') return LineKind::Section;
  if (content.find('=') != std::string_view::npos) return LineKind::Key;
  return LineKind::Other;
}

Line Document::line_at(std::size_t pos) const {
  const std::string_view all = bytes;
  Line line;
  line.begin = pos;
  const auto lf = all.find('\n', pos);
  line.has_lf = lf != std::string_view::npos;
  line.end = line.has_lf ? lf : all.size();
  line.next = line.has_lf ? lf + 1 : all.size();
  if (line.has_lf && line.end > line.begin && all[line.end - 1] == '\r') {
    line.has_cr = true;
    --line.end;
  }
  line.kind = kind_of(raw(line));
  return line;
}

// Reads at most kMaxFileBytes (plus a little to notice a longer file). nullopt when the file
// exists but cannot be read. Only regular files are read: the type is checked on the opened
// descriptor, and the open does not wait, so a FIFO (or anything swapped in meanwhile) can
// never block start-up.
std::optional<Document> read_document(const std::filesystem::path& file) {
  Document doc;
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return doc;
    return std::nullopt;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  // In chunks: a definition file is small, and it is read once per key.
  char chunk[16 * 1024];
  bool failed = false;
  while (doc.bytes.size() <= ProfileFile::kMaxFileBytes) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failed = true;
    if (got <= 0) break;
    doc.bytes.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);
  if (failed) return std::nullopt;
  doc.exists = true;
  if (doc.bytes.size() > ProfileFile::kMaxFileBytes) {
    doc.truncated = true;
    doc.bytes.resize(ProfileFile::kMaxFileBytes);  // the last line is kept, cut short
  }
  return doc;
}

bool is_high_surrogate(std::string_view unit, bool little_endian) {
  const auto hi = static_cast<unsigned char>(unit[little_endian ? 1 : 0]);
  return hi >= 0xD8 && hi <= 0xDB;
}

// A UTF-16 file (with BOM) is worked on as UTF-8 and encoded back when written. A line that
// does not decode (a lone surrogate) becomes one stray byte: it is no key and matches no
// section, and the file is then never rewritten, since that line could not be put back.
void decode_utf16(Document& doc, Encoding encoding) {
  const bool little_endian = encoding == Encoding::Utf16LeBom;
  std::string_view units = std::string_view(doc.bytes).substr(text::bom(encoding).size());
  units = units.substr(0, units.size() & ~std::size_t{1});
  if (doc.truncated && units.size() >= 2 && is_high_surrogate(units.substr(units.size() - 2), little_endian)) {
    units.remove_suffix(2);  // the cap cut a character in two
  }
  text::Decoder decoder(encoding);
  std::string utf8;
  if (auto whole = decoder(units)) {
    utf8 = std::move(*whole);
  } else {
    const std::string_view lf = little_endian ? std::string_view("\n\0", 2) : std::string_view("\0\n", 2);
    for (std::size_t pos = 0; pos < units.size();) {
      std::size_t end = pos;
      while (end < units.size() && units.substr(end, 2) != lf) end += 2;
      const bool has_lf = end < units.size();
      auto line = decoder(units.substr(pos, end - pos));
      utf8 += line ? *line : std::string("\xFF");
      if (!line) doc.lossy = true;
      if (has_lf) utf8 += '\n';
      pos = has_lf ? end + 2 : end;
    }
  }
  if (units.size() + text::bom(encoding).size() != doc.bytes.size() && !doc.truncated) doc.lossy = true;  // odd byte
  doc.bytes = std::move(utf8);
  doc.file_encoding = encoding;
}

// UTF-8 when the file is clean UTF-8, Big5 when it is clean Big5; a damaged file goes with the
// encoding more of its non-ASCII lines decode in (judged on the first kSample of them), and
// its undecodable lines are then skipped.
Encoding choose_encoding(const Document& doc) {
  if (doc.has_bom || doc.file_encoding != Encoding::Utf8) return Encoding::Utf8;
  const std::string_view all = doc.bytes;
  std::size_t end = all.size();
  if (doc.truncated) {
    // Leave the line cut by the size cap out of the decision (unless it is the only line).
    const auto last_lf = all.rfind('\n');
    if (last_lf != std::string_view::npos) end = last_lf + 1;
  }
  const std::string_view body = all.substr(0, end);
  if (text::valid_utf8(body)) return Encoding::Utf8;
  if (text::to_utf8(body, Encoding::Big5)) return Encoding::Big5;
  constexpr std::size_t kSample = 1000;
  text::Decoder big5(Encoding::Big5);
  std::size_t sampled = 0;
  std::size_t utf8_lines = 0;
  std::size_t big5_lines = 0;
  for (std::size_t pos = doc.first_line(); !doc.at_end(pos) && sampled < kSample;) {
    const Line line = doc.line_at(pos);
    pos = line.next;
    const std::string_view raw = doc.raw(line);
    if (is_ascii(raw)) continue;
    ++sampled;
    if (text::valid_utf8(raw)) ++utf8_lines;
    if (big5(raw)) ++big5_lines;
  }
  return big5_lines > utf8_lines ? Encoding::Big5 : Encoding::Utf8;
}

std::optional<Document> load(const std::filesystem::path& file) {
  auto doc = read_document(file);
  if (!doc) return std::nullopt;
  for (const Encoding utf16 : {Encoding::Utf16LeBom, Encoding::Utf16BeBom}) {
    if (doc->bytes.starts_with(text::bom(utf16))) decode_utf16(*doc, utf16);
  }
  const std::string_view utf8_bom = text::bom(Encoding::Utf8Bom);
  doc->has_bom = std::string_view(doc->bytes).substr(0, utf8_bom.size()) == utf8_bom;
  doc->encoding = choose_encoding(*doc);
  doc->decoder = std::make_unique<text::Decoder>(doc->encoding);
  return doc;
}

// The first section line with that name.
std::optional<Line> find_section(const Document& doc, std::string_view section) {
  for (std::size_t pos = doc.first_line(); !doc.at_end(pos);) {
    const Line line = doc.line_at(pos);
    pos = line.next;
    if (line.kind != LineKind::Section) continue;
    const auto decoded = doc.decode(doc.raw(line), doc.is_cut(line));
    if (!decoded) continue;  // undecodable: a section that matches nothing
    const std::string_view inner = trim(*decoded).substr(1);
    const auto close = inner.find(']');
    if (close != std::string_view::npos && same_name(trim(inner.substr(0, close)), section)) return line;
  }
  return std::nullopt;
}

// What a section holds for one key: the first key line with that name, and the section's
// last non-blank line (the header when there is none), after which a new key goes.
struct KeyLookup {
  std::optional<Line> key;
  Line last_content;
};

KeyLookup find_key(const Document& doc, const Line& header, std::string_view key) {
  KeyLookup found{std::nullopt, header};
  for (std::size_t pos = header.next; !doc.at_end(pos);) {
    const Line line = doc.line_at(pos);
    pos = line.next;
    if (line.kind == LineKind::Section) break;
    if (line.kind != LineKind::Blank) found.last_content = line;
    if (line.kind != LineKind::Key || found.key) continue;
    const std::string_view raw = doc.raw(line);
    const std::string_view name = trim(raw.substr(0, raw.find('=')));
    // Decoding to UTF-8 keeps or at most doubles the length (Big5): skip names that cannot match.
    if (key.size() < name.size() || key.size() > 2 * name.size()) continue;
    const auto decoded = doc.decode(name);
    if (decoded && same_name(*decoded, key)) found.key = line;
  }
  return found;
}

std::string_view unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Replaces the file by `content` so that a crash or power cut leaves either the old or the
// new file, never a mix: temporary file in the same folder, fsync, rename, fsync the folder.
bool replace_file(const std::filesystem::path& file, std::string_view content) {
  std::error_code ec;
  std::filesystem::path target = file;
  if (std::filesystem::is_symlink(file, ec)) {
    target = std::filesystem::weakly_canonical(file, ec);
    if (ec) return false;
  }
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::string temp = (folder / (target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  struct stat old_status {};
  const mode_t mode = ::stat(target.c_str(), &old_status) == 0 ? (old_status.st_mode & 07777) : 0644;
  bool ok = ::fchmod(fd, mode) == 0 && write_all(fd, content) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  const int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
  return true;
}

bool has_any(std::string_view s, std::string_view chars) { return s.find_first_of(chars) != std::string_view::npos; }

}  // namespace

ProfileFile::ProfileFile(std::filesystem::path file) : file_(std::move(file)) {}

std::optional<std::string> ProfileFile::get(std::string_view section, std::string_view key) const {
  const auto doc = load(file_);
  if (!doc || !doc->exists) return std::nullopt;
  const auto header = find_section(*doc, trim(section));
  if (!header) return std::nullopt;
  const auto line = find_key(*doc, *header, trim(key)).key;
  if (!line) return std::nullopt;
  const std::string_view raw = doc->raw(*line);
  const auto decoded = doc->decode(raw.substr(raw.find('=') + 1), doc->is_cut(*line));
  if (!decoded) return std::nullopt;  // an undecodable value: the key counts as absent
  const std::string_view value = unquote(trim(*decoded));
  const Encoding own = doc->file_encoding != Encoding::Utf8 ? doc->file_encoding : doc->encoding;
  const auto cut = text::take_encoded_bytes(value, own, kMaxValueBytes);
  if (!cut) return std::nullopt;
  return std::string(*cut);
}

bool ProfileFile::set(std::string_view section, std::string_view key, std::string_view value) {
  section = trim(section);
  key = trim(key);
  using namespace std::string_view_literals;
  const std::string_view line_breaks = "\r\n\0"sv;
  if (section.empty() || key.empty() || has_any(section, line_breaks) || has_any(key, line_breaks) ||
      has_any(value, line_breaks) || section.find(']') != std::string_view::npos ||
      key.find('=') != std::string_view::npos || key.front() == '[' || key.front() == ';' ||
      !text::valid_utf8(section) || !text::valid_utf8(key) || !text::valid_utf8(value)) {
    return false;
  }
  auto doc = load(file_);
  if (!doc || doc->truncated || doc->lossy) return false;  // never rewrite what was not read in full

  const auto section_bytes = text::from_utf8(section, doc->encoding);
  const auto key_bytes = text::from_utf8(key, doc->encoding);
  const auto value_bytes = text::from_utf8(value, doc->encoding);
  if (!section_bytes || !key_bytes || !value_bytes) return false;

  // New lines end like the file's first line.
  const std::string eol = doc->line_at(doc->first_line()).has_cr ? "\r\n" : "\n";
  const std::string key_line = *key_bytes + "=" + *value_bytes;
  std::string& bytes = doc->bytes;
  const auto header = find_section(*doc, section);
  const auto lookup = header ? find_key(*doc, *header, key) : KeyLookup{};

  if (!header) {
    if (!bytes.empty() && bytes.back() != '\n') bytes += eol;
    bytes += "[" + *section_bytes + "]" + eol + key_line + eol;
  } else if (lookup.key) {
    // Keep the key as spelled in the file, the '=' and the blanks after it; replace the rest.
    const Line& line = *lookup.key;
    const std::string_view raw = doc->raw(line);
    std::size_t keep = raw.find('=') + 1;
    while (keep < raw.size() && (raw[keep] == ' ' || raw[keep] == '\t')) ++keep;
    bytes.replace(line.begin + keep, line.end - line.begin - keep, *value_bytes);
  } else {
    // After the section's last non-blank line, so blank lines stay between sections.
    const Line& line = lookup.last_content;
    if (line.has_lf) {
      bytes.insert(line.next, key_line + eol);
    } else {
      bytes.insert(line.end, eol + key_line + eol);
    }
  }
  if (doc->file_encoding == Encoding::Utf8) return replace_file(file_, bytes);
  const auto encoded = text::from_utf8(bytes, doc->file_encoding);  // with its BOM
  return encoded && replace_file(file_, *encoded);
}

}  // namespace vocari::settings
