// The DSP chain inside a real GStreamer pipeline: generated tones in, measured audio out.
#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/audio/audio.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "effects/dsp/dsp_filter.h"
#include "effects/dsp/dynamics_effects.h"
#include "effects/dsp/pitch_scale.h"
#include "platform/gst/gst_dsp_element.h"
#include "platform/gst/gst_media_graph.h"

namespace vocari::gst {
namespace {

// Must equal the rate in every caps string below; frequency() also uses it to turn sample counts
// into seconds.
constexpr int kRate = 44100;
// Filter codes added in this order. The tests rely on index 0 being the PitchScale and index 13
// the EchoDelay.
constexpr int kChain[16] = {15, 18, 4, 17, 3, 20, 5, 12, 10, 11, 13, 6, 2, 7, 19, 1};

// Rebuilds the chain from an empty list with the kChain codes. As added, the chain passes audio
// through bit for bit, which the first test checks.
std::shared_ptr<dsp::DspFilter> loaded_chain() {
  auto f = std::make_shared<dsp::DspFilter>();
  f->DisableSaving(true);
  f->RemoveAllFilters();
  for (int code : kChain) f->AddFilter(-1, code);
  return f;
}

// Runs `seconds` of a 440 Hz sine (F32 stereo) through `filter` (null: straight through) and
// returns the interleaved output. With `rate` != 1 the pipeline is started by a rate seek.
std::vector<float> run_tone(GstElement* filter, double seconds, double rate = 1.0) {
  // num-buffers is truncated: 1 second gives 43 buffers of 1024 frames, which is 44032 frames.
  ensure_initialised();
  GstElement* pipeline = gst_pipeline_new(nullptr);
  GstElement* src = gst_element_factory_make("audiotestsrc", nullptr);
  GstElement* caps = gst_element_factory_make("capsfilter", nullptr);
  GstElement* sink = gst_element_factory_make("appsink", nullptr);
  g_object_set(src, "freq", 440.0, "volume", 0.5, "samplesperbuffer", 1024, nullptr);
  g_object_set(src, "num-buffers", static_cast<int>(seconds * kRate / 1024), nullptr);
  GstCaps* c = gst_caps_from_string("audio/x-raw,format=F32LE,layout=interleaved,rate=44100,channels=2");
  g_object_set(caps, "caps", c, nullptr);
  gst_caps_unref(c);
  // Without sync the sink pulls as fast as the pipeline runs, not in real time.
  g_object_set(sink, "sync", FALSE, nullptr);
  gst_bin_add_many(GST_BIN(pipeline), src, caps, sink, nullptr);
  if (filter) {
    gst_bin_add(GST_BIN(pipeline), filter);
    EXPECT_TRUE(gst_element_link_many(src, caps, filter, sink, nullptr));
  } else {
    EXPECT_TRUE(gst_element_link_many(src, caps, sink, nullptr));
  }
  // The pipeline must preroll to PAUSED before a seek can take effect, so this waits up to 5
  // seconds first.
  gst_element_set_state(pipeline, GST_STATE_PAUSED);
  gst_element_get_state(pipeline, nullptr, nullptr, 5 * GST_SECOND);
  if (rate != 1.0) {
    EXPECT_TRUE(gst_element_seek(pipeline, rate, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, GST_SEEK_TYPE_SET, 0,
                                 GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE));
  }
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  std::vector<float> out;
  // Pulls until end of stream, or until a 5-second timeout returns null, appending each buffer's
  // interleaved floats.
  while (GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 5 * GST_SECOND)) {
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_READ);
    const auto* f = reinterpret_cast<const float*>(map.data);
    out.insert(out.end(), f, f + map.size / sizeof(float));
    gst_buffer_unmap(buffer, &map);
    gst_sample_unref(sample);
  }
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  return out;
}

// Counts upward zero crossings of the left channel (even indices) between `from` and `to`. The end
// is clamped to the frames actually present. n crossings span n − 1 periods, so the frequency is
// (n − 1) × 44100 divided by the samples between the first and last crossing. Fewer than two
// crossings give 0.
double frequency(const std::vector<float>& s, double from, double to) {
  const int a = static_cast<int>(from * kRate), b = std::min<int>(static_cast<int>(s.size() / 2), to * kRate);
  double first = -1, last = -1;
  int n = 0;
  for (int i = a + 1; i < b; ++i) {
    const float p = s[2 * (i - 1)], q = s[2 * i];
    if (p < 0 && q >= 0) {
      // Linear interpolation between the two samples: p = −0.1 and q = 0.3 put the crossing 0.25
      // of a sample after i − 1.
      const double t = (i - 1) + p / (p - q);
      if (first < 0) first = t;
      last = t;
      ++n;
    }
  }
  return n < 2 ? 0 : (n - 1) * kRate / (last - first);
}

