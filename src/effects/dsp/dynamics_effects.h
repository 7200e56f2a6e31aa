#pragma once
// Level-dependent effects and the echo.
#include "effects/dsp/effect.h"

namespace vocari::dsp {

// Feed-forward compressor on the linked peak level of all channels.
// AttackTime and DecayTime in milliseconds (how fast the detected level follows a rise and a fall),
// ThresholdDB in dB below full scale, Ratio n for n:1 above the threshold (at least 1), GainDB the
// make-up gain in dB applied throughout.
class Compressor final : public Effect {
 public:
  Compressor() : Effect(EffectType::Compressor) {}
  void AttackTime(float ms) { attack_.store(ms, std::memory_order_relaxed); }
  float AttackTime() const { return attack_.load(std::memory_order_relaxed); }
  void DecayTime(float ms) { decay_.store(ms, std::memory_order_relaxed); }
  float DecayTime() const { return decay_.load(std::memory_order_relaxed); }
  void ThresholdDB(float db) { threshold_.store(db, std::memory_order_relaxed); }
  float ThresholdDB() const { return threshold_.load(std::memory_order_relaxed); }
  void Ratio(float r) { ratio_.store(r, std::memory_order_relaxed); }
  float Ratio() const { return ratio_.load(std::memory_order_relaxed); }
  void GainDB(float db) { gain_.store(db, std::memory_order_relaxed); }
  float GainDB() const { return gain_.load(std::memory_order_relaxed); }
  std::vector<std::pair<std::string, std::string>> properties() const override;

 protected:
  void reset() override;
  void process(Block& b) override;

 private:
  Param<float> attack_{10.0f}, decay_{100.0f}, threshold_{-20.0f}, ratio_{4.0f}, gain_{0.0f};
  double envelope_ = 0;
  float gain_now_ = 1;
};

// Automatic gain for quiet passages: the gain rises until the peak level reaches -6 dBFS, never above
// MaxAmplification (thousandths: 2000 = x2, +6 dB; at least 1000) and never below unity. AttackTime in
// milliseconds is how fast the gain rises on a quiet passage, ReleaseTime in milliseconds how fast it
// falls when the music gets loud again; a peak that would clip is held at full scale at once.
class DynamicAmplify final : public Effect {
 public:
  DynamicAmplify() : Effect(EffectType::DynamicAmplify) {}
  void AttackTime(int32_t ms) { attack_.store(ms, std::memory_order_relaxed); }
  int32_t AttackTime() const { return attack_.load(std::memory_order_relaxed); }
  void ReleaseTime(int32_t ms) { release_.store(ms, std::memory_order_relaxed); }
  int32_t ReleaseTime() const { return release_.load(std::memory_order_relaxed); }
  void MaxAmplification(int32_t v) { max_.store(v, std::memory_order_relaxed); }
  int32_t MaxAmplification() const { return max_.load(std::memory_order_relaxed); }
  std::vector<std::pair<std::string, std::string>> properties() const override;

 protected:
  void reset() override;
  void process(Block& b) override;

 private:
  Param<int32_t> attack_{1000}, release_{10}, max_{4000};
  double envelope_ = 0;
  double gain_ = 1;
};

// Echo: `NumDelays` repeats (0 .. 10) of the input, `Delay` apart in tenths of a millisecond
// (1500 = 150 ms, 10 .. 10000), each repeat `DelayAmp` ten-thousandths of the one before (5000 = half).
// With `Highpass` the repeats lose their content below 250 Hz, which keeps the echo from booming.
class EchoDelay final : public Effect {
 public:
  static constexpr int kMaxRepeats = 10;
  static constexpr int kMaxDelay = 10000;  // tenths of a millisecond

  EchoDelay() : Effect(EffectType::EchoDelay) {}
  void Delay(int32_t v) { delay_.store(v, std::memory_order_relaxed); }
  int32_t Delay() const { return delay_.load(std::memory_order_relaxed); }
  void DelayAmp(int32_t v) { amp_.store(v, std::memory_order_relaxed); }
  int32_t DelayAmp() const { return amp_.load(std::memory_order_relaxed); }
  void NumDelays(int32_t v) { repeats_.store(v, std::memory_order_relaxed); }
  int32_t NumDelays() const { return repeats_.load(std::memory_order_relaxed); }
  void Highpass(bool on) { highpass_.store(on, std::memory_order_relaxed); }
  bool Highpass() const { return highpass_.load(std::memory_order_relaxed); }
  std::vector<std::pair<std::string, std::string>> properties() const override;

 protected:
  void on_prepare(int rate, int channels) override;
  void reset() override;
  void process(Block& b) override;

 private:
  Param<int32_t> delay_{1500}, amp_{5000}, repeats_{3};
  Param<bool> highpass_{false};
  std::vector<float> ring_;  // interleaved history of the (filtered) input, a power of two of frames
  std::size_t mask_ = 0;     // frames - 1
  std::size_t write_ = 0;    // frames written since reset
  Smoothed intake_;          // the history fades in after a reset, so the first repeat starts softly
  Biquad highpass_filter_;
  int applied_rate_ = 0;
};

}  // namespace vocari::dsp
