/*
 * Implements Screen with SDL2: a window and renderer, input translated into logical-pixel events,
 * and each frame composed into a logical-size target texture that is then scaled, letterboxed,
 * into the window. present stacks background, song video, still picture, clipped overlay video, QR
 * code and captions; captions come from a texture cache keyed by name, revision and visible part,
 * and a karaoke wipe copies a slice of a second, sung texture over the base one. When the frame
 * carries a tone table, the composed target is read back, mapped on the CPU and shown from a
 * streaming texture, which screenshot then reuses. Fonts for drawing and measuring come from the
 * fonts_ cache.
 */
#include "platform/sdl/sdl_screen.h"

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstdio>

#include "osd/paint/caption_paint.h"
#include "platform/sdl/key_map.h"
#include "platform/sdl/picture_surface.h"
#include "platform/sdl/sdl_memory.h"
#include "util/text_encoding.h"

namespace vocari::sdl {
namespace {

// Colours arrive as 0x00BBGGRR, so 0x0000FF becomes red 255, green 0, blue 0.
SDL_Color color_of(std::uint32_t bgr, Uint8 alpha = 255) {
  return SDL_Color{static_cast<Uint8>(bgr & 0xFF), static_cast<Uint8>((bgr >> 8) & 0xFF),
                   static_cast<Uint8>((bgr >> 16) & 0xFF), alpha};
}

// Caption geometry is in twips; integer division by this gives pixels and drops the remainder.
constexpr int kTwips = osd::kTwipsPerPixel;

// Blits `src` onto `dst` at (x, y) keeping the destination's alpha where src is clear.
void blit_at(SDL_Surface* src, SDL_Surface* dst, int x, int y) {
  // SDL_BlitSurface uses only the rectangle's position and blends src by its own blend mode.
  SDL_Rect r{x, y, src->w, src->h};
  SDL_BlitSurface(src, nullptr, dst, &r);
}

// Letters in the see-through colour: their coverage removes what lies under them, so the
// picture behind the caption shows through the letter shapes.
void erase_with(SDL_Surface* glyphs, SDL_Surface* dst, int x, int y) {
  // Converting to ARGB8888 puts each glyph pixel's coverage in the top byte, whatever format the
  // font renderer produced.
  SDL_Surface* g = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!g) return;
  SDL_LockSurface(g);
  SDL_LockSurface(dst);
  for (int gy = 0; gy < g->h; ++gy) {
    const int dy = y + gy;
    // Rows and columns outside the destination are skipped, so glyphs that overhang the surface
    // are clipped here.
    if (dy < 0 || dy >= dst->h) continue;
    const auto* src_row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(g->pixels) + gy * g->pitch);
    auto* dst_row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + dy * dst->pitch);
    for (int gx = 0; gx < g->w; ++gx) {
      const int dx = x + gx;
      if (dx < 0 || dx >= dst->w) continue;
      const Uint32 coverage = src_row[gx] >> 24;
      if (!coverage) continue;
      const Uint32 d = dst_row[dx];
      // The destination keeps the share of its alpha the glyph leaves uncovered, colour unchanged:
      // an opaque pixel under coverage 128 keeps 255 * 127 / 255 = 127.
      const Uint32 alpha = (d >> 24) * (255 - coverage) / 255;
      dst_row[dx] = (alpha << 24) | (d & 0xFFFFFF);
    }
  }
  SDL_UnlockSurface(dst);
  SDL_UnlockSurface(g);
  SDL_FreeSurface(g);
}

}  // namespace

SdlScreen::SdlScreen(bool headless) : headless_(headless) {
  // The allocation ceiling is set before SDL starts; the headless hints are set before the video
  // system starts so that it picks the offscreen driver and the software renderer.
  limit_sdl_allocations();
  if (headless_) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  }
  // Keeps the full-screen window from minimising when another window takes the focus.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // Start-up failures are only logged; open then fails when it cannot create the window.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    std::fprintf(stderr, "vocari: cannot start the video system: %s\n", SDL_GetError());
  if (TTF_Init() != 0) std::fprintf(stderr, "vocari: cannot start the font renderer: %s\n", TTF_GetError());
}

