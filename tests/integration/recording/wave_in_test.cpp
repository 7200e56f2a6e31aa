// The microphone on GStreamer with a WAV file standing in for the device: the level of each
// half-second window (measured on the streaming thread, read without waiting), silence after the
// file's end, a missing input, and takes that mix the microphone with the program's sound.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "fakes/temp_folder.h"
#include "integration/playback/test_media.h"
#include "integration/wav_measure.h"
#include "platform/gst/gst_audio_capture.h"
#include "platform/gst/gst_media_graph.h"
#include "platform/gst/gst_take_recorder.h"
#include "platform/gst/gst_wave_in.h"

namespace vocari::gst {
namespace {

using testing_media::read_wav;
using testing_media::tone_amplitude;
using testing_media::write_tone_wav;

// Every window measured until `count` windows are complete (polled the way the tick reads it).
std::vector<int> windows(const WaveIn& in, std::uint64_t count) {
  std::vector<int> peaks;
  std::uint64_t seen = in.level().window;
  while (peaks.size() < count) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const InputLevel l = in.level();
    if (l.window == seen) continue;
    EXPECT_EQ(l.window, seen + 1) << "a window was missed: the test polls too slowly";
    seen = l.window;
    peaks.push_back(l.peak);
  }
  return peaks;
}

TEST(WaveInThreads, FileLevelIsQuietThenLoudThenSilentAfterItsEnd) {
  fakes::TempFolder dir;
  const auto mic = dir / "voice.wav";
  ASSERT_TRUE(write_tone_wav(mic, 1.0, 1.0, 1000, 0.5));
  GstWaveIn in(mic);
  ASSERT_TRUE(in.Start());
  EXPECT_TRUE(in.running());
  const std::vector<int> peaks = windows(in, 7);
  in.Stop();
  EXPECT_FALSE(in.running());
  ASSERT_EQ(peaks.size(), 7u);
  // 0.5 s windows: two quiet, two loud (0.5 x 32767 on the 0 ... 128 scale is 63), then silence.
  EXPECT_LE(peaks[0], 1);
  EXPECT_LE(peaks[1], 1);
  EXPECT_NEAR(peaks[2], 63, 1);
  EXPECT_NEAR(peaks[3], 63, 1);
  for (std::size_t i = 5; i < peaks.size(); ++i) EXPECT_EQ(peaks[i], 0) << "after the end, window " << i;
}

TEST(WaveInThreads, MissingInputFailsAtOnceAndRestartsCleanly) {
  fakes::TempFolder dir;
  GstWaveIn missing(dir / "none.wav");
  EXPECT_FALSE(missing.Start() && missing.running());
  missing.Stop();
  EXPECT_FALSE(missing.running());

  const auto mic = dir / "voice.wav";
  ASSERT_TRUE(write_tone_wav(mic, 0.0, 2.0, 1000, 1.0));
  GstWaveIn in(mic);
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(in.Start()) << round;
    const std::uint64_t before = in.level().window;
    const std::vector<int> peaks = windows(in, 1);
    EXPECT_GT(in.level().window, before);
    EXPECT_GE(peaks[0], 126) << "each opening reads the file from its start";
    in.Stop();
  }
}

TEST(WaveInThreads, TakeHoldsTheMicrophoneAndTheProgramsSound) {
  fakes::TempFolder dir;
  const auto mic = dir / "voice.wav";
  ASSERT_TRUE(write_tone_wav(mic, 1.0, 1.5, 1000, 0.3));
  const auto song = dir / "song.wav";
  ASSERT_EQ(testing_media::make_audio(song, 6.0), "");  // 440 Hz

  GstAudioCapture capture(dir / "room.wav");
  ASSERT_TRUE(capture.start()) << capture.error();
  GstMediaGraphOptions options;
  options.headless = true;
  options.audio_sink_factory = [&capture] { return capture.make_sink(CaptureInput::Songs); };
  GstMediaGraph graph(std::move(options));
  ASSERT_NE(graph.Open(song), OpenResult::CannotRender) << graph.status().last_error;
  ASSERT_TRUE(graph.Run());

  GstTakeRecorder takes(mic, capture.program_channel());
  ASSERT_EQ(takes.Start(dir / ".take.part"), TakeStart::Started);
  EXPECT_TRUE(takes.recording());
  std::this_thread::sleep_for(std::chrono::milliseconds(3500));
  EXPECT_GT(takes.status().bytes, 44);
  EXPECT_FALSE(takes.input_lost());
  const auto file = dir / " 1.WAV";
  std::ofstream(file) << "an older take";
  ASSERT_TRUE(takes.Save(file));
  EXPECT_FALSE(takes.recording());
  EXPECT_FALSE(std::filesystem::exists(dir / ".take.part"));
  graph.Close();
  capture.finish();

  const auto w = read_wav(file);
  ASSERT_EQ(w.rate, 44100);
  ASSERT_EQ(w.channels, 2);
  ASSERT_EQ(w.bits, 16);
  EXPECT_EQ(w.data_size, w.samples.size() * 2);
  EXPECT_EQ(w.riff_size, std::filesystem::file_size(file) - 8);
  EXPECT_GT(w.seconds(), 3.0);
  // The voice where the file has it, the song throughout.
  EXPECT_LT(tone_amplitude(w, 1000, 0.1, 0.8), 300.0);
  EXPECT_GT(tone_amplitude(w, 1000, 1.3, 2.3), 0.3 * 32767 * 0.7);
  for (int ch = 0; ch < 2; ++ch) EXPECT_GT(tone_amplitude(w, 440, 0.5, 3.0, ch), 1000.0) << ch;
}

// A missing input fails when it opens; one that is there but cannot deliver (here a file that is no
// WAV file, whose error comes from the streaming thread, like a capture device that cannot open)
// fails within the start, too. Either way there is no take and no file.
TEST(WaveInThreads, TakeWithoutInputStartsNothing) {
  fakes::TempFolder dir;
  dir.write("junk.wav", std::string(100000, 'x'));
  for (const char* name : {"none.wav", "junk.wav"}) {
    GstTakeRecorder takes(dir / name, "");
    EXPECT_EQ(takes.Start(dir / ".take.part"), TakeStart::NoDevice) << name;
    EXPECT_FALSE(takes.recording());
    EXPECT_FALSE(takes.Save(dir / " 1.WAV"));
    EXPECT_FALSE(std::filesystem::exists(dir / " 1.WAV"));
    EXPECT_FALSE(std::filesystem::exists(dir / ".take.part")) << name;
    GstWaveIn in(dir / name);
    EXPECT_FALSE(in.Start()) << name;
    EXPECT_FALSE(in.running()) << name;
  }
}

// A take cut off before its end was written still becomes a whole file.
TEST(WaveInThreads, CompletingSizesOfACutOffWav) {
  fakes::TempFolder dir;
  const auto file = dir / "cut.wav";
  ASSERT_TRUE(write_tone_wav(file, 0.0, 0.5, 440, 0.5));
  {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(4);
    f.write("\0\0\0\0", 4);
    f.seekp(40);
    f.write("\0\0\0\0", 4);
  }
  ASSERT_TRUE(complete_wav_sizes(file));
  const auto w = read_wav(file);
  EXPECT_EQ(w.data_size, 22050u * 4);
  EXPECT_EQ(w.riff_size, 36u + 22050u * 4);
  dir.write("junk.wav", "not a wave file at all");
  EXPECT_FALSE(complete_wav_sizes(dir / "junk.wav"));
}

}  // namespace
}  // namespace vocari::gst
