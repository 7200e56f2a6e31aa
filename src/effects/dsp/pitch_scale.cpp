/*
 * Shifts pitch with SoundTouch while each block leaves with as many frames as it arrived with.
 * on_prepare builds the processor, measures the largest start-up latency across the pitch range,
 * and sizes an output ring. reset clears the processor and preloads the ring with that many silent
 * frames, so output is delayed by a fixed amount; it also starts an input fade-in. process feeds
 * each block in, drains what is ready into the ring through pull, then copies out one block's
 * worth, zero-padding the front when short. out_read_ and out_write_ are running frame counts, not
 * ring positions; masking with out_mask_ turns them into positions.
 */
#include "effects/dsp/pitch_scale.h"

#include <SoundTouch.h>

#include <algorithm>

#include "effects/dsp/properties.h"

namespace vocari::dsp {
namespace {

// 32768 frames is a power of two, so `& out_mask_` wraps positions.
constexpr std::size_t kOutFrames = 1 << 15;
constexpr int kPrimeFrames = 4096;

double ratio(int32_t thousandths) { return std::clamp(thousandths, 250, 4000) / 1000.0; }

}  // namespace

PitchScale::PitchScale() : Effect(EffectType::PitchScale) {
  for (auto& p : pitch_) p.store(1000, std::memory_order_relaxed);
}

PitchScale::~PitchScale() = default;

void PitchScale::on_prepare(int rate, int channels) {
  st_ = std::make_unique<soundtouch::SoundTouch>();
  st_->setSampleRate(static_cast<unsigned>(rate));
  st_->setChannels(static_cast<unsigned>(channels));
  // Run silence through at both ends of the range so every internal buffer reaches its working size
  // here, not on the streaming thread; remember the largest start-up latency seen.
  std::vector<float> silence(static_cast<std::size_t>(kPrimeFrames) * channels, 0.0f);
  int latency = 0;
  // The extreme ratios come first and 1.0 comes last, so the processor's buffers reach the sizes
  // that both ends need.
  for (double r : {ratio(250), ratio(4000), 1.0}) {
    st_->setPitch(r);
    latency =
        std::max(latency, st_->getSetting(SETTING_INITIAL_LATENCY) + st_->getSetting(SETTING_NOMINAL_OUTPUT_SEQUENCE));
    for (int i = 0; i < 4; ++i) {
      st_->putSamples(silence.data(), kPrimeFrames);
      while (st_->receiveSamples(silence.data(), kPrimeFrames) > 0) {
      }
      // `silence` also serves as the receive buffer, so it is zeroed again before the next feed.
      std::fill(silence.begin(), silence.end(), 0.0f);
    }
    // clear drops the priming output, so none of it reaches the stream.
    st_->clear();
  }
  latency_.store(latency, std::memory_order_relaxed);
  out_.assign(kOutFrames * channels, 0.0f);
  out_mask_ = kOutFrames - 1;
}

void PitchScale::reset() {
  if (!st_) return;
  st_->clear();
  // After a reset the processor takes channel 0's current pitch at once.
  applied_ = Pitch(0);
  st_->setPitch(ratio(applied_));
  intake_.jump(0.0f);
  intake_.set(1.0f, ramp_frames(rate_));
  // Start with the compensated latency already in the output queue, so the processor's bursts never
  // leave a block short.
  out_read_ = 0;
  // out_write_ starts ahead of out_read_ by the latency, so the first latency frames played are
  // these zeros.
  out_write_ = static_cast<std::size_t>(latency_.load(std::memory_order_relaxed));
  std::fill(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(out_write_ * channels_), 0.0f);
}

void PitchScale::pull() {
  for (;;) {
    const std::size_t queued = out_write_ - out_read_;
    // Room is capped both by free space and by the distance to the ring's end, so each receive
    // writes contiguously. For example, write position 32760 with 100 frames queued gives
    // min(32668, 8) = 8; the next pass continues from position 0.
    const std::size_t room = std::min(kOutFrames - queued, kOutFrames - (out_write_ & out_mask_));
    if (room == 0) return;
    const unsigned got =
        st_->receiveSamples(out_.data() + (out_write_ & out_mask_) * channels_, static_cast<unsigned>(room));
    if (got == 0) return;
    out_write_ += got;
  }
}

void PitchScale::process(Block& b) {
  // The block is passed through unchanged when the effect is not prepared or its channel count
  // differs from the prepared one.
  if (!st_ || b.channels != channels_) return;
  const int32_t wanted = pitch_[0].load(std::memory_order_relaxed);
  if (wanted != applied_) {
    applied_ = wanted;
    st_->setPitch(ratio(wanted));
  }
  for (int i = 0; i < b.frames && intake_.moving(); ++i) {
    const float g = intake_.next();
    for (int c = 0; c < channels_; ++c) b.data[i * channels_ + c] *= g;
  }
  st_->putSamples(b.data, static_cast<unsigned>(b.frames));
  pull();
  const std::size_t frames = static_cast<std::size_t>(b.frames);
  const std::size_t ready = std::min(frames, out_write_ - out_read_);
  // A short block counts as one underrun, however many frames it lacks.
  const std::size_t missing = frames - ready;
  if (missing > 0) underruns_.fetch_add(1, std::memory_order_relaxed);
  // A short block plays silence first, so the output stays continuous from then on.
  std::fill(b.data, b.data + missing * channels_, 0.0f);
  for (std::size_t i = 0; i < ready; ++i) {
    const float* src = out_.data() + ((out_read_ + i) & out_mask_) * channels_;
    std::copy(src, src + channels_, b.data + (missing + i) * channels_);
  }
  out_read_ += ready;
}

std::vector<std::pair<std::string, std::string>> PitchScale::properties() const {
  return {channel_prop("Pitch", pitch_)};
}

}  // namespace vocari::dsp
