// vocari-catalogue scan, run as a user runs it: real files, TagLib, SQLite, signals, and the
// player itself playing a scanned song.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "fakes/temp_folder.h"
#include "platform/sqlite/catalogue_files.h"
#include "platform/sqlite/sqlite_catalogue_store.h"

namespace vocari {
namespace {

namespace fs = std::filesystem;

// A tiny WAV file whose RIFF INFO list names the title and the artist.
void WriteTaggedWav(const fs::path& file, const std::string& title, const std::string& artist) {
  // Packs v into four bytes, least significant first, as RIFF sizes are stored: 0x00001F40 becomes
  // the bytes 40 1F 00 00.
  const auto le32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
  };
  // An odd-sized payload gets one zero pad byte before the size is taken, so the size field counts
  // the pad. A title "ab" plus its NUL is 3 bytes, is padded to 4, and is recorded as 4.
  const auto chunk = [&](const std::string& id, std::string data) {
    if (data.size() % 2 != 0) data += '\0';
    return id + le32(static_cast<std::uint32_t>(data.size())) + data;
  };
  // Each INFO value is stored NUL-terminated, so the terminator is part of the chunk data and of
  // its size.
  const std::string info = chunk("INAM", title + '\0') + chunk("IART", artist + '\0');
  // The LIST size covers the 4-byte "INFO" form type plus every subchunk after it.
  const std::string list = "LIST" + le32(static_cast<std::uint32_t>(4 + info.size())) + "INFO" + info;
  // PCM, mono, 8000 Hz, 16-bit.
  const std::string format{1, 0, 1, 0, '\x40', '\x1f', 0, 0, '\x80', '\x3e', 0, 0, 2, 0, 16, 0};
  // 32 zero bytes of data are 16 silent samples at 2 bytes each, which is enough for the file to
  // parse as audio.
  const std::string body = "WAVE" + chunk("fmt ", format) + list + chunk("data", std::string(32, '\0'));
  fs::create_directories(file.parent_path());
  // The RIFF size counts everything after the size field itself: "WAVE" and all chunks.
  std::ofstream(file, std::ios::binary) << "RIFF" << le32(static_cast<std::uint32_t>(body.size())) << body;
}

// Reads back every row through the store's own reader, opening the catalogue fresh each call. This
// way each check sees what the last tool run left on disk.
std::vector<SongRecord> Rows(const fs::path& install) {
  auto store = sqlite::OpenSqliteCatalogue(sqlite::CatalogueDbPath(install), sqlite::OpenMode::Existing);
  std::vector<SongRecord> rows;
  store->ForEachRow([&](const SongRecord& r) { rows.push_back(r); });
  return rows;
}

// Uses its own read-only connection and joins the first column of every result row. A sound file
// yields "ok", and a file that cannot be opened yields "". The close sits outside the if because
// SQLite can hand back a handle even when the open fails.
std::string IntegrityCheck(const fs::path& db) {
  sqlite3* handle = nullptr;
  std::string result;
  if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_exec(
        handle, "PRAGMA integrity_check",
        [](void* out, int, char** values, char**) {
          *static_cast<std::string*>(out) += values[0] ? values[0] : "";
          return 0;
        },
        &result, nullptr);
  }
  sqlite3_close(handle);
  return result;
}

class ScanTool : public ::testing::Test {
 protected:
  // Skipping here skips the test body too. The tool is looked for in the build folder that ctest
  // passes in.
  void SetUp() override {
    const char* bin = std::getenv("VOCARI_BINARY_DIR");
    if (bin == nullptr) GTEST_SKIP() << "VOCARI_BINARY_DIR not set (run through ctest)";
    bin_ = bin;
    tool_ = bin_ / "vocari-catalogue";
    if (!fs::exists(tool_)) GTEST_SKIP() << "vocari-catalogue is not built";
  }

