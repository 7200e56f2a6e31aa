// libFuzzer: the compressed song container (length field, then one zlib stream) unpacked to a
// file the way a queued song is, and inflated in memory. A success leaves exactly the bytes the
// stream holds, within the length field; a failure leaves no file and no partial file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_util.h"
#include "playback/container.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vocari::playback;
  namespace fs = std::filesystem;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto source = vocari::fuzz::put_file("song.XXX", bytes);
  const auto target = vocari::fuzz::scratch() / "song.mpg";
  const auto partial = fs::path(target.string() + ".part");

  const std::int64_t length = ContainerLength(source);
  FUZZ_CHECK(size < 4 ? length == -1 : length >= INT32_MIN && length <= INT32_MAX);
  // The free space the unpacker is told of: a bomb stops there, before the disk fills.
  UnpackOptions options;
  options.max_bytes = 4u << 20;
  const UnpackResult r = UncompressFile(source, target, options);
  std::error_code ec;
  FUZZ_CHECK(!fs::exists(partial, ec));
  if (!r.ok) {
    FUZZ_CHECK(!fs::exists(target, ec));
    FUZZ_CHECK(!r.error.empty() && r.failure != UnpackFailure::None);
    return 0;
  }
  FUZZ_CHECK(r.failure == UnpackFailure::None);
  FUZZ_CHECK(length >= 0 && r.bytes <= static_cast<std::uint64_t>(length) && r.bytes <= options.max_bytes);
  FUZZ_CHECK(fs::file_size(target) == r.bytes);

  // The same stream inflated in memory gives the same bytes.
  std::vector<std::uint8_t> buffer(data + 4, data + size);
  const UnpackResult in_memory = DecompressBytes(buffer, length);
  FUZZ_CHECK(in_memory.ok && in_memory.bytes == r.bytes);
  const std::string unpacked = vocari::fuzz::read_file(target);
  FUZZ_CHECK(std::string_view(reinterpret_cast<const char*>(buffer.data()), buffer.size()) == unpacked);
  fs::remove(target, ec);
  return 0;
}