SdlScreen::~SdlScreen() {
  // Cached textures go before the renderer that owns them, and the renderer before its window.
  for (auto& [name, c] : cache_)
    if (c.texture) SDL_DestroyTexture(c.texture);
  if (picture_) SDL_DestroyTexture(picture_);
  video_.release();
  overlay_video_.release();
  if (target_) SDL_DestroyTexture(target_);
  if (toned_) SDL_DestroyTexture(toned_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

DisplayModeInfo SdlScreen::current_mode() {
  // Headless runs report a fixed mode; if the desktop mode cannot be read, 1024x768 is assumed,
  // and an unknown refresh rate (0) is reported as 60.
  if (headless_) return {1920, 1080, 32, 60};  // a typical television
  SDL_DisplayMode m{};
  if (SDL_GetDesktopDisplayMode(0, &m) != 0) return {1024, 768, 32, 60};
  return {m.w, m.h, static_cast<int>(SDL_BITSPERPIXEL(m.format)), m.refresh_rate > 0 ? m.refresh_rate : 60};
}

bool SdlScreen::open(int logical_width, int logical_height) {
  logical_w_ = logical_width;
  logical_h_ = logical_height;
  const Uint32 flags = headless_ ? SDL_WINDOW_HIDDEN : (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS);
  // The window starts as large as the display: a kiosk X server often runs without a window
  // manager, and it is the window manager that honours the full-screen request.
  SDL_Rect place{static_cast<int>(SDL_WINDOWPOS_UNDEFINED), static_cast<int>(SDL_WINDOWPOS_UNDEFINED), logical_width,
                 logical_height};
  // If the display's bounds cannot be read, the window opens at 0,0 in the logical size.
  if (!headless_ && SDL_GetDisplayBounds(0, &place) != 0) place = {0, 0, logical_width, logical_height};
  window_ = SDL_CreateWindow("Vocari", place.x, place.y, place.w, place.h, flags);
  if (!window_) {
    std::fprintf(stderr, "vocari: cannot open the window: %s\n", SDL_GetError());
    return false;
  }
  renderer_ = SDL_CreateRenderer(window_, -1, headless_ ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED);
  // An accelerated renderer is tried first, with a software renderer as the fallback.
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    std::fprintf(stderr, "vocari: cannot draw in the window: %s\n", SDL_GetError());
    return false;
  }
  if (!headless_) {
    SDL_ShowCursor(SDL_DISABLE);
    // The keyboard grab asks SDL to send keys the desktop would otherwise take to the window.
    SDL_SetWindowKeyboardGrab(window_, SDL_TRUE);
  }
  // open succeeds only once the logical-size target texture exists.
  return ensure_target();
}

bool SdlScreen::ensure_target() {
  if (!renderer_) return false;
  // The target is reused while the logical size stays the same; a new size drops both the target
  // and the toned copy, and apply_tone creates toned_ again at the new size.
  if (target_ && target_w_ == logical_w_ && target_h_ == logical_h_) return true;
  if (target_) SDL_DestroyTexture(target_);
  if (toned_) SDL_DestroyTexture(toned_);
  toned_ = nullptr;
  target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, logical_w_, logical_h_);
  target_w_ = logical_w_;
  target_h_ = logical_h_;
  return target_ != nullptr;
}

void SdlScreen::set_logical_size(int width, int height) {
  // Only the size is recorded; present makes the target follow, and the frame's own logical size
  // replaces this one there.
  if (width <= 0 || height <= 0) return;
  logical_w_ = width;
  logical_h_ = height;
  // A headless window is resized so that its output size matches the logical size.
  if (headless_ && window_) SDL_SetWindowSize(window_, width, height);
}

SDL_Rect SdlScreen::letterbox() const {
  int ww = logical_w_, wh = logical_h_;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &ww, &wh);
  // One scale for both axes keeps the shape: 800x600 in a 1920x1080 output gives min(2.4, 1.8) =
  // 1.8, a 1440x1080 box at x = 240.
  const double scale = std::min(static_cast<double>(ww) / logical_w_, static_cast<double>(wh) / logical_h_);
  const int w = static_cast<int>(logical_w_ * scale), h = static_cast<int>(logical_h_ * scale);
  return SDL_Rect{(ww - w) / 2, (wh - h) / 2, w, h};
}