TEST(DspElement, DisabledChainIsBitExactInAPipeline) {
  const std::vector<float> plain = run_tone(nullptr, 1.0);
  const std::vector<float> through = run_tone(make_dsp_element(loaded_chain()), 1.0);
  ASSERT_FALSE(plain.empty());
  ASSERT_EQ(plain.size(), through.size());
  // memcmp demands bit-exact equality, not nearness.
  EXPECT_EQ(0, std::memcmp(plain.data(), through.data(), plain.size() * sizeof(float)));
}

class ElementKey : public ::testing::TestWithParam<int> {};

TEST_P(ElementKey, MovesTheToneByTheRatio) {
  auto chain = loaded_chain();
  auto* pitch = static_cast<dsp::PitchScale*>(chain->FilterInterface(0));
  pitch->Pitch(0, GetParam());
  pitch->Pitch(1, GetParam());
  pitch->Enabled(true);
  const std::vector<float> out = run_tone(make_dsp_filter_bin(chain), 3.0);
  // Measuring starts at 0.5 seconds to skip the start-up of the pitch stage.
  EXPECT_NEAR(frequency(out, 0.5, 2.9) / 440.0, GetParam() / 1000.0, 0.005 * GetParam() / 1000.0);
}

INSTANTIATE_TEST_SUITE_P(Effects, ElementKey, ::testing::Values(629, 890, 1189, 1587));

// Tempo is a playback rate: at 1.5 the clip lasts two thirds as long and keeps its pitch.
TEST(DspElement, TempoShortensTheClipAndKeepsThePitch) {
  auto chain = loaded_chain();
  const std::vector<float> out = run_tone(make_dsp_filter_bin(chain), 3.0, 1.5);
  const double seconds = static_cast<double>(out.size()) / 2 / kRate;
  // The source makes int(3 × 44100 / 1024) = 129 buffers, or 132096 frames ≈ 2.995 seconds. At
  // rate 1.5 that is about 1.997 seconds.
  EXPECT_NEAR(seconds, 3.0 * 1024 * static_cast<int>(3.0 * kRate / 1024) / (3.0 * kRate) / 1.5, 0.05);
  // The pitch must stay at 440 Hz even though the clip is shorter.
  EXPECT_NEAR(frequency(out, 0.3, seconds - 0.1) / 440.0, 1.0, 0.01);
}

TEST(DspElement, LatencyQueryIncludesTheKeyChange) {
  auto chain = loaded_chain();
  ensure_initialised();
  GstElement* element = make_dsp_element(chain);
  GstElement* pipeline = gst_pipeline_new(nullptr);
  GstElement* src = gst_element_factory_make("audiotestsrc", nullptr);
  GstElement* caps = gst_element_factory_make("capsfilter", nullptr);
  GstElement* sink = gst_element_factory_make("fakesink", nullptr);
  GstCaps* c = gst_caps_from_string("audio/x-raw,format=F32LE,layout=interleaved,rate=44100,channels=2");
  g_object_set(caps, "caps", c, nullptr);
  gst_caps_unref(c);
  gst_bin_add_many(GST_BIN(pipeline), src, caps, element, sink, nullptr);
  ASSERT_TRUE(gst_element_link_many(src, caps, element, sink, nullptr));
  gst_element_set_state(pipeline, GST_STATE_PAUSED);
  gst_element_get_state(pipeline, nullptr, nullptr, 5 * GST_SECOND);
  // Queries the minimum latency as seen at the element's src pad.
  auto latency = [&] {
    GstQuery* q = gst_query_new_latency();
    GstPad* pad = gst_element_get_static_pad(element, "src");
    gst_pad_query(pad, q);
    GstClockTime min = 0;
    gst_query_parse_latency(q, nullptr, &min, nullptr);
    gst_object_unref(pad);
    gst_query_unref(q);
    return min;
  };
  const GstClockTime off = latency();
  chain->FilterInterface(0)->Enabled(true);
  // The second query comes only after update_expected_latency, so it sees the enabled pitch stage.
  chain->update_expected_latency();
  const GstClockTime on = latency();
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  const auto* pitch = static_cast<dsp::PitchScale*>(chain->FilterInterface(0));
  ASSERT_GT(pitch->latency_frames(), 0);
  // The difference must be the pitch latency in nanoseconds. For example, 1024 frames would be
  // 1024 × 10⁹ / 44100 ≈ 23.2 ms.
  EXPECT_EQ(on - off, gst_util_uint64_scale_int(pitch->latency_frames(), GST_SECOND, kRate));
}

