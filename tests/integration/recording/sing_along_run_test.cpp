// The real program, headless, on a copy of the demo install folder with a song whose
// accompaniment and vocal are two tones on the two channels, a WAV file as the microphone
// (quiet for 4 s, then loud) and the speakers captured: the sing-along plays the vocal while the
// microphone is quiet and the accompaniment once it is loud, and a take records the microphone
// over the music into REC/" 1.WAV".
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>

#include "fakes/temp_folder.h"
#include "integration/catalogue/raw_sqlite.h"
#include "integration/playback/test_media.h"
#include "integration/wav_measure.h"

namespace vocari {
namespace {

namespace fs = std::filesystem;
using testing_media::read_wav;
using testing_media::tone_amplitude;
using testing_media::Wav;

constexpr double kLeftHz = 440, kRightHz = 660, kVoiceHz = 1000;

// 30 s of a small test picture with 440 Hz on the left channel and 660 Hz on the right, as
// uncompressed audio in Matroska, so the two channels stay apart.
std::string make_split_song(const fs::path& out) {
  const std::string tone = " samplesperbuffer=1024 num-buffers=1292 volume=0.3 ! audio/x-raw,rate=44100,channels=1 ! ";
  return testing_media::run_pipeline(
      "videotestsrc num-buffers=150 ! video/x-raw,width=160,height=120,framerate=5/1 ! x264enc speed-preset=ultrafast "
      "! "
      "h264parse ! mux. audiotestsrc freq=440" +
      tone + "i.sink_0 audiotestsrc freq=660" + tone +
      "i.sink_1 interleave name=i ! audioconvert ! audio/x-raw,format=S16LE,channels=2 ! mux. "
      "matroskamux name=mux ! filesink location=" +
      testing_media::q(out));
}

// Which of the two tones a quarter second of `channel` carries: the tone's frequency, or 0.
double tone_of(const Wav& w, double at, int channel) {
  const double left = tone_amplitude(w, kLeftHz, at, at + 0.25, channel);
  const double right = tone_amplitude(w, kRightHz, at, at + 0.25, channel);
  if (left > 1000 && left > 4 * right) return kLeftHz;
  if (right > 1000 && right > 4 * left) return kRightHz;
  return 0;
}

struct ProgramRun {
  fakes::TempFolder install, work;
  std::vector<nlohmann::json> dumps;
};

// Runs `script` on a copy of the demo folder whose song 12347 is the two-tone song, with the
// microphone file `voice.wav` (4 s quiet, 4 s of 1000 Hz). False: skipped.
bool run_program(ProgramRun& run, const std::string& script) {
  const char* bin = std::getenv("VOCARI_BINARY_DIR");
  if (!bin) return false;
  const fs::path binary = fs::path(bin) / "vocari", demo = fs::path(bin) / "demo";
  // Song 12347 of the demo catalogue is pointed at a song made here.
  if (!fs::exists(binary) || !fs::exists(demo / "KTV.db")) return false;
  auto& install = run.install;
  auto& work = run.work;
  fs::copy(demo, install.path(), fs::copy_options::recursive);
  const fs::path song = work / "split.mkv";
  EXPECT_EQ(make_split_song(song), "");
  testing_sqlite::Exec(install / "KTV.db", "UPDATE KTV SET KtvPath = '" + song.string() + "' WHERE KtvCode = '12347'");
  EXPECT_TRUE(testing_media::write_tone_wav(work / "voice.wav", 4.0, 4.0, kVoiceHz, 0.5));
  work.write("s.txt", script);
  const std::string cmd = "env XDG_RUNTIME_DIR='" + work.path().string() + "' XDG_CACHE_HOME='" +
                          (work / "cache").string() + "' '" + binary.string() + "' --headless --install-folder '" +
                          install.path().string() + "' --audio-in '" + (work / "voice.wav").string() +
                          "' --audio-out '" + (work / "out.wav").string() + "' --script '" + (work / "s.txt").string() +
                          "' > '" + (work / "out").string() + "' 2> /dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  std::istringstream out(fakes::TempFolder::read(work / "out"));
  for (std::string line; std::getline(out, line);)
    if (!line.empty() && line[0] == '{') run.dumps.push_back(nlohmann::json::parse(line));
  return true;
}

constexpr const char* kSkip = "build the program and the demo catalogue (target demo_catalogue), run through ctest";

TEST(SingAlongRun, MicrophoneHandsTheSongOverAndATakeRecordsBoth) {
  ProgramRun run;
  if (!run_program(run,
                   "wait 2\ntype 12347\nwait 4\ndump\nkey Ctrl+U\nkey Ctrl+K\nwait 3.5\ndump\nwait 4.5\ndump\n"
                   "key Ctrl+K\nwait 0.5\ndump\nquit\n"))
    GTEST_SKIP() << kSkip;
  const auto& dumps = run.dumps;
  auto& install = run.install;
  auto& work = run.work;
  ASSERT_EQ(dumps.size(), 4u);

  ASSERT_TRUE(dumps[0]["playing"].get<bool>()) << dumps[0]["media"];
  // The song's channel text names the accompaniment's channel.
  const bool right_song = dumps[0]["TxtSongKey4"] == "右";
  const double accompaniment = right_song ? kRightHz : kLeftHz, vocal = right_song ? kLeftHz : kRightHz;

  const auto& quiet = dumps[1];
  EXPECT_TRUE(quiet["mic"]["MicSingAlongOn"].get<bool>());
  EXPECT_TRUE(quiet["mic"]["Check4"].get<bool>());
  EXPECT_EQ(quiet["mic"]["route"], "vocal") << quiet["mic"];
  EXPECT_TRUE(quiet["recording"]["RecordingOn"].get<bool>());
  EXPECT_NE(quiet["recording"]["file"].get<std::string>().find("REC"), std::string::npos);
  EXPECT_EQ(quiet["LblTitle3"]["text"].get<std::string>().rfind("【歌星接唱", 0), 0u) << quiet["LblTitle3"];
  const auto& loud = dumps[2];
  EXPECT_EQ(loud["mic"]["route"], "accompaniment") << loud["mic"];
  EXPECT_GT(loud["mic"]["level"].get<int>(), 30);
  EXPECT_EQ(dumps[3]["recording"]["RecordFileCounter"], 1);
  EXPECT_FALSE(dumps[3]["recording"]["RecordingOn"].get<bool>());

  // The speakers: a stretch of at least 3 s of the vocal on both channels, then the accompaniment
  // for at least 2 s.
  const Wav room = read_wav(work / "out.wav");
  ASSERT_GT(room.seconds(), 15.0);
  // Quarter seconds that carry neither tone alone (a key click over it) neither count nor break a run.
  int vocal_run = 0, accompaniment_run = 0;
  std::string heard;  // what each quarter second carried, for the failure message
  for (double at = 0; at + 0.25 < room.seconds() && accompaniment_run < 8; at += 0.25) {
    const double l = tone_of(room, at, 0), r = tone_of(room, at, 1);
    heard += " " + std::to_string(static_cast<int>(l)) + "/" + std::to_string(static_cast<int>(r));
    if (l == vocal && r == vocal) {
      if (accompaniment_run > 0) accompaniment_run = vocal_run = 0;
      ++vocal_run;
    } else if (l == accompaniment && r == accompaniment) {
      if (vocal_run >= 12)
        ++accompaniment_run;
      else
        vocal_run = 0;
    }
  }
  EXPECT_GE(vocal_run, 12) << "the vocal while the microphone is quiet:" << heard;
  EXPECT_GE(accompaniment_run, 8) << "the accompaniment once it is loud:" << heard;

  // The take: its format and length, the voice where the microphone has it, the song throughout.
  const Wav take = read_wav(install / "REC" / " 1.WAV");
  ASSERT_EQ(take.rate, 44100);
  ASSERT_EQ(take.channels, 2);
  ASSERT_EQ(take.bits, 16);
  EXPECT_EQ(take.data_size, take.samples.size() * 2);
  EXPECT_GT(take.seconds(), 7.5);
  EXPECT_LT(take.seconds(), 12.0);
  EXPECT_LT(tone_amplitude(take, kVoiceHz, 0.5, 3.5), 300.0);
  EXPECT_GT(tone_amplitude(take, kVoiceHz, 4.5, 7.5), 0.5 * 32767 * 0.7);
  // The song as the room heard it: the vocal while the microphone was quiet (the switch at the
  // take's start is heard once the song's queued sound has played out), the accompaniment at the end.
  EXPECT_GT(tone_amplitude(take, vocal, 2.0, 4.0), 2000.0) << "what the room heard while the microphone was quiet";
  EXPECT_GT(tone_amplitude(take, accompaniment, take.seconds() - 1.0, take.seconds()), 2000.0)
      << "and once it was loud";
}

// The exit (the script's quit, as SIGTERM ends the program too) saves the take running.
TEST(SingAlongRun, TakeRunningAtTheExitIsSavedWhole) {
  ProgramRun run;
  if (!run_program(run, "wait 2\ntype 12347\nwait 3\nkey Ctrl+K\nwait 5\ndump\nquit\n")) GTEST_SKIP() << kSkip;
  ASSERT_EQ(run.dumps.size(), 1u);
  EXPECT_TRUE(run.dumps[0]["recording"]["RecordingOn"].get<bool>());
  const Wav take = read_wav(run.install / "REC" / " 1.WAV");
  ASSERT_EQ(take.rate, 44100);
  EXPECT_EQ(take.data_size, take.samples.size() * 2);
  EXPECT_EQ(take.riff_size, fs::file_size(run.install / "REC" / " 1.WAV") - 8);
  EXPECT_GT(take.seconds(), 4.5);
  EXPECT_GT(tone_amplitude(take, kVoiceHz, 4.2, 4.8), 0.5 * 32767 * 0.7);
  EXPECT_FALSE(fs::exists(run.install / "REC" / ".take.wav.part"));
}

}  // namespace
}  // namespace vocari
