#pragma once
// The compressed song container: a 4-byte little-endian length of the media file, then one
// zlib stream of it. Unpacking streams in fixed-size chunks straight to the target file, so
// memory stays small whatever the song's size; the output is bounded by the length field
// and the zlib result is checked. A damaged or truncated container never leaves a file at
// the target path: the bytes go to "<target>.part" and are renamed only when complete.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vocari::playback {

// Why a container could not be unpacked (the user is told the kind, the log gets the detail).
enum class UnpackFailure { None, Damaged, NoSpace, CannotRead, CannotWrite, Cancelled };

struct UnpackResult {
  bool ok = false;
  std::uint64_t bytes = 0;  // bytes written (or, for a failure, inflated before it)
  std::string error;        // what went wrong, for the error log
  UnpackFailure failure = UnpackFailure::None;
};

struct UnpackOptions {
  // Most bytes the unpacked file may take on its disk (the free space); a container whose
  // length field says more is refused before anything is written.
  std::uint64_t max_bytes = UINT64_MAX;
  // Set from another thread to stop an unpack under way; it then leaves no file.
  const std::atomic<bool>* cancel = nullptr;
};

// Size of the chunks read and written.
inline constexpr std::size_t kContainerChunk = 256 * 1024;

// Reads the container `source` and writes the media file it holds to `target`. A stream
// that ends before the length field's size gives a shorter file (the stream is complete);
// a stream that would exceed it, does not end, or is corrupt is a failure. Any thread.
UnpackResult UncompressFile(const std::filesystem::path& source, const std::filesystem::path& target,
                            const UnpackOptions& options = {});

// The container's length field: the size of the media file it holds, or -1 when the file
// cannot be read or is too short for one. Any thread.
std::int64_t ContainerLength(const std::filesystem::path& source);

// Inflates `buffer` (one zlib stream) in place, bounded by `expected_length`. On success the
// buffer holds the uncompressed bytes; on failure it is unchanged. Any thread.
UnpackResult DecompressBytes(std::vector<std::uint8_t>& buffer, std::int64_t expected_length);

// Writes `media` as a container at `target` (for tools and tests), streaming. Any thread.
UnpackResult CompressFile(const std::filesystem::path& media, const std::filesystem::path& target, int level = 6);

// True when the path names a container: the last three characters, upper-cased, are "XXX".
bool IsContainerPath(const std::string& path);

}  // namespace vocari::playback