  // Runs through the shell with the tool and install paths single-quoted. `args` is spliced in as
  // it stands, so callers quote their own paths. Both output streams go to one file that each call
  // overwrites. Returns the exit code, or -1 when the tool did not exit normally, for example when
  // it was killed by a signal.
  int Tool(const fs::path& install, const std::string& args, std::string* out = nullptr) {
    const auto file = work_ / "tool.out";
    const std::string command = "'" + tool_.string() + "' --install-folder '" + install.string() + "' " + args + " >'" +
                                file.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    if (out != nullptr) *out = fakes::TempFolder::read(file);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Starts a scan, waits until it reports files read and written into its transaction,
  // then sends the signal. Returns the exit status and what it printed.
  std::pair<int, std::string> ScanAndSignal(const fs::path& install, const fs::path& folder, int signal) {
    // A pipe rather than a file so the parent can react to progress lines while the scan runs.
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return {-1, "no pipe"};
    const pid_t child = fork();
    // The child sends both streams into the pipe and runs the tool with execl, without a shell, so
    // paths need no quoting. _exit(127) ends a child whose exec failed without running the
    // parent's inherited exit handlers.
    if (child == 0) {
      dup2(pipe_fds[1], STDOUT_FILENO);
      dup2(pipe_fds[1], STDERR_FILENO);
      close(pipe_fds[0]);
      execl(tool_.c_str(), tool_.c_str(), "--install-folder", install.c_str(), "scan", folder.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    // The parent must drop its write end, or fgets would never see end-of-file after the child
    // dies.
    close(pipe_fds[1]);
    FILE* in = fdopen(pipe_fds[0], "r");
    std::string printed;
    char line[512];
    bool signalled = false;
    // Reading continues after the signal until end-of-file, so the child never blocks on a full
    // pipe and all of its last words are captured.
    while (fgets(line, sizeof line, in) != nullptr) {
      printed += line;
      unsigned long done = 0, total = 0;
      // Signals only on a line where done lies strictly between 0 and total. "scanned 300 of 6000"
      // fires; "scanned 0 of 6000" and "scanned 6000 of 6000" do not.
      if (!signalled && std::sscanf(line, "scanned %lu of %lu", &done, &total) == 2 && done > 0 && done < total) {
        kill(child, signal);
        signalled = true;
      }
    }
    fclose(in);
    int status = 0;
    // Unlike Tool, this returns the raw wait status so callers can tell death by a signal from a
    // normal exit.
    waitpid(child, &status, 0);
    // -2 marks a scan that printed no usable progress line before ending, so there was nothing to
    // interrupt.
    if (!signalled) return {-2, printed};
    return {status, printed};
  }

  fs::path bin_, tool_;
  fakes::TempFolder work_;
};

TEST_F(ScanTool, AKilledOrInterruptedScanLeavesTheCatalogueAsItWas) {
  const fs::path install = work_ / "install";
  fs::create_directories(install);
  // The baseline catalogue holds exactly this one song, so every later comparison is against one
  // known row.
  WriteTaggedWav(work_ / "first/月亮代表我的心.wav", "月亮代表我的心", "鄧麗君");
  ASSERT_EQ(Tool(install, "scan '" + (work_ / "first").string() + "'"), 0);
  const auto before = Rows(install);
  ASSERT_EQ(before.size(), 1u);

  // Enough tagged files that the scan is still writing when the signal comes.
  const fs::path many = work_ / "many";
  // i % 20 spreads the files over 20 subfolders. For example, i = 27 goes to many/7/歌27.wav.
  for (int i = 0; i < 6000; ++i) {
    WriteTaggedWav(many / std::to_string(i % 20) / ("歌" + std::to_string(i) + ".wav"), "歌 " + std::to_string(i),
                   "歌手");
  }
  // All three signals hit the same catalogue in turn. Since none may change it, `before` stays the
  // reference for each round.
  for (const int signal : {SIGKILL, SIGINT, SIGTERM}) {
    const auto [status, printed] = ScanAndSignal(install, many, signal);
    if (status == -2) GTEST_SKIP() << "the scan ended before it could be interrupted:\n" << printed;
    // SIGKILL cannot be caught, so only death by signal is checked. SIGINT and SIGTERM must be
    // handled, end with 130 and print the message.
    if (signal == SIGKILL) {
      EXPECT_TRUE(WIFSIGNALED(status)) << printed;
    } else {
      ASSERT_TRUE(WIFEXITED(status)) << printed;
      EXPECT_EQ(WEXITSTATUS(status), 130) << printed;
      EXPECT_NE(printed.find("interrupted: the catalogue is unchanged"), std::string::npos) << printed;
    }
    // Vector equality also compares order, so the rows must come back in the same order as before.
    EXPECT_EQ(Rows(install), before) << "after signal " << signal;
    EXPECT_EQ(IntegrityCheck(sqlite::CatalogueDbPath(install)), "ok") << "after signal " << signal;
  }
  std::string out;
  // Both folders together: 6000 new files plus the baseline song unchanged gives 6001 rows.
  ASSERT_EQ(Tool(install, "scan '" + many.string() + "' '" + (work_ / "first").string() + "'", &out), 0) << out;
  EXPECT_NE(out.find("added 6000, updated 0, moved 0, removed 0, unchanged 1"), std::string::npos) << out;
  EXPECT_EQ(Rows(install).size(), 6001u);

  // A rescan after deleting ten files and moving one removes ten songs and keeps the moved
  // one's number, in the real catalogue.
  std::string moved_code;
  // Remembers the code of 歌0 so the moved row can be found again after its path changes.
  for (const auto& row : Rows(install)) {
    if (row.path == (many / "0" / "歌0.wav").string()) moved_code = row.code;
  }
  ASSERT_FALSE(moved_code.empty());
  // 歌0 moves from folder 0 to folder 1, and 歌1 to 歌10 are deleted from folders 1 to 10. Only
  // `many` is rescanned: 6000 − 10 − 1 = 5989 unchanged. The 5991 rows are those 5989, the moved
  // one, and the baseline song from `first`.
  fs::rename(many / "0" / "歌0.wav", many / "1" / "歌0.wav");
  for (int i = 1; i <= 10; ++i) fs::remove(many / std::to_string(i % 20) / ("歌" + std::to_string(i) + ".wav"));
  ASSERT_EQ(Tool(install, "scan '" + many.string() + "'", &out), 0) << out;
  EXPECT_NE(out.find("added 0, updated 0, moved 1, removed 10, unchanged 5989"), std::string::npos) << out;
  const auto after = Rows(install);
  EXPECT_EQ(after.size(), 5991u);
  // The moved song is looked up by its old code and must now carry its new path.
  const auto moved =
      std::find_if(after.begin(), after.end(), [&](const SongRecord& r) { return r.code == moved_code; });
  ASSERT_NE(moved, after.end());
  EXPECT_EQ(moved->path, (many / "1" / "歌0.wav").string());
}

TEST_F(ScanTool, ScannedFixturesAndDemoSongsPlayByTheirNumbers) {
  const char* fixtures_env = std::getenv("VOCARI_FIXTURES");
  // Songs are listed by the absolute, normalised path the scan was given.
  const fs::path fixtures = fixtures_env != nullptr ? fs::absolute(fixtures_env).lexically_normal() : fs::path();
  if (fixtures.empty() || !fs::is_directory(fixtures)) GTEST_SKIP() << "no real-world fixtures folder";
  if (!fs::exists(bin_ / "vocari") || !fs::exists(bin_ / "demo" / "SONGS")) GTEST_SKIP() << "build the demo first";
  // A demo install folder without its catalogue: the scan builds a new one.
  const fs::path install = work_ / "install";
  // The demo install is copied, then its database and the WAL and shared-memory files beside it
  // are removed, so the scan has to create the catalogue.
  fs::copy(bin_ / "demo", install, fs::copy_options::recursive);
  for (const char* name : {"KTV.db", "KTV.db-wal", "KTV.db-shm"}) fs::remove(install / name);

  std::string out;
  ASSERT_EQ(Tool(install, "scan '" + (install / "SONGS").string() + "' '" + fixtures.string() + "'", &out), 0) << out;
  const auto rows = Rows(install);
  // A linear search by exact path string. The pointer it returns points into `rows` and stays
  // valid while `rows` lives.
  const auto find = [&](const fs::path& file) -> const SongRecord* {
    for (const auto& r : rows) {
      if (r.path == file.string()) return &r;
    }
    return nullptr;
  };
  const SongRecord* demo = find(install / "SONGS" / "12341.avi");
  ASSERT_NE(demo, nullptr) << out;
  EXPECT_EQ(demo->code, "12341");  // the number it is named by
  const SongRecord* real = find(fixtures / "video" / "go-mediainfo_sample.avi");
  ASSERT_NE(real, nullptr) << out;
  EXPECT_EQ(real->channel, "左");

  // The language menu's query finds it under its language and length.
  auto store = sqlite::OpenSqliteCatalogue(sqlite::CatalogueDbPath(install), sqlite::OpenMode::Existing);
  // A Num of "多" goes to the long-titles query; any other Num must parse as an integer for
  // std::stoll.
  const auto listed = real->num == "多" ? store->FindByLanguageLongTitles(real->lang, "多")
                                        : store->FindByLanguageAndCount(real->lang, std::stoll(real->num));
  EXPECT_NE(std::find(listed.begin(), listed.end(), *real), listed.end());
  // The store is destroyed here, before the player is started on the same catalogue.
  store.reset();

  for (const SongRecord* song : {demo, real}) {
    // The script types the song's code after a pause, waits, dumps the player state as JSON and
    // quits.
    work_.write("s.txt", "wait 2\ntype " + song->code + "\nwait 3\ndump\nquit\n");
    // The runtime and cache directories are pointed into the temp folder so the player uses none
    // of the user's own. Its stderr is discarded.
    const std::string command = "env XDG_RUNTIME_DIR='" + work_.path().string() + "' XDG_CACHE_HOME='" +
                                (work_ / "cache").string() + "' '" + (bin_ / "vocari").string() +
                                "' --headless --install-folder '" + install.string() + "' --script '" +
                                (work_ / "s.txt").string() + "' > '" + (work_ / "run.out").string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::istringstream lines(fakes::TempFolder::read(work_ / "run.out"));
    nlohmann::json dump;
    // The last line that starts with '{' is taken as the dump; any earlier JSON lines are
    // overwritten.
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line[0] == '{') dump = nlohmann::json::parse(line);
    }
    ASSERT_FALSE(dump.is_null()) << song->path;
    EXPECT_EQ(dump["media"]["path"], song->path);
    EXPECT_EQ(dump["media"]["state"], "playing") << dump["media"].dump();
    // After a 3-second wait, a position beyond half a second shows that playback actually
    // advanced.
    EXPECT_GT(dump["media"]["position"].get<double>(), 0.5) << dump["media"].dump();
  }
}

}  // namespace
}  // namespace vocari
