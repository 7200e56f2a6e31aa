#pragma once
// Effects that route, mix or scale channels without filtering.
#include "effects/dsp/effect.h"

namespace vocari::dsp {

// Output channel `output` plays source channel `source` (0 left, 1 right). Default: each channel its
// own. A source past the stream's last channel is read as the last channel.
class ChannelOrder final : public Effect {
 public:
  ChannelOrder();
  void Order(int output, int32_t source) { store_channel(order_, output, source); }
  int32_t Order(int output) const { return load_channel(order_, output); }
  std::vector<std::pair<std::string, std::string>> properties() const override;

 protected:
  void reset() override { primed_ = false; }
  void process(Block& b) override;

 private:
  ChannelParam<int32_t> order_;
  // Stream thread: the routing in use as weights of each source in each output, ramped on a change.
  std::array<std::array<Smoothed, kMaxChannels>, kMaxChannels> weight_;
  std::array<int, kMaxChannels> applied_{};
  bool primed_ = false;
};

// Stereo widening on the first channel pair: the side signal (L - R) / 2 is scaled by
// 1 + Volume / 10000, the centre is kept. Volume 0 .. 30000 (0 = unchanged, 30000 = side x4).
class Sound3D final : public Effect {
 public:
  Sound3D() : Effect(EffectType::Sound3D) {}
  void Volume(int32_t v) { volume_.store(v, std::memory_order_relaxed); }
  int32_t Volume() const { return volume_.load(std::memory_order_relaxed); }
  std::vector<std::pair<std::string, std::string>> properties() const override;

 protected:
  void reset() override { primed_ = false; }
  void process(Block& b) override;

 private:
  Param<int32_t> volume_{10000};
  Smoothed width_;  // stream thread
  bool primed_ = false;
};

// Every channel plays the mean of all channels (mono).
class DownMix final : public Effect {
 public:
  DownMix() : Effect(EffectType::DownMix) {}

 protected:
  void process(Block& b) override;
};

// Phase inversion on the first channel pair: `Invert(ch)` true mixes channel ch, phase-inverted, into
// the other channel, so whatever both channels share cancels there. Both channels inverted is the
// karaoke cancellation: left = L - R, right = R - L, and the removed centre (L + R) / 2 travels with the
// block so that a following band-pass can give back its band (the low end). A mono stream has its
// only channel's polarity inverted.
class PhaseInvert final : public Effect {
 public:
  PhaseInvert() : Effect(EffectType::PhaseInvert) {}
  void Invert(int channel, bool on) { store_channel(invert_, channel, on); }
  bool Invert(int channel) const { return load_channel(invert_, channel); }
  std::vector<std::pair<std::string, std::string>> properties() const override;

 protected:
  void reset() override { primed_ = false; }
  void process(Block& b) override;

 private:
  ChannelParam<bool> invert_{};
  // Stream thread: how much of each channel goes inverted into the other (0 .. 1) and how much of the
  // centre is handed on, ramped on a change.
  Smoothed into_left_, into_right_, centre_;
  bool primed_ = false;
};

// Gain per channel in thousandths (1000 = unchanged, 2000 = +6 dB), 0 .. 10000.
class Amplify final : public Effect {
 public:
  Amplify();
  void Volume(int channel, int32_t v) { store_channel(volume_, channel, v); }
  int32_t Volume(int channel) const { return load_channel(volume_, channel); }
  std::vector<std::pair<std::string, std::string>> properties() const override;

 protected:
  void reset() override { primed_ = false; }
  void process(Block& b) override;

 private:
  ChannelParam<int32_t> volume_;
  std::array<Smoothed, kMaxChannels> gain_;  // stream thread
  bool primed_ = false;
};

// Playback speed in thousandths of the recorded tempo (1000 = normal, 500 .. 3000 accepted, clamped to
// 250 .. 4000). The chain passes audio through: the host plays the song at `playback_rate()` and
// stretches the audio back to its own pitch, so picture, lyrics and positions stay in step.
class TempoChange final : public Effect {
 public:
  TempoChange() : Effect(EffectType::Tempo) {}
  void Tempo(int32_t v) { tempo_.store(v, std::memory_order_relaxed); }
  int32_t Tempo() const { return tempo_.load(std::memory_order_relaxed); }
  // Any thread: the rate the host should play at; 1 when disabled.
  double playback_rate() const;
  std::vector<std::pair<std::string, std::string>> properties() const override;

 protected:
  void process(Block&) override {}

 private:
  Param<int32_t> tempo_{1000};
};

}  // namespace vocari::dsp
