/*
 * Implements effects that route, mix or scale channels in place on interleaved blocks.
 * ChannelOrder, Sound3D, PhaseInvert and Amplify hold Smoothed values: on the first block after a
 * reset (primed_ false) these jump to their targets, and afterwards they ramp over
 * ramp_frames(rate) frames. PhaseInvert can write the removed centre into the block's centre
 * buffer and set centre_valid, so that a later BandPass can add back part of it. TempoChange
 * leaves the audio untouched and only reports a playback rate to the host.
 */
#include "effects/dsp/mix_effects.h"

#include <algorithm>

#include "effects/dsp/properties.h"

namespace vocari::dsp {

ChannelOrder::ChannelOrder() : Effect(EffectType::ChannelOrder) {
  for (int c = 0; c < kMaxChannels; ++c) order_[c].store(c, std::memory_order_relaxed);
}

void ChannelOrder::process(Block& b) {
  std::array<int, kMaxChannels> src{};
  // `changed` starts true before the first block, so every weight gets an initial target.
  bool identity = true, changed = !primed_;
  for (int c = 0; c < b.channels; ++c) {
    // An out-of-range source is clamped: on a stereo stream, 5 reads channel 1 and -3 reads
    // channel 0.
    src[c] = std::clamp<int>(order_[c].load(std::memory_order_relaxed), 0, b.channels - 1);
    identity = identity && src[c] == c;
    changed = changed || src[c] != applied_[c];
  }
  bool moving = false;
  const int ramp = ramp_frames(b.rate);
  for (int c = 0; c < b.channels; ++c) {
    for (int s = 0; s < b.channels; ++s) {
      Smoothed& w = weight_[c][s];
      if (changed) {
        const float to = src[c] == s ? 1.0f : 0.0f;
        primed_ ? w.set(to, ramp) : w.jump(to);
      }
      moving = moving || w.moving();
    }
  }
  applied_ = src;
  primed_ = true;
  // An identity routing with no ramp running needs no work at all.
  if (identity && !moving) return;
  std::array<float, kMaxChannels> frame{};
  for (int i = 0; i < b.frames; ++i) {
    float* f = b.data + i * b.channels;
    // Working from a copy of the frame lets a swap (output 0 from 1, output 1 from 0) read the
    // original values rather than already-overwritten ones.
    std::copy(f, f + b.channels, frame.begin());
    if (!moving) {
      for (int c = 0; c < b.channels; ++c) f[c] = frame[src[c]];
      continue;
    }
    for (int c = 0; c < b.channels; ++c) {
      float sum = 0;
      // While any weight ramps, each output is a weighted sum of all sources. Every weight
      // advances once per frame, so the ramps stay in step.
      for (int s = 0; s < b.channels; ++s) sum += frame[s] * weight_[c][s].next();
      f[c] = sum;
    }
  }
}

std::vector<std::pair<std::string, std::string>> ChannelOrder::properties() const {
  return {channel_prop("Order", order_)};
}

void Sound3D::process(Block& b) {
  if (b.channels < 2) return;
  // Width runs from 1 to 4. The default Volume of 10000 gives 2, which doubles the side. Channels
  // after the first two are left as they are.
  const float width = 1.0f + static_cast<float>(std::clamp(Volume(), 0, 30000)) / 10000.0f;
  primed_ ? width_.set(width, ramp_frames(b.rate)) : width_.jump(width);
  primed_ = true;
  for (int i = 0; i < b.frames; ++i) {
    float* f = b.data + i * b.channels;
    const float mid = 0.5f * (f[0] + f[1]);
    const float side = 0.5f * (f[0] - f[1]) * width_.next();
    f[0] = mid + side;
    f[1] = mid - side;
  }
}

std::vector<std::pair<std::string, std::string>> Sound3D::properties() const { return {prop("Volume", Volume())}; }

void DownMix::process(Block& b) {
  if (b.channels < 2) return;
  // For example, a stereo frame of 0.2 and 0.6 becomes 0.4 on both channels.
  const float scale = 1.0f / static_cast<float>(b.channels);
  for (int i = 0; i < b.frames; ++i) {
    float* f = b.data + i * b.channels;
    float sum = 0;
    for (int c = 0; c < b.channels; ++c) sum += f[c];
    std::fill(f, f + b.channels, sum * scale);
  }
}

void PhaseInvert::process(Block& b) {
  const bool inv0 = invert_[0].load(std::memory_order_relaxed);
  const bool inv1 = invert_[1].load(std::memory_order_relaxed);
  const int ramp = ramp_frames(b.rate);
  // into_right_ follows Invert(0), into_left_ follows Invert(1), and centre_ is on only when both
  // are set.
  for (auto [value, on] :
       {std::pair{&into_right_, inv0}, std::pair{&into_left_, inv1}, std::pair{&centre_, inv0 && inv1}}) {
    primed_ ? value->set(on ? 1.0f : 0.0f, ramp) : value->jump(on ? 1.0f : 0.0f);
  }
  primed_ = true;
  const bool moving = into_left_.moving() || into_right_.moving() || centre_.moving();
  if (b.channels < 2) {
    if (!inv0 && !moving) return;
    for (int i = 0; i < b.frames; ++i) {
      // The factor 1 - 2x goes from 1 to -1 as into_right_ ramps up. The other two values are
      // advanced too, so all three stay in step.
      b.data[i] *= 1.0f - 2.0f * into_right_.next();
      into_left_.next();
      centre_.next();
    }
    return;
  }
  if (!moving) {
    if (!inv0 && !inv1) return;
    const bool send_centre = inv0 && inv1 && b.centre != nullptr;
    // l and r are read before either channel is written, so each difference uses the original
    // samples.
    for (int i = 0; i < b.frames; ++i) {
      float* f = b.data + i * b.channels;
      const float l = f[0], r = f[1];
      if (inv1) f[0] = l - r;
      if (inv0) f[1] = r - l;
      if (send_centre) b.centre[i] = 0.5f * (l + r);
    }
    b.centre_valid = send_centre;
    return;
  }
  for (int i = 0; i < b.frames; ++i) {
    float* f = b.data + i * b.channels;
    const float l = f[0], r = f[1];
    // While ramping, each channel subtracts a growing or shrinking share of the other. The centre
    // is scaled by its own weight, so a cancellation that is being switched off hands on a fading
    // centre.
    f[0] = l - into_left_.next() * r;
    f[1] = r - into_right_.next() * l;
    const float centre = centre_.next();
    if (b.centre) b.centre[i] = 0.5f * (l + r) * centre;
  }
  b.centre_valid = b.centre != nullptr;
}

std::vector<std::pair<std::string, std::string>> PhaseInvert::properties() const {
  return {channel_prop("Invert", invert_)};
}

Amplify::Amplify() : Effect(EffectType::Amplify) {
  for (auto& v : volume_) v.store(1000, std::memory_order_relaxed);
}

void Amplify::process(Block& b) {
  const int ramp = ramp_frames(b.rate);
  for (int c = 0; c < b.channels; ++c) {
    // The gain is clamped to 0 .. 10 (0 .. 10000 thousandths), so 500 halves the level.
    const float gain = static_cast<float>(std::clamp(volume_[c].load(std::memory_order_relaxed), 0, 10000)) / 1000.0f;
    primed_ ? gain_[c].set(gain, ramp) : gain_[c].jump(gain);
  }
  primed_ = true;
  for (int i = 0; i < b.frames; ++i) {
    float* f = b.data + i * b.channels;
    for (int c = 0; c < b.channels; ++c) f[c] *= gain_[c].next();
  }
}

std::vector<std::pair<std::string, std::string>> Amplify::properties() const {
  return {channel_prop("Volume", volume_)};
}

double TempoChange::playback_rate() const {
  if (!Enabled()) return 1.0;
  // Tempo is clamped to 250 .. 4000, giving a rate of 0.25 .. 4.0.
  return static_cast<double>(std::clamp(Tempo(), 250, 4000)) / 1000.0;
}

std::vector<std::pair<std::string, std::string>> TempoChange::properties() const { return {prop("Tempo", Tempo())}; }

}  // namespace vocari::dsp
