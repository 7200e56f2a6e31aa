/*
 * Holds the newest decoded video frame handed over from another thread and draws it on the
 * user-interface thread. push_video_frame and clear_video replace the frame under the mutex, bump
 * the sequence counter and call on_frame. draw takes its own reference to the frame, uploads it
 * into a streaming texture that is remade only when size or format changes, and stretches it over
 * the area.
 */
#include "platform/sdl/sdl_video_layer.h"

namespace vocari::sdl {

SdlVideoLayer::~SdlVideoLayer() { release(); }

void SdlVideoLayer::push_video_frame(std::shared_ptr<const VideoFrame> frame) {
  {
    std::lock_guard lock(mutex_);
    latest_.swap(frame);
  }
  // The frame replaced here (now in `frame`) is released outside the lock.
  sequence_.fetch_add(1, std::memory_order_acq_rel);
  if (on_frame) on_frame();
}

void SdlVideoLayer::clear_video() {
  std::shared_ptr<const VideoFrame> old;
  {
    std::lock_guard lock(mutex_);
    // Swapping in an empty pointer lets the old frame be freed after the lock drops; from then on
    // draw finds no frame and draws nothing.
    latest_.swap(old);
  }
  sequence_.fetch_add(1, std::memory_order_acq_rel);
  if (on_frame) on_frame();
}

void SdlVideoLayer::release() {
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  tex_w_ = tex_h_ = 0;
}

void SdlVideoLayer::draw(SDL_Renderer* renderer, const Rect& area) {
  std::shared_ptr<const VideoFrame> frame;
  {
    std::lock_guard lock(mutex_);
    // The copied pointer keeps the frame alive through the upload even if the streaming thread
    // replaces latest_ meanwhile.
    frame = latest_;
  }
  if (!frame || area.w <= 0 || area.h <= 0 || frame->width <= 0 || frame->height <= 0) return;
  const Uint32 format = frame->format == VideoFrame::Format::I420 ? SDL_PIXELFORMAT_IYUV : SDL_PIXELFORMAT_RGBA32;
  // The texture is remade only on a change; for example, going from 1280x720 I420 to 1920x1080
  // recreates it. If creation fails, tex_w_ stays 0, so the next draw tries again.
  if (!texture_ || tex_w_ != frame->width || tex_h_ != frame->height || tex_format_ != format) {
    release();
    texture_ = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, frame->width, frame->height);
    if (!texture_) return;
    tex_w_ = frame->width;
    tex_h_ = frame->height;
    tex_format_ = format;
  }
  if (frame->format == VideoFrame::Format::I420)
    SDL_UpdateYUVTexture(texture_, nullptr, frame->planes[0], frame->strides[0], frame->planes[1], frame->strides[1],
                         frame->planes[2], frame->strides[2]);
  else
    SDL_UpdateTexture(texture_, nullptr, frame->planes[0], frame->strides[0]);
  const SDL_Rect dst{area.x, area.y, area.w, area.h};
  SDL_RenderCopy(renderer, texture_, nullptr, &dst);
}

}  // namespace vocari::sdl
