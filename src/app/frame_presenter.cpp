#include "app/frame_presenter.h"

#include <functional>

#include "app/form1.h"
#include "remote/remote.h"

namespace vocari {
namespace {
constexpr Micros kFrameInterval{16'667};

void mix(std::uint64_t& h, std::uint64_t v) { h ^= v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2); }
}  // namespace

FramePresenter::FramePresenter(Form1& form) : form_(form) {}

std::uint64_t FramePresenter::signature() {
  std::uint64_t h = 0;
  form_.for_each_visible([&h](const osd::Caption& c, int dx, int dy) {
    mix(h, reinterpret_cast<std::uintptr_t>(&c));
    mix(h, c.draw().revision);
    mix(h, static_cast<std::uint64_t>(c.Left() + dx) << 32 | static_cast<std::uint32_t>(c.Top() + dy));
  });
  mix(h, std::hash<std::string>{}(form_.boxes.open_title() + form_.boxes.open_text()));
  mix(h, static_cast<std::uint64_t>(form_.Picture1.w) << 32 | static_cast<std::uint32_t>(form_.Picture1.h));
  mix(h, static_cast<std::uint64_t>(form_.settings.sWidth) << 16 | static_cast<std::uint16_t>(form_.settings.sHigh));
  mix(h, form_.song_picture.signature());
  if (form_.remote) mix(h, form_.remote->signature());
  // New video pictures (the song's and the background video's) need a new frame too.
  for (const MediaGraph* g : {&form_.platform.media, &form_.platform.idle_video})
    if (g->is_open()) mix(h, g->status().video_frames);
  return h;
}

bool FramePresenter::pump() {
  const std::uint64_t sig = signature();
  if (sig != last_signature_) pending_ = true;
  if (!pending_) return false;
  const Micros now = form_.loop.now();
  if (now - last_present_ < kFrameInterval) return false;  // next_deadline() brings us back
  form_.platform.screen.present(form_.compose_frame());
  last_signature_ = sig;
  last_present_ = now;
  pending_ = false;
  ++frames_;
  return true;
}

Micros FramePresenter::next_deadline() const {
  // Timers run after the sources in a pump, so a change they made is noticed here, before
  // the loop goes to sleep.
  auto* self = const_cast<FramePresenter*>(this);
  if (!pending_ && self->signature() != last_signature_) self->pending_ = true;
  if (pending_) return last_present_ + kFrameInterval;
  // A moving lyric wipe changes the frame with no event: look again one frame later.
  return self->form_.song_picture.animating() ? form_.loop.now() + kFrameInterval : Micros::max();
}

bool FramePresenter::screenshot(const std::filesystem::path& png) {
  form_.platform.screen.present(form_.compose_frame());
  last_signature_ = signature();
  last_present_ = form_.loop.now();
  pending_ = false;
  ++frames_;
  return form_.platform.screen.screenshot(png);
}

}  // namespace vocari
