// The record key on the fake take recorder: guards and messages, the numbering and names of the
// files, and every way a take can end (key, song start, Play, exit, lost device) saving it.
#include <gtest/gtest.h>

#include <fstream>

#include "fakes/temp_folder.h"
#include "unit/recording/recording_fixture.h"

namespace vocari::recording {
namespace {

using Fx = RecordingFixture;

// Reads the first 44 bytes and fails on a shorter file. It then requires "RIFF" at byte 0,
// "WAVEfmt " at byte 8, a size field at byte 4 that equals the file size minus 8, and a sample
// rate of 44100 at byte 24. A 1000-byte take therefore has to carry 992 at byte 4, so a header
// left unfinished after the data was written fails.
bool whole_wav(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  char head[44] = {};
  if (!in.read(head, sizeof head)) return false;
  // Assembles a little-endian 32-bit value, starting from the highest byte: the bytes 44 AC 00 00
  // give 0xAC44, which is 44100.
  const auto u32 = [&head](int at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(head[at + i]);
    return v;
  };
  return std::string(head, 4) == "RIFF" && std::string(head + 8, 8) == "WAVEfmt " &&
         u32(4) + 8 == std::filesystem::file_size(file) && u32(24) == 44100;
}

// The expected file of take n is a space, the number and ".WAV" in the recording folder, so n = 3
// gives " 3.WAV", the same as TakeFileName.
std::filesystem::path take(Fx& t, int n) {
  return t.f().recorder.RecordingFolder() / (" " + std::to_string(n) + ".WAV");
}

TEST(Recorder, TwoTakesAreNumberedOneAndTwoWithTheirCaptions) {
  Fx t;
  t.play_song();
  // A take of an earlier run is replaced.
  std::filesystem::create_directories(t.f().recorder.RecordingFolder());
  // Plain text fails the RIFF check, so whole_wav passing for take 1 later proves that this file
  // was overwritten.
  std::ofstream(take(t, 1)) << "an old take";
  for (int n = 1; n <= 2; ++n) {
    t.press("Ctrl+K");
    EXPECT_TRUE(t.f().recorder.RecordingOn);
    EXPECT_TRUE(t.f().recorder.Check5);
    EXPECT_EQ(t.f().LblTitle3.text(), "【錄音進行.." + std::to_string(n) + "次】");
    EXPECT_TRUE(t.f().LblTitle3.Visible());
    EXPECT_EQ(t.f().LblTitle3.Top(), 45);
    EXPECT_FALSE(t.f().LblTitle.Visible());
    EXPECT_TRUE(t.fake.takes.running);
    // The take is first written to a scratch file inside the recording folder itself.
    EXPECT_EQ(t.fake.takes.scratch.parent_path(), t.f().recorder.RecordingFolder());
    t.wait(1.5);
    EXPECT_NE(t.f().recorder.StatusText.find("Channels = 2 (stereo)"), std::string::npos);
    t.press("Ctrl+K");
    EXPECT_FALSE(t.f().recorder.RecordingOn);
    EXPECT_FALSE(t.f().recorder.Check5);
    EXPECT_EQ(t.status(), "【停止錄音】");
    EXPECT_TRUE(t.f().Timer2keycode.Enabled());
    EXPECT_FALSE(t.f().LblTitle3.Visible());
    // RecordFileCounter counts saved files, so it equals the number of finished takes; TakeCounter
    // below counts started takes.
    EXPECT_EQ(t.f().recorder.RecordFileCounter, n);
    EXPECT_TRUE(whole_wav(take(t, n))) << take(t, n);
  }
  EXPECT_EQ(t.f().recorder.TakeCounter, 2);
  EXPECT_EQ(Recorder::TakeFileName(12), " 12.WAV");
}

TEST(Recorder, GuardsLeaveTheKeyWithoutEffect) {
  struct Case {
    const char* path;
    const char* current;  // CurrentSongPath
  };
  // The cases are an empty queue, a .kar song, and a video song whose CurrentSongPath names a
  // .wav; the third shows that the guard reads CurrentSongPath.
  for (const Case c : {Case{"", ""}, Case{"/songs/k.kar", "/songs/k.kar"}, Case{"/songs/a.mpg", "/songs/w.wav"}}) {
    Fx t;
    if (*c.path) t.play_song("左", 200.0, c.path);
    // play_song has already set CurrentSongPath to the queued path, so this overwrite is what
    // makes the third case differ.
    t.f().CurrentSongPath = c.current;
    t.press("Ctrl+K");
    EXPECT_FALSE(t.f().recorder.RecordingOn) << c.path << " " << c.current;
    EXPECT_EQ(t.fake.takes.starts, 0);
  }
  Fx t;
  // RecordSwitch = 1 only shows the message; Timer2keycode stays enabled, so later keys are still
  // taken.
  t.f().settings.RecordSwitch = 1;
  t.play_song();
  t.press("Ctrl+K");
  EXPECT_EQ(t.status(), "【定義檔關閉錄音功能】");
  EXPECT_TRUE(t.f().Timer2keycode.Enabled());
  EXPECT_FALSE(t.f().recorder.RecordingOn);
  EXPECT_EQ(t.fake.takes.starts, 0);
}

// A song start, Play (the pause key resuming) and the exit each end a running take: saved.
TEST(Recorder, TakeEndedBySongStartPlayOrExitIsSaved) {
  enum class End { SongStart, Play, Exit };
  for (const End end : {End::SongStart, End::Play, End::Exit}) {
    Fx t;
    t.play_song();
    t.press("Ctrl+K");
    const auto file = take(t, 1);
    switch (end) {
      case End::SongStart:
        t.clear_queue();
        t.play_song("右", 200.0, "/songs/b.mpg");
        break;
      case End::Play: t.f().player.Play(); break;
      // The form is destroyed after bye, so the file is checked through the path taken earlier,
      // and continue skips the checks that need the form.
      case End::Exit:
        t.f().bye();
        t.form.reset();
        EXPECT_TRUE(whole_wav(file));
        continue;
    }
    EXPECT_TRUE(whole_wav(file)) << static_cast<int>(end);
    EXPECT_FALSE(t.f().recorder.RecordingOn);
    EXPECT_FALSE(t.f().recorder.Check5);
    EXPECT_FALSE(t.fake.takes.running);
    // The next take is number 2.
    t.press("Ctrl+K");
    t.press("Ctrl+K");
    EXPECT_TRUE(whole_wav(take(t, 2)));
  }
}

// Without a device, the caption still counts presses (2 on the second take), but nothing is saved
// and RecordFileCounter stays 0, so the first real file is still number 1.
TEST(Recorder, MissingDeviceRecordsNothingAndKeepsTheNumbering) {
  Fx t;
  t.fake.takes.present = false;
  t.play_song();
  t.press("Ctrl+K");
  EXPECT_EQ(t.f().LblTitle3.text(), "【錄音進行..1次】");
  t.press("Ctrl+K");
  EXPECT_EQ(t.status(), "【停止錄音】");
  EXPECT_FALSE(std::filesystem::exists(take(t, 1)));
  EXPECT_EQ(t.f().recorder.RecordFileCounter, 0);
  t.fake.takes.present = true;
  t.press("Ctrl+K");
  EXPECT_EQ(t.f().LblTitle3.text(), "【錄音進行..2次】");
  t.press("Ctrl+K");
  EXPECT_TRUE(whole_wav(take(t, 1)));
}

// A killed run leaves its take in the scratch file: the next take saves it under the next
// number before it starts, so the new take does not write over it.
TEST(Recorder, ATakeLeftByAKilledRunIsSavedBeforeTheNextTakeStarts) {
  Fx t;
  t.play_song();
  const auto folder = t.f().recorder.RecordingFolder();
  std::filesystem::create_directories(folder);
  // The scratch file of a killed run is moved unchanged to take 1 when the next take starts, which
  // makes the new take number 2 and leaves no scratch file behind.
  std::ofstream(folder / ".take.wav.part") << "the take of a killed run";
  t.press("Ctrl+K");
  t.press("Ctrl+K");
  EXPECT_EQ(fakes::TempFolder::read(take(t, 1)), "the take of a killed run");
  EXPECT_TRUE(whole_wav(take(t, 2)));
  EXPECT_EQ(t.f().recorder.RecordFileCounter, 2);
  EXPECT_FALSE(std::filesystem::exists(folder / ".take.wav.part"));
}

// A refused format adds a message box to boxes.history, yet the take still ends as a whole 44100
// WAV.
TEST(Recorder, RefusedFormatShowsTheBoxAndRecordsAnyway) {
  Fx t;
  t.fake.takes.refuse_format = true;
  t.play_song();
  t.press("Ctrl+K");
  ASSERT_FALSE(t.f().boxes.history().empty());
  EXPECT_EQ(t.f().boxes.history().back().text, "設定參數有錯誤");
  t.press("Ctrl+K");
  EXPECT_TRUE(whole_wav(take(t, 1)));
}

// Within a one-second wait the lost device ends the take as the stop key would, and the header is
// finished for what was captured.
TEST(Recorder, DeviceLostMidTakeEndsItWithWhatWasCaptured) {
  Fx t;
  t.play_song();
  t.press("Ctrl+K");
  t.fake.takes.lost = true;
  t.wait(1.0);
  EXPECT_FALSE(t.f().recorder.RecordingOn);
  EXPECT_FALSE(t.f().LblTitle3.Visible());
  EXPECT_EQ(t.status(), "【停止錄音】");
  EXPECT_TRUE(whole_wav(take(t, 1)));
}

}  // namespace
}  // namespace vocari::recording