bool SdlScreen::poll(InputEvent& out) {
  SDL_Event e;
  // Events that give nothing are consumed and the loop goes on, so one call returns the next
  // usable event, or false once the queue is empty.
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        out = {};
        out.type = InputEvent::Type::Quit;
        return true;
      case SDL_KEYDOWN: {
        const int vk = vk_from_scancode(e.key.keysym.scancode);
        // Keys mapped to 0 are dropped here and the next event is read.
        if (vk == 0) break;
        out = {};
        out.type = InputEvent::Type::Key;
        out.vk = vk;
        out.modifiers = modifiers_from_sdl(e.key.keysym.mod);
        return true;
      }
      case SDL_MOUSEBUTTONUP:
      case SDL_MOUSEBUTTONDOWN: {
        const SDL_Rect box = letterbox();
        int wx = e.button.x, wy = e.button.y;
        int ow = 0, oh = 0, ww = 0, wh = 0;
        SDL_GetRendererOutputSize(renderer_, &ow, &oh);
        SDL_GetWindowSize(window_, &ww, &wh);
        // Window points become renderer pixels, then box pixels become logical ones: with the
        // 1440-wide box at x = 240, a click at 960 becomes (960 - 240) * 800 / 1440 = 400.
        if (ww > 0 && wh > 0) {  // window points to renderer pixels (high-dpi screens)
          wx = wx * ow / ww;
          wy = wy * oh / wh;
        }
        out = {};
        out.x = box.w > 0 ? (wx - box.x) * logical_w_ / box.w : wx;
        out.y = box.h > 0 ? (wy - box.y) * logical_h_ / box.h : wy;
        if (e.type == SDL_MOUSEBUTTONDOWN) {
          // A right press gives nothing; its release gives RightClick. A press with a click count
          // of 2 gives DblClick in place of MouseDown.
          if (e.button.button == SDL_BUTTON_RIGHT) break;  // the popup opens on release
          out.type = e.button.clicks == 2 ? InputEvent::Type::DblClick : InputEvent::Type::MouseDown;
        } else if (e.button.button == SDL_BUTTON_RIGHT) {
          out.type = InputEvent::Type::RightClick;
        } else {
          // Releases of buttons other than left and right are dropped; their presses still come
          // through as MouseDown.
          if (e.button.button != SDL_BUTTON_LEFT) break;
          out.type = InputEvent::Type::Click;
        }
        return true;
      }
      case SDL_MOUSEMOTION: {
        // Same mapping as for buttons; a point in the black bars gives coordinates outside
        // 0..logical size, which are not clamped.
        const SDL_Rect box = letterbox();
        int ow = 0, oh = 0, ww = 0, wh = 0;
        SDL_GetRendererOutputSize(renderer_, &ow, &oh);
        SDL_GetWindowSize(window_, &ww, &wh);
        int wx = e.motion.x, wy = e.motion.y;
        if (ww > 0 && wh > 0) {
          wx = wx * ow / ww;
          wy = wy * oh / wh;
        }
        out = {};
        out.type = InputEvent::Type::MouseMove;
        out.x = box.w > 0 ? (wx - box.x) * logical_w_ / box.w : wx;
        out.y = box.h > 0 ? (wy - box.y) * logical_h_ / box.h : wy;
        return true;
      }
      case SDL_WINDOWEVENT:
        // Both an exposed window and a size change give Expose, so the core draws the frame again.
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          out = {};
          out.type = InputEvent::Type::Expose;
          return true;
        }
        break;
      // SdlClock's wake-up events are consumed here without producing an event.
      default: break;  // wake-ups and everything else
    }
  }
  return false;
}

void SdlScreen::measure(const std::string& text, const std::string& font_name, double size_pt, bool bold, int& width_px,
                        int& height_px) const {
  width_px = height_px = 0;
  // With no font, both sizes stay 0.
  TTF_Font* font = fonts_.get(font_name, size_pt, bold);
  if (!font) return;
  // Empty text measures zero wide but one line high, so an empty line still takes its height.
  if (text.empty()) {
    height_px = TTF_FontHeight(font);
    return;
  }
  TTF_SizeUTF8(font, text.c_str(), &width_px, &height_px);
}

