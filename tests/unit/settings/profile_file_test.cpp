/*
 * Tests ProfileFile against FONT.INI in a fresh temporary folder for each test. Each test writes
 * raw bytes, builds a new ProfileFile for every get or set, and checks the returned values or the
 * exact bytes left on disk. The cases cover lookup rules, reading UTF-8, Big5 and UTF-16 by
 * character, and the 254-byte value cut. They also cover rewrites that keep every other byte,
 * refusals that leave the file alone, and files that are unwritable, huge, damaged or not regular.
 */
#include "settings/profile_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

#include "unit/settings/temp_folder.h"
#include "util/text_encoding.h"

namespace vocari::settings {
namespace {

using namespace std::string_literals;
using testing::read_bytes;
using testing::write_bytes;

// Big5 (code page 950) bytes used below. 也 ends in ']' and 功 in '\'; 乙 and 兀 differ only in
// a trail byte that is 'A' in one and 'a' in the other.
const std::string kYe = "\xA4\x5D";                // 也
const std::string kYi = "\xA4\x41";                // 乙
const std::string kWu = "\xA4\x61";                // 兀
const std::string kGong = "\xA5\x5C";              // 功
const std::string kZhongWen = "\xA4\xA4\xA4\xE5";  // 中文
const std::string kZhi = "\xAD\xC8";               // 值

class ProfileFileTest : public ::testing::Test {
 protected:
  std::filesystem::path file() const { return folder_ / "FONT.INI"; }
  // Builds a fresh ProfileFile on each call, so every get and set here sees the file as it is on
  // disk at that moment.
  ProfileFile profile() const { return ProfileFile(file()); }
  void write(std::string_view bytes) const { write_bytes(file(), bytes); }
  std::string contents() const { return read_bytes(file()); }

