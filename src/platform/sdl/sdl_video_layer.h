#pragma once
// The song's picture on the SDL renderer: the media graph hands in decoded frames from its
// streaming thread; each presented frame draws the newest one into the video area, under
// the captions, stretched to the area as the screen ratio sized it.
#include <SDL2/SDL.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/media_graph.h"
#include "platform/screen.h"

namespace vocari::sdl {

class SdlVideoLayer final : public VideoFrameSink {
 public:
  SdlVideoLayer() = default;
  ~SdlVideoLayer() override;
  SdlVideoLayer(const SdlVideoLayer&) = delete;
  SdlVideoLayer& operator=(const SdlVideoLayer&) = delete;

  // Media graph streaming thread: keeps the frame as the newest, then calls on_frame.
  void push_video_frame(std::shared_ptr<const VideoFrame> frame) override;
  // Any thread.
  void clear_video() override;

  // Called after each new frame or clear, on the thread that delivered it (e.g. to wake the
  // user-interface loop). Set before the first song opens.
  std::function<void()> on_frame;
  // Counts frames delivered; the presenter redraws when it changes. Any thread.
  std::uint64_t sequence() const { return sequence_.load(std::memory_order_acquire); }

  // User-interface thread, with the screen's render target bound: draws the newest frame into
  // `area` (logical pixels). Draws nothing when there is no frame or the area is empty.
  void draw(SDL_Renderer* renderer, const Rect& area);
  // Frees the texture; call before the renderer is destroyed. User-interface thread.
  void release();

 private:
  std::mutex mutex_;
  std::shared_ptr<const VideoFrame> latest_;  // guarded by mutex_
  std::atomic<std::uint64_t> sequence_{0};
  SDL_Texture* texture_ = nullptr;
  int tex_w_ = 0, tex_h_ = 0;
  Uint32 tex_format_ = 0;
};

}  // namespace vocari::sdl