std::optional<PixelSize> SdlScreen::picture_size(const std::filesystem::path& file) {
  // Decoded by the same loader that draws it, so a picture is sized only if it can be shown.
  SDL_Surface* s = IMG_Load(file.c_str());
  if (!s) return std::nullopt;
  const PixelSize size{s->w, s->h};
  SDL_FreeSurface(s);
  // A zero-sized decode is treated as a picture that cannot be shown.
  if (size.width <= 0 || size.height <= 0) return std::nullopt;
  return size;
}

void SdlScreen::measure_text(const std::string& text, const std::string& font_name, double size_pt, bool bold,
                             int& width_px, int& height_px) {
  // The Screen call and the TextMeasurer call share one measurement.
  measure(text, font_name, size_pt, bold, width_px, height_px);
}

namespace {

// The part of a glyph run printed at x (pixels) that can fall inside [from, to): characters
// wholly left of `from` are dropped (x moves past them), those right of `to` are left out. One
// character of margin on each side keeps overhanging strokes. Measuring stays within the text
// a caption hands over (at most kMaxShownChars characters; longer runs are cut to that first).
std::string visible_run(TTF_Font* font, std::string_view letters, int& x, int from, int to) {
  // From the left, TTF_MeasureUTF8 counts the characters that fit in from - x; all but the last of
  // them are dropped and x moves right by their measured width. If 12 characters fit, 11 go, and
  // count must exceed 1 for anything to be dropped.
  std::string run(text::take_chars(letters, osd::kMaxShownChars));
  int extent = 0, count = 0;
  if (x < from && TTF_MeasureUTF8(font, run.c_str(), from - x, &extent, &count) == 0 && count > 1) {
    const std::string skipped(text::take_chars(run, static_cast<std::size_t>(count - 1)));
    int skipped_w = 0, skipped_h = 0;
    if (TTF_SizeUTF8(font, skipped.c_str(), &skipped_w, &skipped_h) == 0) {
      x += skipped_w;
      run.erase(0, skipped.size());
    }
  }
  // A run starting at or past the right edge shows nothing.
  if (x >= to) return {};
  if (TTF_MeasureUTF8(font, run.c_str(), to - x, &extent, &count) == 0)
    run.resize(text::take_chars(run, static_cast<std::size_t>(count) + 1).size());
  return run;
}

// A colour-keyed window: its pure-blue pixels show what lies beneath.
void key_out_blue(SDL_Surface* s) {
  if (SDL_LockSurface(s) != 0) return;
  // Only fully opaque pure blue matches exactly; blended edge pixels of other shades keep their
  // colour. A match becomes 0, fully transparent.
  const Uint32 blue = SDL_MapRGBA(s->format, 0, 0, 255, 255);
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if (row[x] == blue) row[x] = 0;
  }
  SDL_UnlockSurface(s);
}

}  // namespace

