/*
 * Keeps the user-interface thread's list of effects in `model_`. After every structural or format
 * change, `publish` sends an immutable `Chain` snapshot of that list through `incoming_`.
 * `process` on the streaming thread adopts the newest chain, runs each of its effects over pieces
 * of at most `kMaxBlock` frames, and hands the chain it replaced back through `retired_`.
 * `collect` and `publish` free those chains on the user-interface thread. Each chain holds
 * `shared_ptr` owners, so an effect dropped from `model_` lives until every chain holding it is
 * freed.
 */
#include "effects/dsp/dsp_filter.h"

#include <algorithm>

#include "effects/dsp/mix_effects.h"
#include "effects/dsp/pitch_scale.h"

namespace vocari::dsp {

DspFilter::DspFilter() : centre_(kMaxBlock, 0.0f) {}

// Runs after the stream has stopped, so the live chain and every chain left in either queue are
// deleted here; their owners release the effects.
DspFilter::~DspFilter() {
  delete live_;
  while (Chain* c = incoming_.try_pop()) delete c;
  while (Chain* c = retired_.try_pop()) delete c;
}

void DspFilter::RemoveAllFilters() {
  model_.clear();
  publish();
}

bool DspFilter::AddFilter(int position, int32_t type_code) {
  std::unique_ptr<Effect> effect = make_effect(static_cast<EffectType>(type_code));
  if (!effect) return false;
  // Prepared here for the stream's current format, so the stream need not allocate when it adopts it.
  const uint64_t format = format_.load(std::memory_order_acquire);
  // The format packs the rate above the low 8 bits, which hold the channel count; 0 means no
  // format. For example, 48000 Hz stereo is 48000 << 8 | 2 = 12288002.
  if (format != 0) effect->prepare(static_cast<int>(format >> 8), static_cast<int>(format & 0xff));
  // With 3 effects, position 0 inserts at the front, while -1 or 3 appends.
  const auto at = (position < 0 || position >= FilterCount()) ? model_.end() : model_.begin() + position;
  model_.insert(at, std::shared_ptr<Effect>(std::move(effect)));
  publish();
  return true;
}

Effect* DspFilter::FilterInterface(int index) const {
  if (index < 0 || index >= FilterCount()) return nullptr;
  return model_[static_cast<std::size_t>(index)].get();
}

void DspFilter::publish() {
  // Only free what the stream let go of: a chain still waiting for room is superseded by this one.
  // (Retrying it here would recurse for as long as the stream does not drain.)
  free_retired();
  update_expected_latency();
  auto chain = std::make_unique<Chain>();
  const uint64_t format = format_.load(std::memory_order_relaxed);
  chain->rate = static_cast<int>(format >> 8);
  chain->channels = static_cast<int>(format & 0xff);
  // The `shared_ptr` copies keep each effect alive while this chain may still be live. The stream
  // uses only the raw pointers in `effects`.
  chain->owners = model_;
  for (const auto& e : model_) chain->effects.push_back(e.get());
  // On a full queue the `unique_ptr` deletes this chain. `collect` later rebuilds from whatever
  // `model_` holds then.
  if (incoming_.try_push(chain.get())) {
    chain.release();
    ++published_;
    unpublished_ = false;
  } else {
    unpublished_ = true;  // the stream is not draining (paused); `collect` tries again
  }
}

void DspFilter::update_expected_latency() {
  int latency = 0;
  for (const auto& e : model_) {
    // Counts the enabled state as written, while `process` counts what the stream last applied.
    if (e->type() == EffectType::PitchScale && e->Enabled()) latency += static_cast<PitchScale&>(*e).latency_frames();
  }
  expected_latency_.store(latency, std::memory_order_relaxed);
}

void DspFilter::free_retired() {
  while (Chain* c = retired_.try_pop()) delete c;
}

void DspFilter::collect() {
  free_retired();
  if (unpublished_) publish();
}

void DspFilter::adopt() {
  // Adopts only while `retired_` has room, so the replaced chain can always be handed back.
  // Otherwise newer chains wait in `incoming_`, and the loop skips intermediate chains down to the
  // newest.
  while (retired_.has_room(1)) {
    Chain* next = incoming_.try_pop();
    if (!next) return;
    if (live_) retired_.try_push(live_);
    live_ = next;
    adopted_.fetch_add(1, std::memory_order_release);
  }
}

void DspFilter::set_format(int rate, int channels) {
  const bool valid = rate > 0 && channels > 0 && channels <= kMaxChannels;
  // An invalid format stores 0, so `accepts` fails and the published chain gets rate 0 and passes
  // audio through.
  format_.store(valid ? pack(rate, channels) : 0, std::memory_order_release);
  if (valid) {
    for (const auto& e : model_) e->prepare(rate, channels);
  }
  publish();
}

void DspFilter::process(float* data, int frames) {
  adopt();
  // Without a chain, or with a chain lacking a format, the block is left untouched.
  if (!live_ || live_->rate == 0) return;
  // Effects buffer one block of at most `kMaxBlock` frames, so a call of 2500 frames runs as 1024,
  // 1024 and 452.
  for (int start = 0; start < frames; start += kMaxBlock) {
    Block b;
    b.data = data + static_cast<std::ptrdiff_t>(start) * live_->channels;
    b.frames = std::min(kMaxBlock, frames - start);
    b.channels = live_->channels;
    b.rate = live_->rate;
    b.centre = centre_.data();
    for (Effect* e : live_->effects) e->run(b);
  }
  // A later tempo effect overrides an earlier one's rate; latency sums the pitch scales the stream
  // saw enabled.
  double rate = 1.0;
  int latency = 0;
  for (Effect* e : live_->effects) {
    if (e->type() == EffectType::Tempo) {
      rate = static_cast<TempoChange*>(e)->playback_rate();
    } else if (e->type() == EffectType::PitchScale && e->seen_enabled()) {
      latency += static_cast<PitchScale*>(e)->latency_frames();
    }
  }
  playback_rate_.store(rate, std::memory_order_relaxed);
  latency_.store(latency, std::memory_order_relaxed);
}

}  // namespace vocari::dsp
