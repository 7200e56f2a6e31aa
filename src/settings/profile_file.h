#pragma once
// One profile (INI) file: [section] lines, key=value lines, ';' comment lines. Section and key
// names are matched without regard to ASCII case, after trimming; the first matching section,
// and in it the first matching key, wins. Files are UTF-8 (with or without BOM), UTF-16 with
// BOM (little or big endian, what Windows editors save as "Unicode") or Big5 (code page 950),
// as written by older Chinese systems; a file is written back in its own encoding.
//
// Only the first kMaxFileBytes of a file are read: a definition file is a few kilobytes, and a
// runaway file must not stall start-up. A larger file is never rewritten (set() fails). Only a
// regular file is read or replaced: a FIFO, a device or a folder of that name reads as no file
// and cannot be written.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vocari::settings {

class ProfileFile {
 public:
  static constexpr std::size_t kMaxFileBytes = 1 << 20;
  // Longest value returned, in bytes of the file's own encoding.
  static constexpr std::size_t kMaxValueBytes = 254;

  explicit ProfileFile(std::filesystem::path file);

  // nullopt when the file, the section or the key is absent (or the line cannot be decoded).
  // Otherwise the value as UTF-8: blanks trimmed, one pair of surrounding quotes removed, cut
  // to kMaxValueBytes bytes of the file's encoding at a character boundary. Reads the file on
  // every call.
  std::optional<std::string> get(std::string_view section, std::string_view key) const;

  // Writes the value (UTF-8) in the file's own encoding, creating the file, section or key
  // when missing. Every other line, comment, blank line and line ending stays as it was. The
  // file is replaced atomically (temporary file in the same folder, fsync, rename). false,
  // with the old file untouched, when the folder is not writable, a name or the value cannot
  // be written in the file's encoding, or would break the file's syntax (line breaks, NUL, a
  // section name with ']', a key with '=').
  bool set(std::string_view section, std::string_view key, std::string_view value);

  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
};

}  // namespace vocari::settings