SDL_Surface* SdlScreen::rasterise(const CaptionDraw& c, const SDL_Rect& view, int& text_x0, int& text_x1) {
  text_x0 = 0;
  text_x1 = 0;
  bool any_text = false;
  const Rect view_twips{view.x * kTwips, view.y * kTwips, view.w * kTwips, view.h * kTwips};
  // The caption's paint plan is made for the visible part only, given in twips, and the surface is
  // the size of that part. text_x0 and text_x1 return the drawn text's left and right edges in
  // caption pixels, both 0 when no text was drawn.
  const osd::CaptionPaint paint = osd::plan_caption(c, this, &view_twips);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, view.w, view.h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  // The surface carries its alpha, so its clear parts let what lies beneath show once it is drawn.
  SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_BLEND);
  const SDL_Color back = color_of(paint.back_color);
  // A transparent caption starts fully clear; otherwise the whole view is filled opaque with the
  // back colour.
  SDL_FillRect(surface, nullptr,
               paint.transparent ? SDL_MapRGBA(surface->format, 0, 0, 0, 0)
                                 : SDL_MapRGBA(surface->format, back.r, back.g, back.b, 255));
  // Without a font, text ops are skipped while fills and pictures are still drawn.
  TTF_Font* font = fonts_.get(c.font_name, c.font_size, c.bold);
  // One glyph run per (text, colour): the outline's eight copies share one rendering.
  std::map<std::pair<std::string, std::uint32_t>, SDL_Surface*> runs;
  // Runs are rendered once per text and colour and freed after all ops; empty text or a missing
  // font caches nullptr, and that op draws nothing.
  auto run = [&](const std::string& text, std::uint32_t color) -> SDL_Surface* {
    auto [it, fresh] = runs.try_emplace({text, color}, nullptr);
    if (fresh && font && !text.empty()) it->second = TTF_RenderUTF8_Blended(font, text.c_str(), color_of(color));
    return it->second;
  };
  // Caption pixels to surface pixels.
  const auto sx = [&](int twips) { return twips / kTwips - view.x; };
  // Like sx, converts caption twips to surface pixels: op.y = 1500 twips at 15 twips per pixel
  // with view.y = 40 gives 100 - 40 = 60.
  const auto sy = [&](int twips) { return twips / kTwips - view.y; };
  for (const osd::PaintOp& op : paint.ops) {
    switch (op.kind) {
      case osd::PaintOp::Kind::Fill: {
        const SDL_Color col = color_of(op.color);
        // A fill thinner than one pixel still covers one pixel.
        SDL_Rect r{sx(op.x), sy(op.y), std::max(1, op.w / kTwips), std::max(1, op.h / kTwips)};
        SDL_FillRect(surface, &r, SDL_MapRGBA(surface->format, col.r, col.g, col.b, 255));
        break;
      }
      case osd::PaintOp::Kind::Text: {
        if (!font) break;
        // x stays in caption pixels, where visible_run may move it; view.x is subtracted only when
        // the glyphs are placed.
        int x = op.x / kTwips;
        const std::string shown = visible_run(font, op.text, x, view.x, view.x + view.w);
        if (SDL_Surface* glyphs = run(shown, op.color)) {
          const int x1 = x + glyphs->w;
          text_x0 = any_text ? std::min(text_x0, x) : x;
          text_x1 = any_text ? std::max(text_x1, x1) : x1;
          any_text = true;
          // Erase ops cut the letter shapes out of what the earlier ops drew.
          if (op.erase)
            erase_with(glyphs, surface, x - view.x, sy(op.y));
          else
            blit_at(glyphs, surface, x - view.x, sy(op.y));
        }
        break;
      }
      case osd::PaintOp::Kind::Picture:
        // The picture file is read on every rasterise; only the finished caption texture is
        // cached. load_picture keeps its sides short enough for SDL_BlitScaled.
        if (SDL_Surface* pic = load_picture(op.text)) {
          SDL_Rect r{sx(op.x), sy(op.y), op.w / kTwips, op.h / kTwips};
          SDL_BlitScaled(pic, nullptr, surface, &r);
          SDL_FreeSurface(pic);
        }
        break;
    }
  }
  for (auto& [key, s] : runs)
    if (s) SDL_FreeSurface(s);
  // The key is applied last, so pure blue from any op, the background included, becomes clear.
  if (c.color_key) key_out_blue(surface);
  return surface;
}

SdlScreen::Cached* SdlScreen::caption_texture(const CaptionDraw& c, bool sung, const SDL_Rect& view) {
  // Each caption has two entries, base and sung. The sung key mixes the wipe colours into the
  // revision at shifted positions, so changing them re-renders the texture while a moving wipe
  // does not.
  Cached& entry = cache_[sung ? c.name + "\x1fsung" : c.name];
  const std::uint64_t revision =
      sung ? c.revision ^ (std::uint64_t{c.wipe_in_color} << 20) ^ (std::uint64_t{c.wipe_out_color} << 44) : c.revision;
  const bool same_view =
      entry.view.x == view.x && entry.view.y == view.y && entry.view.w == view.w && entry.view.h == view.h;
  // Rebuilt when missing, when the revision changed, or when a different part of the caption is on
  // screen.
  if (!entry.texture || entry.revision != revision || !same_view) {
    if (entry.texture) SDL_DestroyTexture(entry.texture);
    entry.texture = nullptr;
    CaptionDraw look = c;
    if (sung) {
      look.in_color = c.wipe_in_color;
      look.out_color = c.wipe_out_color;
    }
    // If rasterising fails, the entry has no texture and this returns null; the next frame tries
    // again because the texture is still missing.
    if (SDL_Surface* s = rasterise(look, view, entry.text_x0, entry.text_x1)) {
      entry.texture = SDL_CreateTextureFromSurface(renderer_, s);
      SDL_FreeSurface(s);
    }
    entry.revision = revision;
    entry.view = view;
  }
  return entry.texture ? &entry : nullptr;
}

