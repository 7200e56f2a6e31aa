// libFuzzer: the LRC reader and the timeline over what it reads.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lyric_checks.h"
#include "playback/lyrics/lrc_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vocari::lyrics;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The first byte also picks a song length, so the last-line bound is exercised.
  const double song_length = size > 0 ? data[0] % 32 : 0;
  const LyricDocument doc = ParseLrc(bytes, LrcOptions{song_length});
  fuzz::CheckDocument(doc);
  fuzz::CheckTimeline(doc);
  return 0;
}
