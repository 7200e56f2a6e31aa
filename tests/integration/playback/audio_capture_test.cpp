// The headless audio capture: a song played into the capture sink comes out in the WAV file, in
// real time, at the level and on the channels it was played, with silence around it; the songs,
// the short sounds and the pulled background music sound together in one file. The pulled
// source keeps real time and stops rendering when stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include "fakes/temp_folder.h"
#include "integration/playback/test_media.h"
#include "integration/wav_measure.h"
#include "platform/gst/gst_audio_capture.h"
#include "platform/gst/gst_media_graph.h"
#include "platform/gst/gst_pulled_audio.h"
#include "platform/gst/gst_sound_player.h"

namespace vocari::gst {
namespace {

using testing_media::read_wav;
using testing_media::tone_amplitude;
using testing_media::Wav;

double rms(const Wav& w, int channel, double from_s, double to_s) {
  double sum = 0;
  std::size_t n = 0;
  for (auto i = static_cast<std::size_t>(from_s * w.rate); i < static_cast<std::size_t>(to_s * w.rate); ++i) {
    const std::size_t at = i * 2 + static_cast<std::size_t>(channel);
    if (at >= w.samples.size()) break;
    sum += static_cast<double>(w.samples[at]) * w.samples[at];
    ++n;
  }
  return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

// A headless song graph whose sound goes to the capture's song input.
GstMediaGraphOptions song_options(GstAudioCapture& capture) {
  GstMediaGraphOptions options;
  options.headless = true;
  options.audio_sink_factory = [&capture] { return capture.make_sink(CaptureInput::Songs); };
  return options;
}

TEST(AudioCapture, ASongPlayedIntoTheCaptureIsInTheFileInRealTime) {
  fakes::TempFolder dir;
  const auto tone = dir / "tone.wav";
  ASSERT_EQ(testing_media::make_audio(tone, 1.0), "");
  const auto out = dir / "speakers.wav";

  GstAudioCapture capture(out);
  ASSERT_TRUE(capture.start()) << capture.error();
  GstMediaGraph graph(song_options(capture));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // silence before the song
  ASSERT_NE(graph.Open(tone), OpenResult::CannotRender) << graph.status().last_error;
  ASSERT_TRUE(graph.Run());
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  graph.Close();
  capture.finish();

  const Wav w = read_wav(out);
  ASSERT_EQ(w.rate, 44100);
  ASSERT_EQ(w.channels, 2);
  const double seconds = static_cast<double>(w.samples.size()) / 2 / w.rate;
  EXPECT_GT(seconds, 2.0) << "real time, silence included";
  EXPECT_LT(rms(w, 0, 0.0, 0.3), 10.0) << "silence before the song";
  // The tone sits somewhere after the first half second and lasts a second.
  double loudest = 0;
  for (double t = 0.4; t + 0.5 < seconds; t += 0.1) loudest = std::max(loudest, rms(w, 0, t, t + 0.5));
  EXPECT_GT(loudest, 1000.0);
  EXPECT_LT(rms(w, 1, seconds - 0.3, seconds), 10.0) << "silence after it";
}

TEST(AudioCapture, SongsSoundsAndMusicSoundTogether) {
  fakes::TempFolder dir;
  const auto song = dir / "song.wav";
  // A quiet song at 440 Hz, so that the three sources added together stay below full scale.
  ASSERT_EQ(
      testing_media::run_pipeline("audiotestsrc num-buffers=130 samplesperbuffer=1024 volume=0.12 ! "
                                  "audio/x-raw,rate=44100,channels=2 ! audioconvert ! wavenc ! filesink location=" +
                                  testing_media::q(song)),
      "");
  const auto out = dir / "speakers.wav";
  GstAudioCapture capture(out);
  ASSERT_TRUE(capture.start()) << capture.error();
  GstMediaGraph graph(song_options(capture));
  GstSoundPlayer sounds(true, [&capture] { return capture.make_sink(CaptureInput::Sounds); });
  // The music: a 3 kHz sine rendered on demand.
  double phase = 0;
  GstPulledAudio music(
      [&phase](float* stereo, int frames) {
        for (int i = 0; i < frames; ++i, phase += 2 * M_PI * 3000 / 44100)
          stereo[2 * i] = stereo[2 * i + 1] = static_cast<float>(0.05 * std::sin(phase));
      },
      capture.make_sink(CaptureInput::Music));
  ASSERT_TRUE(music.start()) << music.error();
  ASSERT_NE(graph.Open(song), OpenResult::CannotRender) << graph.status().last_error;
  ASSERT_TRUE(graph.Run());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  sounds.Beep(1500, 800);
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  graph.Close();
  sounds.Stop();
  music.stop();
  capture.finish();

  const Wav w = read_wav(out);
  ASSERT_EQ(w.rate, 44100);
  const double seconds = static_cast<double>(w.samples.size()) / 2 / w.rate;
  struct Source {
    const char* what;
    double hz, amplitude;
  };
  const Source sources[] = {{"song", 440, 0.12 * 32768}, {"beep", 1500, 0.8 * 32768}, {"music", 3000, 0.05 * 32768}};
  bool all_together = false;
  for (double t = 0; t + 0.2 < seconds && !all_together; t += 0.05) {
    all_together = true;
    for (const Source& s : sources) all_together &= tone_amplitude(w, s.hz, t, t + 0.2) > 0.7 * s.amplitude;
  }
  EXPECT_TRUE(all_together) << "a fifth of a second where the song, the beep and the music all sound";
  for (const Source& s : sources) {
    double loudest = 0;
    for (double t = 0; t + 0.2 < seconds; t += 0.05) loudest = std::max(loudest, tone_amplitude(w, s.hz, t, t + 0.2));
    EXPECT_GT(loudest, 0.7 * s.amplitude) << s.what;
    EXPECT_LT(loudest, 1.2 * s.amplitude) << s.what << " added at its own level";
  }
}

TEST(PulledAudio, KeepsRealTimeAndStopsRendering) {
  std::atomic<int> calls{0};
  GstPulledAudio pulled(
      [&calls](float* stereo, int frames) {
        std::fill(stereo, stereo + 2 * frames, 0.0f);
        ++calls;
      },
      nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(pulled.start()) << pulled.error();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const std::int64_t frames = pulled.frames();
  EXPECT_GT(frames, 44100 / 2) << "it renders";
  // Paced by the sink's clock: never more than the elapsed time plus the few queued buffers.
  EXPECT_LE(frames, static_cast<std::int64_t>(elapsed * 44100) + 16 * 1024);
  pulled.stop();
  const int after_stop = calls.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(calls.load(), after_stop) << "no rendering after stop()";
  ASSERT_TRUE(pulled.start()) << "starts again";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_GT(calls.load(), after_stop);
}

// A sink that keeps every buffer it gets (an unread appsink) holds more than the buffers made in
// advance: the streaming thread goes on rendering instead of waiting for one to come back.
TEST(PulledAudio, NeverWaitsOnItsBufferPool) {
  ensure_initialised();
  GstElement* hoarder = gst_element_factory_make("appsink", nullptr);
  ASSERT_NE(hoarder, nullptr);
  g_object_set(hoarder, "sync", TRUE, "max-buffers", 0u, "drop", FALSE, nullptr);
  GstPulledAudio pulled([](float* stereo, int frames) { std::fill(stereo, stereo + 2 * frames, 0.0f); }, hoarder);
  ASSERT_TRUE(pulled.start()) << pulled.error();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (pulled.frames() < 32 * 1024 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GE(pulled.frames(), 32 * 1024) << "rendering stopped once the pool was empty";
  pulled.stop();
}

}  // namespace
}  // namespace vocari::gst
