/*
 * Reads the title and artist through TagLib, only for files whose extension is on a fixed list.
 * Surrounding whitespace is trimmed, and a file where both come out empty counts as having no
 * tags.
 */
#include "platform/taglib/taglib_tag_reader.h"

#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tstring.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace vocari::taglib {

namespace {

std::string Trimmed(const TagLib::String& text) {
  // to8Bit(true) gives UTF-8; "  Song\n" comes out as "Song", and a tag of nothing but blanks as
  // "".
  std::string s = text.to8Bit(true);
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

bool TagLibTagReader::MayHaveTags(const std::filesystem::path& file) const {
  static constexpr std::array<std::string_view, 10> kTagged = {".mp3", ".wav", ".mp4", ".m4a", ".m4v",
                                                               ".wmv", ".wma", ".asf", ".ogg", ".flac"};
  std::string ext = file.extension().string();
  // The extension is lower-cased first, so ".MP3" and ".Flac" match; a name with no extension
  // gives "" and never matches.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::find(kTagged.begin(), kTagged.end(), ext) != kTagged.end();
}

std::optional<MediaTags> TagLibTagReader::Read(const std::filesystem::path& file) {
  // No audio properties: only the tags are wanted, and working out the length reads far more.
  TagLib::FileRef ref(file.c_str(), false);
  if (ref.isNull() || ref.tag() == nullptr) return std::nullopt;
  MediaTags tags{Trimmed(ref.tag()->title()), Trimmed(ref.tag()->artist())};
  if (tags.title.empty() && tags.artist.empty()) return std::nullopt;
  return tags;
}

}  // namespace vocari::taglib
