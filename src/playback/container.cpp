/*
 * Reads and writes the song container: a 4-byte little-endian length, then one zlib stream. A
 * single inflate loop, inflate_stream, serves both UncompressFile, which streams from file to file
 * through "<target>.part" and renames only a complete result, and DecompressBytes, which inflates
 * a buffer in memory; both bound the output by the length field. CompressFile writes the same
 * layout with deflate, and ContainerLength reads the field alone.
 */
#include "playback/container.h"

#include <zlib.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>

namespace vocari::playback {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Inflates from `read` to `write` in chunks. `read` fills a buffer and returns the count
// (0 at the end of the input); `write` returns false when it cannot take the bytes.
UnpackResult inflate_stream(const std::function<std::size_t(std::uint8_t*, std::size_t)>& read,
                            const std::function<bool(const std::uint8_t*, std::size_t)>& write, std::uint64_t limit) {
  UnpackResult r;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) {
    r.error = "zlib cannot start";
    r.failure = UnpackFailure::CannotWrite;
    return r;
  }
  std::vector<std::uint8_t> in(kContainerChunk), out(kContainerChunk);
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    // Input is refilled only once zlib has used up the last chunk; a read of 0 leaves the loop
    // short of Z_STREAM_END, which becomes the truncation failure below.
    if (z.avail_in == 0) {
      const std::size_t n = read(in.data(), in.size());
      if (n == 0) break;  // input ended before the stream did
      z.next_in = in.data();
      z.avail_in = static_cast<uInt>(n);
    }
    // While zlib fills the whole output buffer it may hold more, so it runs again on the same
    // input before anything more is read.
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      status = inflate(&z, Z_NO_FLUSH);
      if (status == Z_NEED_DICT || status == Z_DATA_ERROR || status == Z_MEM_ERROR || status == Z_STREAM_ERROR) {
        r.error = std::string("damaged data: ") + (z.msg ? z.msg : "zlib error");
        r.failure = UnpackFailure::Damaged;
        inflateEnd(&z);
        return r;
      }
      const std::size_t produced = out.size() - z.avail_out;
      // The bound is checked before writing, so nothing past the length field reaches the output:
      // with limit 1000, 900 bytes done and 200 produced, 1100 > 1000 fails and none of the 200
      // are written.
      if (r.bytes + produced > limit) {
        r.error = "the data is longer than the length field says";
        r.failure = UnpackFailure::Damaged;
        inflateEnd(&z);
        return r;
      }
      if (produced && !write(out.data(), produced)) {
        if (r.failure == UnpackFailure::None) r.failure = UnpackFailure::CannotWrite;
        if (r.error.empty()) r.error = "cannot write the unpacked file";
        inflateEnd(&z);
        return r;
      }
      r.bytes += produced;
    } while (z.avail_out == 0 && status != Z_STREAM_END);
  }
  inflateEnd(&z);
  // Status is short of Z_STREAM_END here only when the input ran out first; bytes after the
  // stream's end are never looked at.
  if (status != Z_STREAM_END) {
    r.error = "truncated: the data ends before the compressed stream does";
    r.failure = UnpackFailure::Damaged;
    return r;
  }
  r.ok = true;
  return r;
}

bool read_length(std::FILE* f, std::int64_t& length) {
  std::uint8_t b[4];
  // The field is read as a signed 32-bit number: bytes FF FF FF FF give -1, and any field above
  // 0x7FFFFFFF reads negative.
  if (std::fread(b, 1, 4, f) != 4) return false;
  const std::uint32_t u = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                          static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  length = static_cast<std::int32_t>(u);
  return true;
}

}  // namespace

UnpackResult UncompressFile(const std::filesystem::path& source, const std::filesystem::path& target,
                            const UnpackOptions& options) {
  UnpackResult r;
  const auto fail = [&r](UnpackFailure kind, std::string error) {
    r.failure = kind;
    r.error = std::move(error);
    return r;
  };
  std::error_code ec;
  std::filesystem::remove(target, ec);  // an older file of the same name must never be played instead
  File in(std::fopen(source.c_str(), "rb"));
  if (!in) return fail(UnpackFailure::CannotRead, "cannot open the container");
  std::int64_t length = 0;
  if (!read_length(in.get(), length)) return fail(UnpackFailure::Damaged, "too short for a container");
  if (length < 0) return fail(UnpackFailure::Damaged, "negative length field");
  // This is checked before any file is created, so a container too large for the free space leaves
  // nothing behind.
  if (static_cast<std::uint64_t>(length) > options.max_bytes)
    return fail(UnpackFailure::NoSpace, "not enough free space for the unpacked file: it takes " +
                                            std::to_string(length) + " bytes, " + std::to_string(options.max_bytes) +
                                            " are free");
  const auto partial = std::filesystem::path(target.string() + ".part");
  File out(std::fopen(partial.c_str(), "wb"));
  if (!out) return fail(UnpackFailure::CannotWrite, "cannot create " + partial.string());
  int write_errno = 0;
  const auto cancelled = [&options] { return options.cancel && options.cancel->load(std::memory_order_relaxed); };
  // A cancel makes the reader report the end of input; inflate_stream then fails as truncated, and
  // the check below reports that as Cancelled. The writer keeps errno so that a full disk can be
  // told apart.
  r = inflate_stream([&](std::uint8_t* p, std::size_t n) { return cancelled() ? 0 : std::fread(p, 1, n, in.get()); },
                     [&](const std::uint8_t* p, std::size_t n) {
                       if (std::fwrite(p, 1, n, out.get()) == n) return true;
                       write_errno = errno;
                       return false;
                     },
                     static_cast<std::uint64_t>(length));
  // A full disk may only show at the flush or the close, so both are checked; neither overwrites a
  // failure already recorded.
  if (r.ok && std::fflush(out.get()) != 0) {
    write_errno = errno;
    r.ok = false;
    r.failure = UnpackFailure::CannotWrite;
    r.error = "cannot write the unpacked file";
  }
  // release() hands the FILE over to this fclose so that the File guard does not close it a second
  // time.
  if (std::fclose(out.release()) != 0 && r.ok) {
    write_errno = errno;
    r.ok = false;
    r.failure = UnpackFailure::CannotWrite;
    r.error = "cannot write the unpacked file";
  }
  if (!r.ok && cancelled()) {
    r.failure = UnpackFailure::Cancelled;
    r.error = "cancelled";
  } else if (!r.ok && (write_errno == ENOSPC || write_errno == EDQUOT)) {
    r.failure = UnpackFailure::NoSpace;
    r.error = "the disk of the unpacked file is full (" + std::to_string(r.bytes) + " bytes written)";
  }
  if (r.ok) {
    std::filesystem::rename(partial, target, ec);
    if (ec) {
      r.ok = false;
      r.failure = UnpackFailure::CannotWrite;
      r.error = "cannot rename the unpacked file: " + ec.message();
    }
  }
  // Any failure, including a failed rename, removes the ".part" file.
  if (!r.ok) std::filesystem::remove(partial, ec);
  return r;
}

