// The real program, headless, playing a song into --audio-out, ended by the script's "quit" or
// by a signal: every owner closes what it opened, so the WAV file is complete (its header gives
// the length of its data) and the catalogue's write-ahead log is gone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

#include "fakes/temp_folder.h"

namespace vocari {
namespace {

namespace fs = std::filesystem;

struct ExitRun : ::testing::Test {
  void SetUp() override {
    const char* bin = std::getenv("VOCARI_BINARY_DIR");
    if (!bin) GTEST_SKIP() << "VOCARI_BINARY_DIR not set (run through ctest)";
    binary = fs::path(bin) / "vocari";
    const fs::path demo = fs::path(bin) / "demo";
    if (!fs::exists(binary) || !fs::exists(demo / "SONGS" / "12341.avi"))
      GTEST_SKIP() << "build the program and the demo songs (target demo_media) first";
    fs::copy(demo, install.path(), fs::copy_options::recursive);
  }

  // Starts the program with `script`; returns its process id.
  pid_t start(const std::string& script) {
    work.write("s.txt", script);
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("XDG_RUNTIME_DIR", work.path().c_str(), 1);
      setenv("XDG_CACHE_HOME", (work / "cache").c_str(), 1);
      setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);  // its autostart entry goes there
      const std::string out = (work / "out").string(), wav = (work / "out.wav").string(), s = (work / "s.txt").string(),
                        folder = install.path().string();
      if (!freopen(out.c_str(), "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(127);
      execl(binary.c_str(), "vocari", "--headless", "--install-folder", folder.c_str(), "--audio-out", wav.c_str(),
            "--script", s.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }
  // Waits until the program has printed `n` dumps (the song is playing by then).
  bool wait_for_dumps(std::size_t n) {
    for (int i = 0; i < 600; ++i) {
      const std::string out = fakes::TempFolder::read(work / "out");
      std::size_t count = 0;
      for (std::size_t p = out.find('{'); p != std::string::npos; p = out.find('{', p + 1))
        if (p == 0 || out[p - 1] == '\n') ++count;
      if (count >= n) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  // Waits for the process; its exit status and how long it took from now.
  int finish(pid_t pid, double& seconds) {
    const auto t0 = std::chrono::steady_clock::now();
    int status = 0;
    waitpid(pid, &status, 0);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return status;
  }
  // The WAV file's RIFF and data lengths agree with its size.
  void expect_complete_wav() {
    const std::string wav = fakes::TempFolder::read(work / "out.wav");
    ASSERT_GT(wav.size(), 44u);
    ASSERT_EQ(wav.compare(0, 4, "RIFF"), 0);
    std::uint32_t riff = 0, data_len = 0;
    std::memcpy(&riff, wav.data() + 4, 4);
    const std::size_t data = wav.find("data");
    ASSERT_NE(data, std::string::npos);
    std::memcpy(&data_len, wav.data() + data + 4, 4);
    EXPECT_EQ(riff, wav.size() - 8) << "RIFF length";
    EXPECT_EQ(data_len, wav.size() - data - 8) << "data length";
    EXPECT_GT(data_len, 44100u * 4) << "over a second of sound";
  }
  void expect_catalogue_closed() {
    EXPECT_TRUE(fs::exists(install / "KTV.db"));
    EXPECT_FALSE(fs::exists(install / "KTV.db-wal")) << "the catalogue was not closed";
  }

  fs::path binary;
  fakes::TempFolder install, work;
};

TEST_F(ExitRun, QuitWhileASongPlaysLeavesCompleteFiles) {
  const pid_t pid = start("wait 3\ntype 12341\nwait 3\ndump\nquit\n");
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(wait_for_dumps(1));
  double seconds = 0;
  const int status = finish(pid, seconds);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  expect_complete_wav();
  expect_catalogue_closed();
}

struct ExitBySignal : ExitRun, ::testing::WithParamInterface<int> {};

TEST_P(ExitBySignal, ASignalWhileASongPlaysEndsTheProgramLikeQuit) {
  const pid_t pid = start("wait 3\ntype 12341\nwait 3\ndump\nwait 60\nquit\n");
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(wait_for_dumps(1));
  ASSERT_EQ(kill(pid, GetParam()), 0);
  double seconds = 0;
  const int status = finish(pid, seconds);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  expect_complete_wav();
  expect_catalogue_closed();
  std::cout << "exit after signal " << GetParam() << " took " << seconds << " s\n";
}

INSTANTIATE_TEST_SUITE_P(Signals, ExitBySignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& p) { return std::string(sigabbrev_np(p.param)); });

}  // namespace
}  // namespace vocari
