// Throughput of the DSP chain on 44.1 kHz stereo, in multiples of real time ("x_realtime").
// Targets: the whole chain on at 200x or more, every effect off at 2000x or more.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <vector>

#include "effects/dsp/dsp_filter.h"
#include "effects/dsp/dynamics_effects.h"
#include "effects/dsp/filter_effects.h"
#include "effects/dsp/mix_effects.h"
#include "effects/dsp/pitch_scale.h"

namespace {

using namespace vocari::dsp;

constexpr int kRate = 44100;
constexpr int kBlock = 1024;
constexpr int kChain[16] = {15, 18, 4, 17, 3, 20, 5, 12, 10, 11, 13, 6, 2, 7, 19, 1};

// Every effect on, with the values the player writes (vocal removal, +3 semitones, echo, bass, ...).
void switch_everything_on(DspFilter& f) {
  for (int i = 0; i < 16; ++i) f.FilterInterface(i)->Enabled(true);
  static_cast<PitchScale*>(f.FilterInterface(0))->Pitch(2, 1189);
  auto* comp = static_cast<Compressor*>(f.FilterInterface(2));
  comp->AttackTime(5);
  comp->DecayTime(10);
  comp->ThresholdDB(-15);
  comp->Ratio(10);
  static_cast<Sound3D*>(f.FilterInterface(3))->Volume(5000);
  static_cast<TrueBass*>(f.FilterInterface(5))->Volume(2, 4000);
  auto* phase = static_cast<PhaseInvert*>(f.FilterInterface(10));
  phase->Invert(0, true);
  phase->Invert(1, true);
  static_cast<DynamicAmplify*>(f.FilterInterface(11))->MaxAmplification(2000);
  static_cast<BandPass*>(f.FilterInterface(12))->CutoffLow(2, 0);
  static_cast<BandPass*>(f.FilterInterface(12))->CutoffHigh(2, 600);
  auto* echo = static_cast<EchoDelay*>(f.FilterInterface(13));
  echo->NumDelays(3);
  echo->Highpass(true);
  static_cast<TrebleEnhancer*>(f.FilterInterface(14))->Volume(2, 10000);
}

// The most the effect keys switch on at once: a key change, tempo, balancer, one channel, bass, vocal
// removal (phase inversion, band, amplification), echo and treble. Down-mix, notch, high- and
// low-pass, 3D and amplify are loaded but never switched on by any key.
void keys_at_most(DspFilter& f) {
  switch_everything_on(f);
  for (int i : {3, 6, 7, 8, 9, 15}) f.FilterInterface(i)->Enabled(false);
}

// `only` < 0: the whole chain; otherwise only that index stays on.
void run_chain(benchmark::State& state, bool all_on, int only = -1, bool keys = false) {
  DspFilter f;
  f.set_format(kRate, 2);
  for (int code : kChain) f.AddFilter(-1, code);
  if (all_on) switch_everything_on(f);
  if (keys) keys_at_most(f);
  if (only >= 0) {
    for (int i = 0; i < 16; ++i) f.FilterInterface(i)->Enabled(i == only);
    state.SetLabel(effect_name(f.FilterInterface(only)->type()));
  }
  std::vector<float> source(static_cast<std::size_t>(kRate) * 2);
  for (int i = 0; i < kRate; ++i) {
    const double t = static_cast<double>(i) / kRate;
    source[2 * i] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 440 * t));
    source[2 * i + 1] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 660 * t));
  }
  std::vector<float> buffer = source;
  std::size_t pos = 0;
  for (auto _ : state) {
    if (pos + kBlock * 2 > buffer.size()) {
      buffer = source;
      pos = 0;
    }
    f.process(buffer.data() + pos, kBlock);
    benchmark::DoNotOptimize(buffer.data());
    pos += kBlock * 2;
  }
  // Seconds of audio per second of processing.
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / kRate, benchmark::Counter::kIsRate);
}

