// Pictures with a side far longer than the screen (a damaged header, a panorama strip) drawn
// by the real renderer: SDL's own scaler overflows on sides of 32768 pixels or more and reads
// outside the picture, so these must still come out as the picture, not as noise or a crash.
#include <gtest/gtest.h>

#include "fakes/temp_folder.h"
#include "offscreen_render.h"
#include "osd/caption.h"
#include "platform/sdl/picture_surface.h"

namespace vocari {
namespace {

using testing::frame_of;
using testing::Pixels;
using testing::render_offscreen;

struct LongPicture {
  const char* name;
  int w, h;  // the first half red, the second green, split along the long side
};

// RGB24 pictures: SDL scales them with a format change, the path that overflows.
std::filesystem::path write_halves(const fakes::TempFolder& dir, const LongPicture& c) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 24, SDL_PIXELFORMAT_RGB24);
  const bool tall = c.h > c.w;
  SDL_Rect first{0, 0, tall ? c.w : c.w / 2, tall ? c.h / 2 : c.h};
  SDL_Rect second{tall ? 0 : c.w / 2, tall ? c.h / 2 : 0, tall ? c.w : c.w - c.w / 2, tall ? c.h - c.h / 2 : c.h};
  SDL_FillRect(s, &first, SDL_MapRGB(s->format, 255, 0, 0));
  SDL_FillRect(s, &second, SDL_MapRGB(s->format, 0, 255, 0));
  const auto file = dir / (std::string(c.name) + ".png");
  const bool saved = IMG_SavePNG(s, file.c_str()) == 0;
  SDL_FreeSurface(s);
  return saved ? file : std::filesystem::path{};
}

bool red(std::uint32_t p) { return Pixels::r(p) > 200 && Pixels::b(p) < 50; }
// Not blue: pure blue is a colour-keyed caption's see-through colour.
bool green(std::uint32_t p) { return Pixels::g(p) > 200 && Pixels::r(p) < 50; }

constexpr LongPicture kCases[] = {
    {"tall", 4, 40000},
    {"wide", 40000, 4},
    {"just_over", 6, 16390},
    {"ordinary", 64, 48},
};

class LongPictureRender : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(screen.open(320, 200)); }
  // Which colour lies at the start and the end of the long side of `area` in the shot.
  static void expect_halves(const Pixels& p, const LongPicture& c, const Rect& area) {
    const bool tall = c.h > c.w;
    const int cx = area.x + area.w / 2, cy = area.y + area.h / 2;
    const std::uint32_t start = tall ? p.at(cx, area.y + 3) : p.at(area.x + 3, cy);
    const std::uint32_t end = tall ? p.at(cx, area.y + area.h - 4) : p.at(area.x + area.w - 4, cy);
    EXPECT_TRUE(red(start)) << c.name << ": " << std::hex << start;
    EXPECT_TRUE(green(end)) << c.name << ": " << std::hex << end;
    int wrong = 0;
    for (int y = area.y; y < area.y + area.h; ++y)
      for (int x = area.x; x < area.x + area.w; ++x) wrong += red(p.at(x, y)) || green(p.at(x, y)) ? 0 : 1;
    EXPECT_EQ(wrong, 0) << c.name << ": pixels neither of the picture's colours";
  }
  sdl::SdlScreen screen{true};
};

TEST_F(LongPictureRender, TheSlideshowPictureFillsItsAreaWhateverItsShape) {
  fakes::TempFolder dir;
  for (const LongPicture& c : kCases) {
    const auto file = write_halves(dir, c);
    ASSERT_FALSE(file.empty()) << c.name;
    // Its size is the file's: the shrinking is only how it is drawn.
    const auto size = screen.picture_size(file);
    ASSERT_TRUE(size.has_value()) << c.name;
    EXPECT_EQ(size->width, c.w);
    EXPECT_EQ(size->height, c.h);
    DrawList f = frame_of(0, {}, 320, 200);
    f.picture = file.string();
    f.picture_area = {20, 10, 200, 180};
    expect_halves(render_offscreen(screen, f), c, f.picture_area);
  }
}

TEST_F(LongPictureRender, APictureInsideACaptionIsDrawnWhole) {
  fakes::TempFolder dir;
  for (const LongPicture& c : kCases) {
    const auto file = write_halves(dir, c);
    ASSERT_FALSE(file.empty()) << c.name;
    osd::Caption caption(c.name, "");  // the renderer keeps a caption's look by its name
    caption.set_Transparent(false);
    caption.set_Width(300 * 15);
    caption.set_Height(180 * 15);
    caption.set_CaptionPicture(file.string(), 160 * 15, 160 * 15);
    caption.move(0, 0);
    const Pixels p = render_offscreen(screen, frame_of(0, {caption.draw()}, 320, 200));
    // Where the picture lands inside the caption: the box of its red and green pixels.
    int x0 = p.w, y0 = p.h, x1 = -1, y1 = -1;
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x)
        if (red(p.at(x, y)) || green(p.at(x, y))) {
          x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    ASSERT_GE(x1, 0) << c.name << ": the picture is not drawn";
    EXPECT_EQ(x1 - x0 + 1, 160) << c.name;
    EXPECT_EQ(y1 - y0 + 1, 160) << c.name;
    expect_halves(p, c, Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1});
  }
}

TEST(ShrinkPicture, KeepsTheShapeAndTheColoursWithinTheLimit) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 10, 1000, 24, SDL_PIXELFORMAT_RGB24);
  SDL_Rect top{0, 0, 10, 500};
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 255));
  SDL_FillRect(s, &top, SDL_MapRGB(s->format, 255, 0, 0));
  SDL_Surface* small = sdl::shrink_picture(s, 300);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->w, 2);  // a factor of 4 on both sides
  EXPECT_EQ(small->h, 250);
  EXPECT_LE(std::max(small->w, small->h), 300);
  Uint8 r = 0, g = 0, b = 0;
  const auto pixel = [&](int x, int y) {
    const auto* row = static_cast<const std::uint8_t*>(small->pixels) + y * small->pitch;
    SDL_GetRGB(reinterpret_cast<const std::uint32_t*>(row)[x], small->format, &r, &g, &b);
  };
  pixel(1, 0);
  EXPECT_EQ(r, 255);
  pixel(0, 249);
  EXPECT_EQ(b, 255);
  pixel(1, 124);
  EXPECT_EQ(r, 255) << "the last row of the red half";
  pixel(1, 125);
  EXPECT_EQ(b, 255) << "the first row of the blue half";
  SDL_FreeSurface(small);
  SDL_FreeSurface(s);
}

}  // namespace
}  // namespace vocari
