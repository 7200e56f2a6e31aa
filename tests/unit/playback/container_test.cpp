// The song container: unpacking is streamed, bounded by the length field and checked; a bad
// container leaves no file at the target path.
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <random>

#include "fakes/temp_folder.h"
#include "playback/container.h"

namespace vocari::playback {
namespace {

using fakes::TempFolder;

// Produces n bytes that repeat for a given seed: in each 1024-byte block the first 512 come from
// the generator, and the rest cycle through 'a' to 'g'.
std::string bytes_of(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  // Half random, half runs: compresses somewhat, spans several chunks.
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i % 1024 < 512 ? rng() : 'a' + i % 7);
  return s;
}

std::string zlib_of(const std::string& data) {
  // compressBound gives a size the output cannot exceed; compress writes the real size back into
  // size, which then trims the string.
  uLongf size = compressBound(data.size());
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()), data.size());
  out.resize(size);
  return out;
}

// Builds a container by hand: the length as four bytes, lowest byte first, followed by the stream.
// A negative length is stored through its unsigned form, so -5 becomes FB FF FF FF.
std::string container(std::int32_t length, const std::string& stream) {
  std::string c(4, '\0');
  const auto u = static_cast<std::uint32_t>(length);
  for (int i = 0; i < 4; ++i) c[i] = static_cast<char>(u >> (8 * i));
  return c + stream;
}

TEST(Container, RoundTripSpanningManyChunks) {
  TempFolder dir;
  // Three full chunks plus 1234 bytes, so the last chunk is only partly filled.
  const std::string media = bytes_of(3 * kContainerChunk + 1234, 1);
  const auto src = dir.write("song.mpg", media);
  ASSERT_TRUE(CompressFile(src, dir / "song.XXX").ok);
  const std::string packed = TempFolder::read(dir / "song.XXX");
  const auto r = UncompressFile(dir / "song.XXX", dir / "1.RMVB");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.bytes, media.size());
  EXPECT_EQ(TempFolder::read(dir / "1.RMVB"), media);
  // The .part name next to the target must be gone after a successful unpack.
  EXPECT_FALSE(std::filesystem::exists(dir / "1.RMVB.part"));
  EXPECT_EQ(TempFolder::read(dir / "song.XXX"), packed) << "the container itself is not changed";
}

TEST(Container, StreamShorterThanLengthFieldGivesTheShorterFile) {
  TempFolder dir;
  const std::string media = bytes_of(900, 2);
  // The field promises 1000 bytes but the stream holds 900; unpacking still succeeds and writes
  // the 900.
  dir.write("c.XXX", container(1000, zlib_of(media)));
  const auto r = UncompressFile(dir / "c.XXX", dir / "1.RMVB");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(TempFolder::read(dir / "1.RMVB"), media);
}

struct BadCase {
  const char* name;
  std::function<std::string()> bytes;
};

class BadContainer : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadContainer, LeavesNoFileAndSaysWhy) {
  TempFolder dir;
  dir.write("c.XXX", GetParam().bytes());
  // A stale file at the target must also be removed when unpacking fails.
  dir.write("1.RMVB", "stale file of an earlier run");
  const auto r = UncompressFile(dir / "c.XXX", dir / "1.RMVB");
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "1.RMVB")) << "never a half-written or stale file at the target";
  EXPECT_FALSE(std::filesystem::exists(dir / "1.RMVB.part"));
}

// Compressing 600,000 bytes gives a stream long enough that the Truncated case can cut it in half
// and the Corrupt case can change bytes 100 to 199.
const std::string kMedia = bytes_of(600'000, 3);

// The cases cover: no bytes; two bytes, short of the four-byte field; a halved stream; flipped
// bytes; a field of 1000 under 600,000 bytes of data; a negative field; and bytes that are not
// zlib. The last argument turns each case name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(Cases, BadContainer,
                         ::testing::Values(BadCase{"Empty", [] { return std::string(); }},
                                           BadCase{"OnlyPartOfTheLength", [] { return std::string("\x10\x00", 2); }},
                                           BadCase{"Truncated",
                                                   [] {
                                                     const auto z = zlib_of(kMedia);
                                                     // With half the stream, the decoder runs out before
                                                     // it reaches the 600,000 bytes the field promises.
                                                     return container(600'000, z.substr(0, z.size() / 2));
                                                   }},
                                           BadCase{"Corrupt",
                                                   [] {
                                                     auto z = zlib_of(kMedia);
                                                     // XOR with 0x5A flips bits in 100 bytes near the
                                                     // start of the stream.
                                                     for (std::size_t i = 100; i < 200; ++i)
                                                       z[i] = static_cast<char>(z[i] ^ 0x5A);
                                                     return container(600'000, z);
                                                   }},
                                           BadCase{"LongerThanLengthField",
                                                   [] { return container(1000, zlib_of(kMedia)); }},
                                           BadCase{"NegativeLength", [] { return container(-5, zlib_of(kMedia)); }},
                                           BadCase{"NotZlib", [] { return container(100, std::string(200, 'x')); }}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(Container, MissingSourceFails) {
  TempFolder dir;
  EXPECT_FALSE(UncompressFile(dir / "none.XXX", dir / "1.RMVB").ok);
  EXPECT_FALSE(std::filesystem::exists(dir / "1.RMVB"));
}

TEST(Container, DecompressBytesInPlaceAndBounded) {
  const std::string media = bytes_of(70'000, 4);
  const std::string z = zlib_of(media);
  std::vector<std::uint8_t> buf(z.begin(), z.end());
  // On success the buffer's compressed bytes are replaced by the output, which fits within the
  // 70,000-byte limit.
  ASSERT_TRUE(DecompressBytes(buf, 70'000).ok);
  EXPECT_EQ(std::string(buf.begin(), buf.end()), media);

  std::vector<std::uint8_t> small(z.begin(), z.end());
  // A limit one byte short of the real 70,000 fails, and the buffer keeps its compressed bytes.
  EXPECT_FALSE(DecompressBytes(small, 69'999).ok);
  EXPECT_EQ(std::string(small.begin(), small.end()), z) << "unchanged on failure";
}

TEST(Container, PathRecognisedByLastThreeLettersAnyCase) {
  EXPECT_TRUE(IsContainerPath("/songs/00001.XXX"));
  EXPECT_TRUE(IsContainerPath("/songs/00001.xXx"));
  // No dot is needed, because only the last three letters count.
  EXPECT_TRUE(IsContainerPath("/songs/00001XXX"));
  EXPECT_FALSE(IsContainerPath("/songs/00001.RMVB"));
  // Two characters are too short to end in three letters.
  EXPECT_FALSE(IsContainerPath("XX"));
}

}  // namespace
}  // namespace vocari::playback