std::int64_t ContainerLength(const std::filesystem::path& source) {
  File in(std::fopen(source.c_str(), "rb"));
  std::int64_t length = -1;
  // -1 is returned when the file cannot be opened or is too short; a field that reads negative is
  // returned as it is.
  if (!in || !read_length(in.get(), length)) return -1;
  return length;
}

UnpackResult DecompressBytes(std::vector<std::uint8_t>& buffer, std::int64_t expected_length) {
  // This early return sets no failure kind (it stays None) and leaves the buffer untouched.
  if (expected_length < 0) return {false, 0, "negative length field"};
  std::size_t offset = 0;
  std::vector<std::uint8_t> result;
  // The reservation is capped at 64 MiB (67,108,864 bytes), so a huge length field cannot force a
  // huge allocation up front.
  result.reserve(static_cast<std::size_t>(std::min<std::int64_t>(expected_length, 64 << 20)));
  auto r = inflate_stream(
      [&](std::uint8_t* p, std::size_t n) {
        // The buffer is served in slices from offset; once all of it is used the count is 0, which
        // is the end of input.
        const std::size_t k = std::min(n, buffer.size() - offset);
        std::copy_n(buffer.data() + offset, k, p);
        offset += k;
        return k;
      },
      [&](const std::uint8_t* p, std::size_t n) {
        result.insert(result.end(), p, p + n);
        return true;
      },
      static_cast<std::uint64_t>(expected_length));
  if (r.ok) buffer = std::move(result);
  return r;
}

UnpackResult CompressFile(const std::filesystem::path& media, const std::filesystem::path& target, int level) {
  UnpackResult r;
  std::error_code ec;
  const auto size = std::filesystem::file_size(media, ec);
  // A size above 0x7FFFFFFF would read back negative through read_length's signed 32 bits, so it
  // is refused.
  if (ec || size > 0x7FFFFFFFu) {
    r.error = ec ? "cannot read " + media.string() : "too large for a container";
    return r;
  }
  File in(std::fopen(media.c_str(), "rb"));
  File out(std::fopen(target.c_str(), "wb"));
  if (!in || !out) {
    r.error = "cannot open the files";
    return r;
  }
  // Little-endian: a 300-byte file (0x12C) gets the bytes 2C 01 00 00.
  const std::uint8_t len[4] = {static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8),
                               static_cast<std::uint8_t>(size >> 16), static_cast<std::uint8_t>(size >> 24)};
  std::fwrite(len, 1, 4, out.get());
  z_stream z{};
  if (deflateInit(&z, level) != Z_OK) {
    r.error = "zlib cannot start";
    return r;
  }
  std::vector<std::uint8_t> inbuf(kContainerChunk), outbuf(kContainerChunk);
  int flush = Z_NO_FLUSH;
  bool ok = true;
  do {
    const std::size_t n = std::fread(inbuf.data(), 1, inbuf.size(), in.get());
    // Z_FINISH goes with the read that hits the end of the file or returns nothing, so an empty
    // file still gets a complete stream.
    flush = std::feof(in.get()) || n == 0 ? Z_FINISH : Z_NO_FLUSH;
    z.next_in = inbuf.data();
    z.avail_in = static_cast<uInt>(n);
    do {
      z.next_out = outbuf.data();
      z.avail_out = static_cast<uInt>(outbuf.size());
      deflate(&z, flush);
      const std::size_t produced = outbuf.size() - z.avail_out;
      // After a failed write ok stays false, but the stream is still finished, so deflateEnd runs.
      ok = ok && std::fwrite(outbuf.data(), 1, produced, out.get()) == produced;
    } while (z.avail_out == 0);
    // bytes counts the media bytes read, not the compressed bytes written.
    r.bytes += n;
  } while (flush != Z_FINISH);
  deflateEnd(&z);
  r.ok = ok && std::fflush(out.get()) == 0;
  if (!r.ok) r.error = "cannot write " + target.string();
  return r;
}

bool IsContainerPath(const std::string& path) {
  if (path.size() < 3) return false;
  // Only the last three characters count, in any case: "song.xxx" and "ABXXX" are containers, and
  // "ab" is too short.
  for (std::size_t i = path.size() - 3; i < path.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(path[i])) != 'X') return false;
  return true;
}

}  // namespace vocari::playback