  testing::TempFolder folder_;
};

TEST_F(ProfileFileTest, LooksUpSectionsAndKeysLikeWindows) {
  write(
      "Orphan=before any section\n"
      "; Width=5 is a comment\n"
      "[Display]\n"
      "Width = 800 \n"
      "width=999\n"
      "Quoted=\"  hello  \"\n"
      "Single='x'\n"
      "Lopsided=\"x'\n"
      "Empty=\n"
      "   Spaced\t=   a b   \n"
      "Equals=a=b\n"
      "NoEquals\n"
      "[display]\n"
      "Other=1\n"
      "[  中文  ]\n"
      "鍵=值\n"
      "[NoClose\n"
      "X=1\n");
  // Each case gives a section, a key and what get() must return, with nullopt meaning absent.
  // Names and values are trimmed and matched without regard to case, so "Width = 800 " gives "800"
  // and the later width=999 loses to the first match. A matching pair of double or single quotes
  // is stripped, while "x' stays whole. A line before any section, a line without '=' and a header
  // without ']' yield nothing.
  const struct {
    const char* section;
    const char* key;
    std::optional<std::string> expected;
  } cases[] = {
      {"Display", "Width", "800"},
      {"DISPLAY", "WIDTH", "800"},
      {"  Display ", " Width ", "800"},
      {"Display", "Quoted", "  hello  "},
      {"Display", "Single", "x"},
      {"Display", "Lopsided", "\"x'"},
      {"Display", "Empty", ""},
      {"Display", "Spaced", "a b"},
      {"Display", "Equals", "a=b"},
      {"Display", "NoEquals", std::nullopt},
      {"Display", "Other", std::nullopt},  // only the first [Display] counts
      {"Display", "Missing", std::nullopt},
      {"Missing", "Width", std::nullopt},
      {"", "Orphan", std::nullopt},
      {"中文", "鍵", "值"},
      {"NoClose", "X", std::nullopt},
  };
  const ProfileFile ini = profile();
  for (const auto& c : cases) EXPECT_EQ(ini.get(c.section, c.key), c.expected) << c.section << "/" << c.key;
}

TEST_F(ProfileFileTest, MissingFileReadsAsAbsent) { EXPECT_EQ(profile().get("a", "b"), std::nullopt); }

// UTF-8 中 is 3 bytes, so 84 of them make 252 and an 85th would reach 255, past 254. Big5 中 is 2
// bytes, so "a" and 126 of them make 253. The cut falls between characters and counts the file's
// own bytes, not those of the UTF-8 that get() returns.
TEST_F(ProfileFileTest, ValuesAreCutTo254BytesOfTheFilesEncoding) {
  std::string utf8_chars;
  std::string big5_chars;
  for (int i = 0; i < 200; ++i) {
    utf8_chars += "中";
    big5_chars += "\xA4\xA4";
  }
  std::string expected_utf8;
  for (int i = 0; i < 84; ++i) expected_utf8 += "中";  // 252 bytes; one more would be 255
  std::string expected_big5 = "a";
  for (int i = 0; i < 126; ++i) expected_big5 += "中";  // 1 + 252 bytes

  write("[s]\nascii=" + std::string(300, 'x') + "\nutf8=" + utf8_chars + "\n");
  EXPECT_EQ(profile().get("s", "ascii"), std::string(254, 'x'));
  EXPECT_EQ(profile().get("s", "utf8"), expected_utf8);

  // The bytes A4 A4 are not valid UTF-8 and decode as Big5 中, so this file is read as Big5 with
  // CRLF endings.
  write("[s]\r\nbig5=a" + big5_chars + "\r\n");
  EXPECT_EQ(profile().get("s", "big5"), expected_big5);
}

TEST_F(ProfileFileTest, ReadsBig5ByCharacterNotByByte) {
  // Read as bytes, the header "[" A4 5D "]" would end at the trail byte 5D, which is ']', and A4
  // 41 would equal A4 61 once case is folded. The expected results need the file decoded to
  // characters before brackets, '=' and case are looked at.
  write("[" + kYe + "]\r\n" + kYi + "=1\r\n" + kWu + "=2\r\n[" + kGong + "]\r\n" + kZhongWen + "=" + kZhi + "\r\n");
  EXPECT_EQ(profile().get("也", "乙"), "1");
  EXPECT_EQ(profile().get("也", "兀"), "2");
  EXPECT_EQ(profile().get("功", "中文"), "值");
}

TEST_F(ProfileFileTest, WritingBig5KeepsEveryOtherByte) {
  const std::string before = "; " + kZhongWen +
                             " comment\r\n"
                             "\r\n"
                             "[" +
                             kYe + "]\r\n" + kYi + " = old\r\n" + kWu +
                             "=2\r\n"
                             "\r\n"
                             "[" +
                             kGong +
                             "]\r\n"
                             "k=v\r\n";
  write(before);
  ASSERT_TRUE(profile().set("也", "乙", "值"));
  std::string expected = before;
  // Adding 3 skips " = " to the start of "old", whose 3 bytes become Big5 值. The spaces around
  // '=', the comment, the blank lines and the CRLF endings stay as they were.
  expected.replace(expected.find(" = old") + 3, 3, kZhi);
  EXPECT_EQ(contents(), expected);

  ASSERT_TRUE(profile().set("也", "新", "中文"));  // new key: after the section's last line
  // The new key line goes after 兀, the section's last key, and before the blank line. The search
  // finds the CRLF CRLF in front of [功], and +2 inserts the line after its first CRLF.
  expected.insert(expected.find("\r\n\r\n[" + kGong) + 2, "\xB7\x73=" + kZhongWen + "\r\n");
  EXPECT_EQ(contents(), expected);
  EXPECT_EQ(profile().get("也", "新"), "中文");
  EXPECT_EQ(profile().get("功", "k"), "v");
}

TEST_F(ProfileFileTest, WritingUtf8KeepsBomLineEndingsAndAppendsSections) {
  // The file has no final line break. Replacing a value keeps that, while appending first ends the
  // last line and then adds the new line with the file's LF ending. A new section goes at the very
  // end, and the mark stays first.
  write("\xEF\xBB\xBF[隨機播]\n啟動=1\n語言=全部");  // no line break at the end
  ASSERT_TRUE(profile().set("隨機播", "啟動", "0"));
  EXPECT_EQ(contents(), "\xEF\xBB\xBF[隨機播]\n啟動=0\n語言=全部");
  ASSERT_TRUE(profile().set("隨機播", "新", "x"));
  EXPECT_EQ(contents(), "\xEF\xBB\xBF[隨機播]\n啟動=0\n語言=全部\n新=x\n");
  ASSERT_TRUE(profile().set("螢幕比例", "比例", "16:9"));
  EXPECT_EQ(contents(), "\xEF\xBB\xBF[隨機播]\n啟動=0\n語言=全部\n新=x\n[螢幕比例]\n比例=16:9\n");
  EXPECT_EQ(profile().get("螢幕比例", "比例"), "16:9");
}

TEST_F(ProfileFileTest, CreatesANewUtf8File) {
  ASSERT_TRUE(profile().set("隨機播", "啟動", "0"));
  EXPECT_EQ(contents(), "[隨機播]\n啟動=0\n");
  struct stat status {};
  ASSERT_EQ(::stat(file().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0644u);
}

TEST_F(ProfileFileTest, RefusesWhatItCannotWriteAndLeavesTheFile) {
  const std::string before = "[" + kYe + "]\r\nk=v\r\n";
  write(before);
  ::chmod(file().c_str(), 0640);
  EXPECT_FALSE(profile().set("也", "k", "😀"));     // no such character in Big5
  EXPECT_FALSE(profile().set("也", "k", "a\nb"));  // would add a line
  EXPECT_FALSE(profile().set("也", "k", "a\rb"));
  EXPECT_FALSE(profile().set("也", "k", "a\0b"s));
  EXPECT_FALSE(profile().set("也", "k=x", "v"));
  EXPECT_FALSE(profile().set("a]b", "k", "v"));
  EXPECT_FALSE(profile().set("也", ";k", "v"));
  EXPECT_FALSE(profile().set("也", " ", "v"));
  EXPECT_FALSE(profile().set("也", "k", "\xFF"));  // not UTF-8
  EXPECT_EQ(contents(), before);
  ASSERT_TRUE(profile().set("也", "k", "w"));
  struct stat status {};
  ASSERT_EQ(::stat(file().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);  // the replacement keeps the permissions
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}), 1);  // no temporary left
}

// Runs set() without the right to write into the folder. As root, permission bits do not
// stop writes, so the call runs in a child process that gave up root.
bool set_without_write_permission(const std::filesystem::path& folder, ProfileFile& profile) {
  if (::geteuid() != 0) {
    ::chmod(folder.c_str(), 0555);
    const bool written = profile.set("s", "k", "new");
    ::chmod(folder.c_str(), 0755);
    return written;
  }
  ::chmod(folder.c_str(), 0755);
  const pid_t child = ::fork();
  if (child == 0) {
    // The group changes before the user because after setuid the child could no longer change it;
    // a failed drop exits with 2.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    ::_exit(profile.set("s", "k", "new") ? 1 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // Any end other than a clean exit 0, including the 2 of a failed drop or a crash, counts as
  // written, so a child that could not drop root makes the test fail instead of pass.
  return !WIFEXITED(status) || WEXITSTATUS(status) != 0;
}

TEST_F(ProfileFileTest, UnwritableFolderFailsAndKeepsTheOldFile) {
  write("[s]\nk=old\n");
  ::chmod(file().c_str(), 0644);
  ProfileFile ini = profile();
  EXPECT_FALSE(set_without_write_permission(folder_.path(), ini));
  EXPECT_EQ(contents(), "[s]\nk=old\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}), 1);

  ProfileFile nowhere(folder_ / "no-such-folder" / "FONT.INI");
  EXPECT_FALSE(nowhere.set("s", "k", "v"));
}

TEST_F(ProfileFileTest, GarbageAndNulBytesGiveSaneResults) {
  std::mt19937 random(1234);
  std::string garbage(64 * 1024, '\0');
  for (char& c : garbage) c = static_cast<char>(random());
  write(garbage);
  EXPECT_EQ(profile().get("s", "k"), std::nullopt);
  ASSERT_TRUE(profile().set("s", "k", "v"));
  EXPECT_EQ(profile().get("s", "k"), "v");
  // The garbage is still the file's first bytes, because set() added the new section after it.
  EXPECT_EQ(contents().substr(0, garbage.size()), garbage);

  // Readable lines amid undecodable ones still count; an undecodable line is no key.
  write("[s]\n\xFF\xFE=1\nk=a\0b\n[t]\nk=\xA4\xA4\n"s);
  EXPECT_EQ(profile().get("s", "k"), "a\0b"s);
  // The file as a whole is not UTF-8, so A4 A4 reads as Big5 中, and the NUL inside a\0b stays part
  // of the value.
  EXPECT_EQ(profile().get("t", "k"), "中");
}

TEST_F(ProfileFileTest, HugeFilesAreReadOnlyUpToTheCap) {
  write("[s]\nk=" + std::string(10 << 20, 'x') + "\nlater=v\n");
  EXPECT_EQ(profile().get("s", "k"), std::string(254, 'x'));
  EXPECT_EQ(profile().get("s", "later"), std::nullopt);  // beyond the first megabyte
  EXPECT_FALSE(profile().set("s", "k", "short"));        // would lose the unread part
  // 10 MiB plus 15 bytes: "[s]\n" is 4, "k=" is 2, the line break is 1 and "later=v\n" is 8. The
  // refused set left the size unchanged.
  EXPECT_EQ(std::filesystem::file_size(file()), (10u << 20) + 15u);

  std::string many_lines = "[s]\nk=v\n";
  while (many_lines.size() < (3u << 20)) many_lines += ";" + std::string(70, '-') + "\n";
  write(many_lines);
  EXPECT_EQ(profile().get("s", "k"), "v");
}

TEST_F(ProfileFileTest, NonRegularFilesAreNotOpened) {
  ASSERT_EQ(::mkfifo(file().c_str(), 0644), 0);  // reading a FIFO would block for ever
  EXPECT_EQ(profile().get("s", "k"), std::nullopt);
  EXPECT_FALSE(profile().set("s", "k", "v"));
  struct stat status {};
  ASSERT_EQ(::stat(file().c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "the FIFO was replaced";

  std::filesystem::remove(file());
  std::filesystem::create_directory(file());
  EXPECT_EQ(profile().get("s", "k"), std::nullopt);
  EXPECT_FALSE(profile().set("s", "k", "v"));
  EXPECT_TRUE(std::filesystem::is_directory(file()));
}

std::string utf16(std::string_view utf8, text::Encoding encoding) {
  const auto bytes = text::from_utf8(utf8, encoding);
  EXPECT_TRUE(bytes);
  return bytes.value_or("");
}

// What Windows editors save as "Unicode" (little endian) or "Unicode big endian": read like any
// other file and written back in UTF-16 with the same mark and line endings.
TEST_F(ProfileFileTest, Utf16FilesAreReadAndWrittenBackInUtf16) {
  const std::string before = "; 刪除一行即為預設值\r\n[螢幕比例]\r\n比例=16:9\r\n\r\n[隨機播]\r\n語言=全部\r\n";
  for (const auto encoding : {text::Encoding::Utf16LeBom, text::Encoding::Utf16BeBom}) {
    SCOPED_TRACE(encoding == text::Encoding::Utf16LeBom ? "little endian" : "big endian");
    write(utf16(before, encoding));
    EXPECT_EQ(profile().get("螢幕比例", "比例"), "16:9");
    EXPECT_EQ(profile().get("隨機播", "語言"), "全部");
    ASSERT_TRUE(profile().set("螢幕比例", "比例", "4:3"));
    ASSERT_TRUE(profile().set("隨機播", "啟動", "0"));
    ASSERT_TRUE(profile().set("伴唱或原唱", "唱法", "1"));
    // Expected: the value replaced in place, 啟動 added after the last line of [隨機播] with a CRLF
    // ending, the new section appended at the end, and the same byte-order mark first.
    EXPECT_EQ(contents(), utf16("; 刪除一行即為預設值\r\n[螢幕比例]\r\n比例=4:3\r\n\r\n[隨機播]\r\n語言=全部\r\n"
                                "啟動=0\r\n[伴唱或原唱]\r\n唱法=1\r\n",
                                encoding));
    EXPECT_EQ(profile().get("伴唱或原唱", "唱法"), "1");
    // Values are cut to 254 bytes of the file's encoding: 127 characters of UTF-16.
    ASSERT_TRUE(profile().set("s", "k", std::string(300, 'x')));
    EXPECT_EQ(profile().get("s", "k"), std::string(127, 'x'));
  }
}

TEST_F(ProfileFileTest, DamagedUtf16IsReadWhereItCanBeAndNeverRewritten) {
  const std::string good = utf16("[s]\nk=v\n", text::Encoding::Utf16LeBom);
  const std::string lone_surrogate = std::string("b\0=\0\x00\xD8\n\0", 8);  // b=<D800>
  // substr(2) drops the second part's byte-order mark, so the tail continues the same UTF-16
  // stream.
  const std::string damaged = good + lone_surrogate + utf16("[t]\nk=w\n", text::Encoding::Utf16LeBom).substr(2);
  write(damaged);
  EXPECT_EQ(profile().get("s", "k"), "v");
  EXPECT_EQ(profile().get("s", "b"), std::nullopt);
  EXPECT_EQ(profile().get("t", "k"), "w");
  EXPECT_FALSE(profile().set("s", "k", "new"));
  EXPECT_EQ(contents(), damaged);

  const std::string odd = good + "x";
  write(odd);
  EXPECT_EQ(profile().get("s", "k"), "v");
  EXPECT_FALSE(profile().set("s", "k", "new"));
  EXPECT_EQ(contents(), odd);

  // Over the size cap, cut in the middle of a character pair: the first megabyte reads.
  // Mark 2 bytes, "[s]\nk=v\n;" 20, the dashes: the first 😀 starts 2 bytes before the cap.
  const std::size_t dashes = (ProfileFile::kMaxFileBytes - 24) / 2;
  write(utf16("[s]\nk=v\n;" + std::string(dashes, '-') + "😀😀😀", text::Encoding::Utf16BeBom));
  ASSERT_GT(contents().size(), ProfileFile::kMaxFileBytes);
  EXPECT_EQ(profile().get("s", "k"), "v");
  EXPECT_FALSE(profile().set("s", "k", "new"));
}

}  // namespace
}  // namespace vocari::settings