void BM_EffectChainAllOn(benchmark::State& state) { run_chain(state, true); }
void BM_EffectChainAllOff(benchmark::State& state) { run_chain(state, false); }
void BM_EffectChainKeysAtMost(benchmark::State& state) { run_chain(state, true, -1, true); }
void BM_OneEffect(benchmark::State& state) { run_chain(state, true, static_cast<int>(state.range(0))); }

void BM_PitchScaleAlone(benchmark::State& state) {
  DspFilter f;
  f.set_format(kRate, 2);
  f.AddFilter(-1, 15);
  f.FilterInterface(0)->Enabled(true);
  static_cast<PitchScale*>(f.FilterInterface(0))->Pitch(2, 1189);
  std::vector<float> buffer(kBlock * 2);
  for (int i = 0; i < kBlock; ++i) buffer[2 * i] = buffer[2 * i + 1] = static_cast<float>(std::sin(i * 0.06));
  for (auto _ : state) {
    f.process(buffer.data(), kBlock);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / kRate, benchmark::Counter::kIsRate);
}

// 16-bit PCM stereo samples of a WAV file as floats, and its rate; empty when it is not one.
std::vector<float> ReadStereoWav(const char* path, int& rate) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  const auto le = [&](std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return {};
  bool stereo16 = false;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    const std::size_t size = le(at + 4, 4), body = at + 8;
    if (id == "fmt " && size >= 16 && body + 16 <= bytes.size()) {
      stereo16 = le(body, 2) == 1 && le(body + 2, 2) == 2 && le(body + 14, 2) == 16;
      rate = static_cast<int>(le(body + 4, 4));
    } else if (id == "data" && stereo16) {
      std::vector<float> out(std::min(size, bytes.size() - body) / 2);
      for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<float>(static_cast<std::int16_t>(le(body + 2 * i, 2))) / 32768.0f;
      return out;
    }
    at = body + size + (size & 1);
  }
  return {};
}

// The key change (+3 semitones) over a whole recording: the WAV named by VOCARI_BENCH_WAV
// (16-bit PCM stereo), or without it 30 s of two tones. SoundTouch's own soundstretch runs on
// the same file beside it in the performance report.
void BM_KeyChangeOnWav(benchmark::State& state) {
  int rate = kRate;
  std::vector<float> audio;
  if (const char* path = std::getenv("VOCARI_BENCH_WAV")) {
    audio = ReadStereoWav(path, rate);
    if (audio.empty()) {
      state.SkipWithError("VOCARI_BENCH_WAV is not a 16-bit stereo WAV");
      return;
    }
  } else {
    audio.resize(static_cast<std::size_t>(kRate) * 2 * 30);
    for (std::size_t i = 0; i < audio.size() / 2; ++i) {
      const double t = static_cast<double>(i) / kRate;
      audio[2 * i] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 440 * t));
      audio[2 * i + 1] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 660 * t));
    }
  }
  DspFilter f;
  f.set_format(rate, 2);
  f.AddFilter(-1, 15);
  f.FilterInterface(0)->Enabled(true);
  static_cast<PitchScale*>(f.FilterInterface(0))->Pitch(2, 1189);
  const std::size_t blocks = audio.size() / (kBlock * 2);
  std::vector<float> work;
  for (auto _ : state) {
    state.PauseTiming();
    work = audio;
    state.ResumeTiming();
    for (std::size_t b = 0; b < blocks; ++b) f.process(work.data() + b * kBlock * 2, kBlock);
    benchmark::DoNotOptimize(work.data());
  }
  state.counters["audio_s"] = static_cast<double>(blocks * kBlock) / rate;
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(blocks * kBlock) / rate,
                         benchmark::Counter::kIsRate);
}

BENCHMARK(BM_EffectChainAllOn);
BENCHMARK(BM_EffectChainAllOff);
BENCHMARK(BM_EffectChainKeysAtMost);
BENCHMARK(BM_PitchScaleAlone);
BENCHMARK(BM_KeyChangeOnWav)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneEffect)->DenseRange(0, 15);

}  // namespace
