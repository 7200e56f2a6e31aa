#pragma once
// Key change through SoundTouch. Every SoundTouch call happens on the streaming thread (or in
// `prepare`, before the stream uses the effect): its setters may reallocate and it is not thread-safe.
#include <memory>

#include "effects/dsp/effect.h"

namespace soundtouch {
class SoundTouch;
}

namespace vocari::dsp {

// Pitch(channel, v): frequency ratio in thousandths (1000 = the song's key, 1059 = one semitone up),
// clamped to 250 .. 4000. All channels shift together by channel 0's ratio, which keeps the stereo
// image (and a later vocal cancellation) intact. The output is the input delayed by `latency_frames()`
// while enabled; the host shifts timestamps by it so the voice stays on the picture.
class PitchScale final : public Effect {
 public:
  PitchScale();
  ~PitchScale() override;
  void Pitch(int channel, int32_t v) { store_channel(pitch_, channel, v); }
  int32_t Pitch(int channel) const { return load_channel(pitch_, channel); }
  std::vector<std::pair<std::string, std::string>> properties() const override;

  // Any thread: the delay of the output while enabled, in frames at the prepared rate.
  int latency_frames() const { return latency_.load(std::memory_order_relaxed); }
  // Any thread: blocks that found the processor short of output (zeros were played).
  int underruns() const { return underruns_.load(std::memory_order_relaxed); }

 protected:
  void on_prepare(int rate, int channels) override;
  void reset() override;
  void process(Block& b) override;

 private:
  void pull();

  ChannelParam<int32_t> pitch_;
  std::unique_ptr<soundtouch::SoundTouch> st_;
  int32_t applied_ = 1000;
  Smoothed intake_;  // the input fades in after a reset: the processor starts from silence
  // Output waiting to be played: interleaved ring, a power of two of frames.
  std::vector<float> out_;
  std::size_t out_mask_ = 0, out_read_ = 0, out_write_ = 0;
  std::atomic<int> latency_{0};
  std::atomic<int> underruns_{0};
};

}  // namespace vocari::dsp