// A song whose stream changes format in the middle (another rate, mono, integer samples) keeps
// playing through the chain, which stays prepared as it was on this thread when the bin was made:
// the conversion stage absorbs the change, nothing is prepared again on the streaming thread.
TEST(DspElement, AFormatChangeInMidStreamPreparesNothing) {
  auto chain = loaded_chain();
  auto* pitch = static_cast<dsp::PitchScale*>(chain->FilterInterface(0));
  pitch->Pitch(2, 1189);
  pitch->Enabled(true);
  auto* echo = static_cast<dsp::EchoDelay*>(chain->FilterInterface(13));
  echo->Enabled(true);
  ensure_initialised();
  GstElement* bin = make_dsp_filter_bin(chain);
  ASSERT_NE(bin, nullptr);
  // Making the bin prepares every filter exactly once; the same counts are checked again after the
  // stream.
  for (int i = 0; i < chain->FilterCount(); ++i) ASSERT_EQ(chain->FilterInterface(i)->prepare_count(), 1) << i;

  GstElement* pipeline = gst_pipeline_new(nullptr);
  GstElement* src = gst_element_factory_make("appsrc", nullptr);
  GstElement* sink = gst_element_factory_make("appsink", nullptr);
  g_object_set(src, "format", GST_FORMAT_TIME, nullptr);
  g_object_set(sink, "sync", FALSE, nullptr);
  gst_bin_add_many(GST_BIN(pipeline), src, bin, sink, nullptr);
  ASSERT_TRUE(gst_element_link_many(src, bin, sink, nullptr));
  gst_element_set_state(pipeline, GST_STATE_PLAYING);

  // Half a second of stereo float at 44.1 kHz, then half a second of mono 16-bit at 48 kHz.
  GstClockTime pts = 0;
  // Each call pushes ten 50 ms buffers, rate/20 frames each: 2205 frames at 44.1 kHz and 2400 at
  // 48 kHz. The sine keeps its phase across buffers through k × frames + i. A failing ASSERT
  // inside the lambda leaves only the lambda.
  auto push = [&](const char* caps, int rate, int channels, int bytes_per_sample) {
    GstCaps* c = gst_caps_from_string(caps);
    gst_app_src_set_caps(GST_APP_SRC(src), c);
    gst_caps_unref(c);
    for (int k = 0; k < 10; ++k) {
      const int frames = rate / 20;
      GstBuffer* buffer =
          gst_buffer_new_allocate(nullptr, static_cast<gsize>(frames) * channels * bytes_per_sample, nullptr);
      GstMapInfo map;
      gst_buffer_map(buffer, &map, GST_MAP_WRITE);
      for (int i = 0; i < frames; ++i) {
        const double v = 0.3 * std::sin(2 * std::numbers::pi * 440.0 * (k * frames + i) / rate);
        for (int ch = 0; ch < channels; ++ch) {
          if (bytes_per_sample == 4) {
            reinterpret_cast<float*>(map.data)[i * channels + ch] = static_cast<float>(v);
          } else {
            // 16-bit samples are the same sine scaled by 32767.
            reinterpret_cast<gint16*>(map.data)[i * channels + ch] = static_cast<gint16>(v * 32767);
          }
        }
      }
      gst_buffer_unmap(buffer, &map);
      GST_BUFFER_PTS(buffer) = pts;
      GST_BUFFER_DURATION(buffer) = GST_SECOND / 20;
      pts += GST_SECOND / 20;
      ASSERT_EQ(gst_app_src_push_buffer(GST_APP_SRC(src), buffer), GST_FLOW_OK);
    }
  };
  push("audio/x-raw,format=F32LE,layout=interleaved,rate=44100,channels=2", 44100, 2, 4);
  push("audio/x-raw,format=S16LE,layout=interleaved,rate=48000,channels=1", 48000, 1, 2);
  gst_app_src_end_of_stream(GST_APP_SRC(src));

  std::size_t frames = 0;
  bool chain_format = true;
  // Every output sample must carry the chain's rate and channel count. Frames are counted as
  // floats across the chain's channels.
  while (GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 5 * GST_SECOND)) {
    GstAudioInfo info;
    chain_format = chain_format && gst_audio_info_from_caps(&info, gst_sample_get_caps(sample)) &&
                   GST_AUDIO_INFO_RATE(&info) == kChainRate && GST_AUDIO_INFO_CHANNELS(&info) == kChainChannels;
    frames += gst_buffer_get_size(gst_sample_get_buffer(sample)) / (sizeof(float) * kChainChannels);
    gst_sample_unref(sample);
  }
  GstBus* bus = gst_element_get_bus(pipeline);
  // Pops any error already on the bus without waiting.
  GstMessage* error = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
  EXPECT_EQ(error, nullptr) << "the stream failed";
  if (error) gst_message_unref(error);
  gst_object_unref(bus);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);

  EXPECT_TRUE(chain_format);
  // Half a second of each format went in, so about one second must come out.
  EXPECT_NEAR(static_cast<double>(frames) / kChainRate, 1.0, 0.02);  // both halves came through
  // The format change must have been adopted at least once, while every filter still shows a
  // single preparation.
  EXPECT_GT(chain->adopted_changes(), 0u);
  for (int i = 0; i < chain->FilterCount(); ++i) EXPECT_EQ(chain->FilterInterface(i)->prepare_count(), 1) << i;
}

}  // namespace
}  // namespace vocari::gst
