/*
 * Checks the error log that turns a pending error, set by raise, into a six-line entry in a file
 * when LogError is called with a procedure name. A fixed clock is used so that entries can be
 * compared byte for byte: CRLF lines with Chinese labels, closed by a rule of 57 dashes, and
 * appended in order. LogError clears the pending error whether or not the write succeeds. Without
 * a pending error it creates nothing, and a failed write is reported on standard error instead of
 * stopping the program.
 */
#include "app/error_log.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "fakes/temp_folder.h"

namespace vocari {
namespace {

const std::string kRule(57, '-');

// The line number is 0 when raise is called without one, as in EntriesAreAppendedInOrder.
std::string entry(const std::string& when, int number, const std::string& proc, int line, const std::string& desc) {
  return "發生時間 - " + when + "\r\n錯誤代碼 - " + std::to_string(number) + "\r\n程序名稱 - " + proc +
         "\r\n程序行號 - " + std::to_string(line) + "\r\n錯誤描述 - " + desc + "\r\n" + kRule + "\r\n";
}

struct ErrorLogTest : ::testing::Test {
  fakes::TempFolder dir;
  ErrorLog log{dir / "Vocari_Error.log", [] { return std::string("2026/12/11 14:05:09"); }};
};

TEST_F(ErrorLogTest, FirstFailureCreatesTheFileWithOneSixLineEntry) {
  log.raise(53, "找不到檔案", 12);
  log.LogError("OpenFile");
  EXPECT_EQ(fakes::TempFolder::read(log.path()), entry("2026/12/11 14:05:09", 53, "OpenFile", 12, "找不到檔案"));
  EXPECT_EQ(log.Err.number, 0) << "the pending error is cleared";
}

TEST_F(ErrorLogTest, EntriesAreAppendedInOrder) {
  log.raise(53, "File not found");
  log.LogError("LoadKeyPlayFile");
  log.raise(3021, "No current record");
  log.LogError("MDBFind");
  EXPECT_EQ(fakes::TempFolder::read(log.path()),
            entry("2026/12/11 14:05:09", 53, "LoadKeyPlayFile", 0, "File not found") +
                entry("2026/12/11 14:05:09", 3021, "MDBFind", 0, "No current record"));
}

TEST_F(ErrorLogTest, NoPendingErrorWritesNothingNotEvenAFile) {
  log.LogError("DoFunctions");
  EXPECT_FALSE(std::filesystem::exists(log.path()));
}

TEST_F(ErrorLogTest, RemoveFileDeletesTheLogOfAnEarlierRun) {
  log.raise(5, "x");
  log.LogError("RndSong");
  log.remove_file();
  EXPECT_FALSE(std::filesystem::exists(log.path()));
  log.remove_file();  // absent: nothing happens
}

TEST_F(ErrorLogTest, UnwritableFolderReturnsNormallyAndClearsTheError) {
  // Root ignores the folder's permissions, so the write would succeed and nothing would be tested.
  if (::geteuid() == 0) GTEST_SKIP() << "root can write into read-only folders";
  // Owner read and execute without write lets the folder be listed and entered, but no file can be
  // created in it.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  log.raise(7, "Out of memory");
  testing::internal::CaptureStderr();
  log.LogError("TmrMic_Timer");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("TmrMic_Timer"), std::string::npos);
  EXPECT_EQ(log.Err.number, 0);
}

TEST_F(ErrorLogTest, ALogPathThatIsAFolderIsReportedNotFatal) {
  // Making the log path a folder makes the write fail even for root, so this test needs no skip.
  std::filesystem::create_directories(log.path());
  log.raise(7, "Out of memory");
  testing::internal::CaptureStderr();
  log.LogError("TmrMic_Timer");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot write the error log"), std::string::npos);
}

}  // namespace
}  // namespace vocari
