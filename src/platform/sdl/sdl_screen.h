#pragma once
// The SDL2 window, its input and the caption renderer. Every frame is drawn into a texture
// of the logical screen size and scaled, letterboxed, onto the real window.
#include <SDL2/SDL.h>

#include <map>
#include <memory>
#include <string>

#include "platform/screen.h"
#include "platform/sdl/font_cache.h"
#include "platform/sdl/sdl_video_layer.h"

namespace vocari::sdl {

class SdlScreen : public Screen, public TextMeasurer {
 public:
  explicit SdlScreen(bool headless);
  ~SdlScreen() override;

  DisplayModeInfo current_mode() override;
  bool open(int logical_width, int logical_height) override;
  void set_logical_size(int width, int height) override;
  bool poll(InputEvent& event) override;
  void present(const DrawList& frame) override;
  bool screenshot(const std::filesystem::path& png) override;
  void show_cursor(bool visible) override;
  void clip_cursor(const Rect* area) override;
  void warp_cursor(int x, int y) override;
  bool make_full_screen() override;
  bool get_gamma_ramp(GammaRamp& ramp) override;
  bool set_gamma_ramp(const GammaRamp& ramp) override;
  void measure_text(const std::string& text, const std::string& font_name, double size_pt, bool bold, int& width_px,
                    int& height_px) override;
  const TextMeasurer* text_measurer() const override { return this; }
  std::optional<PixelSize> picture_size(const std::filesystem::path& file) override;
  void measure(const std::string& text, const std::string& font_name, double size_pt, bool bold, int& width_px,
               int& height_px) const override;

  FontCache& fonts() { return fonts_; }
  // Where the media graph hands the song's video frames; drawn in DrawList::video.
  SdlVideoLayer& video() { return video_; }
  // Where the background-video player hands its frames; drawn in DrawList::overlay_video.
  SdlVideoLayer& overlay_video() { return overlay_video_; }
  bool headless() const { return headless_; }

  // The size of a caption's texture as last drawn (0 x 0 when it has none): only the part of
  // the caption inside the logical screen is ever rasterised.
  SDL_Point caption_texture_size(const std::string& name) const;

 private:
  struct Cached {
    std::uint64_t revision = 0;
    SDL_Rect view{};               // the part of the caption the texture holds, caption pixels
    int text_x0 = 0, text_x1 = 0;  // horizontal extent of the letters, caption pixels
    SDL_Texture* texture = nullptr;
  };
  // The texture of the `view` part of the caption, rasterised again only when its revision or
  // view changed. With `sung`, the caption in its wipe colours (a second cache entry).
  Cached* caption_texture(const CaptionDraw& c, bool sung, const SDL_Rect& view);
  SDL_Surface* rasterise(const CaptionDraw& c, const SDL_Rect& view, int& text_x0, int& text_x1);
  void draw_picture(const std::string& path, const Rect& area);
  void draw_qr(const QrDraw& qr);
  SDL_Rect letterbox() const;
  // A logical-screen point or area in window coordinates (what SDL's mouse calls take).
  SDL_Rect to_window(const Rect& logical) const;
  // Runs the frame's tone table over the drawn target; the result replaces it on screen.
  void apply_tone(const std::vector<std::uint8_t>& tone);
  bool ensure_target();

  bool headless_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* target_ = nullptr;
  SDL_Texture* toned_ = nullptr;             // the target after the tone table, when one applies
  std::vector<std::uint32_t> toned_pixels_;  // its pixels (the screenshot's source then)
  bool toned_shown_ = false;
  int logical_w_ = 800, logical_h_ = 600;
  int target_w_ = 0, target_h_ = 0;
  mutable FontCache fonts_;
  std::map<std::string, Cached> cache_;
  std::string picture_path_;  // the still picture whose texture is picture_
  SDL_Texture* picture_ = nullptr;
  SdlVideoLayer video_;
  SdlVideoLayer overlay_video_;
};

}  // namespace vocari::sdl
