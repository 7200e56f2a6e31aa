// libFuzzer: the MIDI karaoke reader and the timeline over what it reads.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lyric_checks.h"
#include "playback/lyrics/kar_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vocari::lyrics;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const KarSong song = ParseKar(bytes);
  if (!std::isfinite(song.length) || song.length < 0) std::abort();
  fuzz::CheckDocument(song.document);
  fuzz::CheckTimeline(song.document);
  return 0;
}