SDL_Point SdlScreen::caption_texture_size(const std::string& name) const {
  const auto it = cache_.find(name);
  // {0, 0} when the name has no entry or its texture could not be made.
  if (it == cache_.end() || !it->second.texture) return {0, 0};
  int w = 0, h = 0;
  SDL_QueryTexture(it->second.texture, nullptr, nullptr, &w, &h);
  return {w, h};
}

void SdlScreen::draw_picture(const std::string& path, const Rect& area) {
  // The texture is reloaded only when the path changes; a failed load is remembered under its
  // path, so the same unreadable file is not decoded again every frame.
  if (path != picture_path_) {
    if (picture_) SDL_DestroyTexture(picture_);
    picture_ = nullptr;
    picture_path_ = path;
    if (SDL_Surface* s = load_picture(path)) {
      picture_ = SDL_CreateTextureFromSurface(renderer_, s);
      SDL_FreeSurface(s);
    }
  }
  // An empty area draws nothing but keeps the texture.
  if (!picture_ || area.w <= 0 || area.h <= 0) return;
  const SDL_Rect dst{area.x, area.y, area.w, area.h};
  SDL_RenderCopy(renderer_, picture_, nullptr, &dst);
}

void SdlScreen::present(const DrawList& frame) {
  if (!renderer_) return;
  // The frame's logical size replaces the current one, and ensure_target rebuilds the target when
  // it differs.
  logical_w_ = frame.logical_width;
  logical_h_ = frame.logical_height;
  if (!ensure_target()) return;
  // Everything below is drawn into the logical-size target, each call over the ones before it:
  // background, video, picture, overlay, QR code, captions.
  SDL_SetRenderTarget(renderer_, target_);
  const SDL_Color bg = color_of(frame.background);
  SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
  SDL_RenderClear(renderer_);
  video_.draw(renderer_, frame.video);  // the song's picture, under the captions
  if (!frame.picture.empty()) draw_picture(frame.picture, frame.picture_area);
  if (frame.overlay_clip.w > 0 && frame.overlay_clip.h > 0) {
    const SDL_Rect clip{frame.overlay_clip.x, frame.overlay_clip.y, frame.overlay_clip.w, frame.overlay_clip.h};
    // The clip holds the overlay video inside its window and is lifted straight after, so the QR
    // code and captions are not clipped.
    SDL_RenderSetClipRect(renderer_, &clip);
    overlay_video_.draw(renderer_, frame.overlay_video);
    SDL_RenderSetClipRect(renderer_, nullptr);
  }
  draw_qr(frame.qr);
  for (const CaptionDraw& c : frame.captions) {
    // Only the part of the caption on the screen is rasterised: a caption far wider than the
    // screen (a long title) costs no more than one that fits.
    const int left = c.left / kTwips, top = c.top / kTwips;
    // Only the on-screen part is drawn: a caption at left -100 px, 1000 px wide, on an 800-wide
    // screen gives x0 = 100, x1 = min(1000, 900) = 900, an 800-px view placed at x 0.
    const int width = std::max(1, c.width / kTwips), height = std::max(1, c.height / kTwips);
    const int x0 = std::max(0, -left), y0 = std::max(0, -top);
    const int x1 = std::min(width, logical_w_ - left), y1 = std::min(height, logical_h_ - top);
    // Captions entirely off screen are skipped.
    if (x1 <= x0 || y1 <= y0) continue;
    const SDL_Rect view{x0, y0, x1 - x0, y1 - y0};
    const Cached* base = caption_texture(c, false, view);
    if (!base) continue;
    const SDL_Rect dst{left + x0, top + y0, view.w, view.h};
    SDL_RenderCopy(renderer_, base->texture, nullptr, &dst);
    // No wipe (-1) or a wipe of 0 leaves the base texture alone.
    if (c.wipe <= 0) continue;
    // The sung part: the same caption in the wipe colours, cut at the wiped share of the text.
    const Cached* sung = caption_texture(c, true, view);
    if (!sung) continue;
    const double share = std::min(1.0, c.wipe);
    // The cut falls in the text's span: text from 100 to 300 with wipe 0.25 cuts at 100 + 50 =
    // 150; a full wipe takes the whole caption width, overhanging strokes included.
    int cut = sung->text_x0 + static_cast<int>(share * (sung->text_x1 - sung->text_x0) + 0.5);
    if (share >= 1.0) cut = width;
    cut = std::clamp(cut, x0, x1) - x0;  // caption pixels to texture pixels
    if (cut <= 0) continue;
    const SDL_Rect src{0, 0, cut, view.h};
    const SDL_Rect part{dst.x, dst.y, cut, view.h};
    SDL_RenderCopy(renderer_, sung->texture, &src, &part);
  }
  // Reset every frame, so a frame without a tone table shows the target untouched.
  toned_shown_ = false;
  if (frame.tone.size() == 768) apply_tone(frame.tone);
  SDL_SetRenderTarget(renderer_, nullptr);
  // The window is cleared black so the letterbox bars are black.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const SDL_Rect box = letterbox();
  SDL_RenderCopy(renderer_, toned_shown_ ? toned_ : target_, nullptr, &box);
  SDL_RenderPresent(renderer_);
}

