#pragma once
// Equalising effects: shelves, notch, high-, low- and band-pass.
#include "effects/dsp/effect.h"

namespace vocari::dsp {

// One shelf per channel; a change of a channel's shelf cross-fades from the filter as it was to the
// filter as it is now over one ramp, both running on the same input meanwhile. Stream thread.
class ShelfBank {
 public:
  void reset();
  // Channel `ch` gets `coeffs` at boost `level` (0: the channel passes unfiltered).
  void set(int ch, int32_t level, const BiquadCoeffs& coeffs, int rate);
  int32_t level(int ch) const { return level_[ch]; }
  // `scratch` holds one block (see Effect::scratch); without it a change takes effect at once.
  void run(Block& b, float* scratch);

 private:
  std::array<Biquad, kMaxChannels> now_, before_;
  std::array<int32_t, kMaxChannels> level_{}, before_level_{};
  Smoothed fade_;
  bool primed_ = false;
};

// Bass boost: a low shelf at 120 Hz per channel. Volume is the boost in thousandths of a decibel
// (4000 = +4 dB), 0 .. 20000.
class TrueBass final : public Effect {
 public:
  TrueBass() : Effect(EffectType::TrueBass) {}
  void Volume(int channel, int32_t v) { store_channel(volume_, channel, v); }
  int32_t Volume(int channel) const { return load_channel(volume_, channel); }
  std::vector<std::pair<std::string, std::string>> properties() const override;

 protected:
  void reset() override;
  void process(Block& b) override;

 private:
  ChannelParam<int32_t> volume_{};
  ShelfBank shelf_;
  int applied_rate_ = 0;
};

// Treble enhancer: a high shelf from `Frequency` kHz (1 .. 20, default 5). Volume is the extra
// amplitude of the treble band in ten-thousandths (10000 doubles it: +6 dB), 0 .. 30000. With
// `Separate` False every channel takes channel 0's volume.
class TrebleEnhancer final : public Effect {
 public:
  TrebleEnhancer() : Effect(EffectType::TrebleEnhancer) {}
  void Volume(int channel, int32_t v) { store_channel(volume_, channel, v); }
  int32_t Volume(int channel) const { return load_channel(volume_, channel); }
  void Frequency(int32_t khz) { frequency_.store(khz, std::memory_order_relaxed); }
  int32_t Frequency() const { return frequency_.load(std::memory_order_relaxed); }
  void Separate(bool on) { separate_.store(on, std::memory_order_relaxed); }
  bool Separate() const { return separate_.load(std::memory_order_relaxed); }
  std::vector<std::pair<std::string, std::string>> properties() const override;

 protected:
  void reset() override;
  void process(Block& b) override;

 private:
  ChannelParam<int32_t> volume_{};
  Param<int32_t> frequency_{5};
  Param<bool> separate_{false};
  ShelfBank shelf_;
  int32_t applied_frequency_ = 0;
  int applied_rate_ = 0;
};

// Notch at `Frequency` Hz (default 1000) with quality `Q` (default 2).
class Notch final : public Effect {
 public:
  Notch() : Effect(EffectType::Notch) {}
  void Frequency(float hz) { frequency_.store(hz, std::memory_order_relaxed); }
  float Frequency() const { return frequency_.load(std::memory_order_relaxed); }
  void Q(float q) { q_.store(q, std::memory_order_relaxed); }
  float Q() const { return q_.load(std::memory_order_relaxed); }
  std::vector<std::pair<std::string, std::string>> properties() const override;

 protected:
  void reset() override { filter_.reset(); }
  void process(Block& b) override;

 private:
  Param<float> frequency_{1000.0f};
  Param<float> q_{2.0f};
  Biquad filter_;
  float applied_frequency_ = -1, applied_q_ = -1;
  int applied_rate_ = 0;
};

// 4th-order Butterworth high-pass (default 40 Hz) or low-pass (default 16000 Hz) at `Cutoff` Hz.
class PassFilter final : public Effect {
 public:
  explicit PassFilter(EffectType type);
  void Cutoff(float hz) { cutoff_.store(hz, std::memory_order_relaxed); }
  float Cutoff() const { return cutoff_.load(std::memory_order_relaxed); }
  std::vector<std::pair<std::string, std::string>> properties() const override;

 protected:
  void reset() override { filter_.reset(); }
  void process(Block& b) override;

 private:
  Param<float> cutoff_;
  Butterworth<2> filter_;
  float applied_ = -1;
  int applied_rate_ = 0;
};

// Band-pass CutoffLow .. CutoffHigh Hz per channel with 48 dB/octave edges (8th-order Butterworth).
// CutoffLow 0 means no lower edge; a CutoffHigh at or above Nyquist means no upper edge. Defaults
// 300 .. 3400 Hz. When a phase-inversion cancellation upstream removed the centre of this block, the
// channels pass unchanged and the band of that removed centre (channel 0's cutoffs) is added back to
// both: with CutoffLow 0 this keeps the low end of a karaoke cancellation.
class BandPass final : public Effect {
 public:
  BandPass();
  void CutoffLow(int channel, float hz) { store_channel(low_, channel, hz); }
  float CutoffLow(int channel) const { return load_channel(low_, channel); }
  void CutoffHigh(int channel, float hz) { store_channel(high_, channel, hz); }
  float CutoffHigh(int channel) const { return load_channel(high_, channel); }
  std::vector<std::pair<std::string, std::string>> properties() const override;

 protected:
  void reset() override;
  void process(Block& b) override;

 private:
  struct Edges {
    Butterworth<4> low, high;
    float applied_low = -1, applied_high = -1;
    int applied_rate = 0;
    bool has_low = false, has_high = false;
  };
  void update(Edges& e, int ch, int rate);
  static void run(Edges& e, float* data, int frames, int channels, int ch);

  ChannelParam<float> low_;
  ChannelParam<float> high_;
  std::array<Edges, kMaxChannels> edges_;
  Edges centre_;
};

}  // namespace vocari::dsp
