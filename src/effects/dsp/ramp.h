#pragma once
// Gain ramps and cross-fades of the streaming thread: a change of a gain or of a routing moves over
// kRampMs instead of jumping at a block boundary, which a listener would hear as a click. Nothing here
// allocates or locks.
#include <algorithm>

namespace vocari::dsp {

inline constexpr int kRampMs = 10;

// Frames of one ramp at `rate`.
inline int ramp_frames(int rate) { return std::max(1, rate * kRampMs / 1000); }

// A value that moves linearly to its target over one ramp, one step per frame. Streaming thread.
class Smoothed {
 public:
  // Jumps straight to `v` (a fresh start, when nothing is playing through it yet).
  void jump(float v) {
    current_ = target_ = v;
    step_ = 0;
  }
  // Moves towards `v` from wherever the value is now, reaching it after `frames` frames.
  void set(float v, int frames) {
    if (v == target_) return;
    target_ = v;
    step_ = (target_ - current_) / static_cast<float>(std::max(1, frames));
    if (step_ == 0) current_ = target_;
  }
  bool moving() const { return current_ != target_; }
  float value() const { return current_; }
  float target() const { return target_; }
  // The value for the next frame.
  float next() {
    if (current_ != target_) {
      current_ += step_;
      if ((step_ > 0) == (current_ >= target_)) current_ = target_;
    }
    return current_;
  }

 private:
  float current_ = 0, target_ = 0, step_ = 0;
};

// In place: data = old + (data - old) * w, with w the next values of `weight` (0 old .. 1 data).
inline void crossfade(float* data, const float* old, int frames, int channels, Smoothed& weight) {
  for (int i = 0; i < frames; ++i) {
    const float w = weight.next();
    float* f = data + i * channels;
    const float* o = old + i * channels;
    for (int c = 0; c < channels; ++c) f[c] = o[c] + (f[c] - o[c]) * w;
  }
}

}  // namespace vocari::dsp