void SdlScreen::draw_qr(const QrDraw& qr) {
  // A size that does not match the module list draws nothing, not even the white square.
  if (qr.size <= 0 || qr.dark.size() != static_cast<std::size_t>(qr.size) * qr.size) return;
  const SDL_Rect white{qr.area.x, qr.area.y, qr.area.w, qr.area.h};
  SDL_SetRenderDrawColor(renderer_, 255, 255, 255, 255);
  SDL_RenderFillRect(renderer_, &white);
  // Whole pixels per module, so every module is the same size and a camera reads it; the
  // rest of the square is quiet zone.
  const int module = std::min(qr.area.w, qr.area.h) / (qr.size + 8);
  // An area too small for one pixel per module shows only the white square.
  if (module <= 0) return;
  const int x0 = qr.area.x + (qr.area.w - module * qr.size) / 2;
  const int y0 = qr.area.y + (qr.area.h - module * qr.size) / 2;
  std::vector<SDL_Rect> dark;
  for (int y = 0; y < qr.size; ++y)
    for (int x = 0; x < qr.size; ++x)
      if (qr.dark[static_cast<std::size_t>(y) * qr.size + x])
        dark.push_back({x0 + x * module, y0 + y * module, module, module});
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderFillRects(renderer_, dark.data(), static_cast<int>(dark.size()));
}

void SdlScreen::apply_tone(const std::vector<std::uint8_t>& tone) {
  // The target is still the render target here.
  toned_pixels_.resize(static_cast<std::size_t>(target_w_) * target_h_);
  // The whole target is read back to the CPU each frame that has a tone table; if the read fails,
  // the untoned target is shown.
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, toned_pixels_.data(), target_w_ * 4) != 0)
    return;
  const std::uint8_t* red = tone.data();
  const std::uint8_t* green = red + 256;
  const std::uint8_t* blue = green + 256;
  for (std::uint32_t& p : toned_pixels_) {
    // Each channel is looked up in its own 256 entries and alpha is forced opaque: red 200 reads
    // entry 200, green 200 reads entry 456.
    p = 0xFF000000u | (std::uint32_t{red[(p >> 16) & 0xFF]} << 16) | (std::uint32_t{green[(p >> 8) & 0xFF]} << 8) |
        blue[p & 0xFF];
  }
  // The streaming texture is made once per target size; ensure_target drops it when the size
  // changes.
  if (!toned_)
    toned_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, target_w_, target_h_);
  // If the upload fails, toned_shown_ stays false and present shows the untoned target.
  if (!toned_ || SDL_UpdateTexture(toned_, nullptr, toned_pixels_.data(), target_w_ * 4) != 0) return;
  toned_shown_ = true;
}

