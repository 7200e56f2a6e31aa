// libFuzzer: the tags of a song file read through TagLib the way a library scan reads them, and
// the song the scan derives from them. The first byte picks the file type (its extension).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/scan/name_pattern.h"
#include "catalogue/scan/scanner.h"
#include "catalogue/text.h"
#include "platform/taglib/taglib_tag_reader.h"
#include "scan_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vocari;
  if (size == 0) return 0;
  static constexpr std::array<std::string_view, 10> kTypes = {".mp3", ".wav", ".mp4", ".m4a",  ".wmv",
                                                              ".wma", ".asf", ".ogg", ".flac", ".avi"};
  const std::string name = "12345-Singer-Title" + std::string(kTypes[data[0] % kTypes.size()]);
  const auto file = fuzz::put_file(name, std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));

  taglib::TagLibTagReader reader;
  std::optional<MediaTags> tags;
  if (reader.MayHaveTags(file)) tags = reader.Read(file);
  if (tags) {
    FUZZ_CHECK(catalogue::IsValidUtf8(tags->title) && catalogue::IsValidUtf8(tags->artist));
    FUZZ_CHECK(!tags->title.empty() || !tags->artist.empty());
  }
  static const std::vector<catalogue::scan::NamePattern> patterns = catalogue::scan::DefaultPatterns();
  const catalogue::scan::DeriveContext context{&patterns, nullptr};
  const auto song = catalogue::scan::DeriveSong(file.string(), tags, context);
  FUZZ_CHECK(song.problem.empty());  // the name alone gives a title
  fuzz::check_derived(song);
  return 0;
}
