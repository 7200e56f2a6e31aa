// Property writes from the user-interface thread while GStreamer's streaming thread runs the chain:
// under ThreadSanitizer this checks that every knob crosses through an atomic; in any build it checks
// that the audio keeps flowing, finite and in full. Under TSan run it in a process of its own (ctest
// does), with TSAN_OPTIONS=suppressions=tests/integration/effects/tsan.supp: GLib hands pooled
// streaming threads from one pipeline to the next through queues TSan cannot see.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>

#include "effects/dsp/dsp_filter.h"
#include "effects/dsp/dynamics_effects.h"
#include "effects/dsp/filter_effects.h"
#include "effects/dsp/mix_effects.h"
#include "effects/dsp/pitch_scale.h"
#include "effects/effect_chain.h"
#include "platform/gst/gst_dsp_element.h"
#include "platform/gst/gst_media_graph.h"

namespace vocari::gst {
namespace {

using effects::EffectChain;

// One round of what the effect keys write, varied by `i`.
void write_everything(EffectChain& c, int i) {
  const bool on = i % 2 == 0;
  auto* pitch = c.get<dsp::PitchScale>(EffectChain::kPitchScale);
  pitch->Pitch(0, 1000 + (i % 8) * 50);
  pitch->Pitch(1, 1000 + (i % 8) * 50);
  pitch->Enabled(i % 3 != 0);
  c.filter()->update_expected_latency();
  c.get<dsp::TempoChange>(EffectChain::kTempo)->Tempo(900 + i % 200);
  auto* comp = c.get<dsp::Compressor>(EffectChain::kCompressor);
  comp->ThresholdDB(-static_cast<float>(i % 30));
  comp->Enabled(on);
  auto* order = c.get<dsp::ChannelOrder>(EffectChain::kChannelOrder);
  order->Order(0, i % 2);
  order->Order(1, i % 2);
  order->Enabled(!on);
  auto* bass = c.get<dsp::TrueBass>(EffectChain::kTrueBass);
  bass->Volume(2, (i * 37) % 8000);
  bass->Enabled(on);
  auto* phase = c.get<dsp::PhaseInvert>(EffectChain::kPhaseInvert);
  phase->Invert(0, on);
  phase->Invert(1, on);
  phase->Enabled(i % 4 < 2);
  auto* band = c.get<dsp::BandPass>(EffectChain::kBandPass);
  band->CutoffLow(2, 0.0f);
  band->CutoffHigh(2, 200.0f + static_cast<float>(i % 900));
  band->Enabled(i % 4 < 2);
  auto* amp = c.get<dsp::DynamicAmplify>(EffectChain::kDynamicAmplify);
  amp->MaxAmplification(1000 + i % 3000);
  amp->Enabled(!on);
  auto* echo = c.get<dsp::EchoDelay>(EffectChain::kEchoDelay);
  echo->NumDelays(i % 6);
  echo->Delay(500 + (i % 20) * 100);
  echo->Highpass(on);
  echo->Enabled(i % 5 < 3);
  auto* treble = c.get<dsp::TrebleEnhancer>(EffectChain::kTrebleEnhancer);
  treble->Volume(2, (i * 53) % 20000);
  treble->Enabled(on);
  auto* s3d = c.get<dsp::Sound3D>(EffectChain::kSound3D);
  s3d->Volume(i % 30000);
  s3d->Enabled(!on);
}

// What the sink received, counted on the streaming thread. The test reads it through atomics only:
// GLib's own locks are invisible to ThreadSanitizer, so nothing else crosses from the stream.
struct Received {
  std::atomic<long> samples{0};
  std::atomic<bool> finite{true};
};

void on_handoff(GstElement*, GstBuffer* buffer, GstPad*, gpointer data) {
  auto* r = static_cast<Received*>(data);
  GstMapInfo map;
  if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return;
  const auto* f = reinterpret_cast<const float*>(map.data);
  const std::size_t n = map.size / sizeof(float);
  bool ok = true;
  for (std::size_t i = 0; i < n; ++i) ok = ok && std::isfinite(f[i]);
  gst_buffer_unmap(buffer, &map);
  if (!ok) r->finite.store(false);
  r->samples.fetch_add(static_cast<long>(n));
}

TEST(DspElementThreads, PropertyWritesWhileAudioFlows) {
  ensure_initialised();
  auto filter = std::make_shared<dsp::DspFilter>();
  EffectChain chain;
  chain.Load(filter.get());

  GstElement* pipeline = gst_pipeline_new(nullptr);
  GstElement* src = gst_element_factory_make("audiotestsrc", nullptr);
  GstElement* caps = gst_element_factory_make("capsfilter", nullptr);
  GstElement* element = make_dsp_element(filter);
  GstElement* sink = gst_element_factory_make("fakesink", nullptr);
  constexpr long kBuffers = 1500;  // about 35 s of audio, streamed as fast as it goes
  g_object_set(src, "freq", 440.0, "volume", 0.5, "samplesperbuffer", 1024, "num-buffers", static_cast<int>(kBuffers),
               nullptr);
  GstCaps* c = gst_caps_from_string("audio/x-raw,format=F32LE,layout=interleaved,rate=44100,channels=2");
  g_object_set(caps, "caps", c, nullptr);
  gst_caps_unref(c);
  Received received;
  g_object_set(sink, "sync", FALSE, "signal-handoffs", TRUE, nullptr);
  g_signal_connect(sink, "handoff", G_CALLBACK(on_handoff), &received);
  gst_bin_add_many(GST_BIN(pipeline), src, caps, element, sink, nullptr);
  ASSERT_TRUE(gst_element_link_many(src, caps, element, sink, nullptr));
  gst_element_set_state(pipeline, GST_STATE_PLAYING);

  // This thread writes what the effect keys write, as fast as it can, until every sample is through.
  constexpr long kSamples = kBuffers * 1024 * 2;
  int round = 0;
  long written_while_streaming = 0;
  for (int spins = 0; received.samples.load() < kSamples && spins < 20'000'000; ++spins) {
    const long before = received.samples.load();
    write_everything(chain, round++);
    if (before > 0 && before < kSamples) ++written_while_streaming;
  }
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  EXPECT_TRUE(received.finite.load());
  EXPECT_EQ(received.samples.load(), kSamples);
  EXPECT_GT(written_while_streaming, 100);
}

}  // namespace
}  // namespace vocari::gst