bool SdlScreen::screenshot(const std::filesystem::path& png) {
  if (!renderer_ || !target_) return false;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, target_w_, target_h_, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return false;
  bool read = false;
  // The toned pixels are copied row by row because the surface's pitch may be wider than target_w_
  // * 4.
  if (toned_shown_ && toned_pixels_.size() == static_cast<std::size_t>(target_w_) * target_h_) {
    // The frame as shown: after the renderer's brightness table.
    for (int y = 0; y < target_h_; ++y)
      std::copy_n(toned_pixels_.data() + static_cast<std::size_t>(y) * target_w_, target_w_,
                  reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(s->pixels) + y * s->pitch));
    read = true;
  } else {
    // Reading from the target needs it as render target; the window is made the target again
    // afterwards.
    SDL_SetRenderTarget(renderer_, target_);
    read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0;
    SDL_SetRenderTarget(renderer_, nullptr);
  }
  const bool ok = read && IMG_SavePNG(s, png.c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

void SdlScreen::show_cursor(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

SDL_Rect SdlScreen::to_window(const Rect& logical) const {
  const SDL_Rect box = letterbox();
  int ow = 0, oh = 0, ww = 0, wh = 0;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  if (window_) SDL_GetWindowSize(window_, &ww, &wh);
  // Without a renderer output size the window's size is used, making the ratio 1.
  if (ow <= 0 || oh <= 0) ow = ww, oh = wh;
  // Logical to renderer pixels through the letterbox, then to window points by the
  // window-to-output ratio: with the 1440-wide box at 240 and output equal to window, x = 400
  // gives 240 + 400 * 1440 / 800 = 960.
  const auto px = [&](int x) { return (box.x + x * box.w / logical_w_) * (ww > 0 ? ww : 1) / (ow > 0 ? ow : 1); };
  const auto py = [&](int y) { return (box.y + y * box.h / logical_h_) * (wh > 0 ? wh : 1) / (oh > 0 ? oh : 1); };
  const int x0 = px(logical.x), y0 = py(logical.y);
  return SDL_Rect{x0, y0, px(logical.x + logical.w) - x0, py(logical.y + logical.h) - y0};
}

void SdlScreen::clip_cursor(const Rect* area) {
  if (!window_) return;
  if (!area) {
    SDL_SetWindowMouseRect(window_, nullptr);
    return;
  }
  const SDL_Rect r = to_window(*area);
  // The window-point rectangle confines the pointer.
  SDL_SetWindowMouseRect(window_, &r);
}

void SdlScreen::warp_cursor(int x, int y) {
  // A headless window has no pointer to move.
  if (!window_ || headless_) return;
  const SDL_Rect r = to_window({x, y, 0, 0});
  SDL_WarpMouseInWindow(window_, r.x, r.y);
}

bool SdlScreen::make_full_screen() {
  if (!window_ || headless_) return false;
  const Uint32 flags = SDL_GetWindowFlags(window_);
  // The window counts as full screen only with every desktop full-screen bit set and not
  // minimised; otherwise it is restored, made full screen, shown again and raised.
  const bool full =
      (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP && (flags & SDL_WINDOW_MINIMIZED) == 0;
  if (full) return false;
  SDL_RestoreWindow(window_);
  SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_HideWindow(window_);
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  return true;
}

bool SdlScreen::get_gamma_ramp(GammaRamp& ramp) {
  // Headless screens and screens with no window report no ramp; otherwise SDL's result decides.
  if (!window_ || headless_) return false;
  return SDL_GetWindowGammaRamp(window_, ramp.red.data(), ramp.green.data(), ramp.blue.data()) == 0;
}

bool SdlScreen::set_gamma_ramp(const GammaRamp& ramp) {
  // As with reading, headless screens and screens without a window refuse the ramp.
  if (!window_ || headless_) return false;
  return SDL_SetWindowGammaRamp(window_, ramp.red.data(), ramp.green.data(), ramp.blue.data()) == 0;
}

}  // namespace vocari::sdl
