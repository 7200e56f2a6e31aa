// The song's picture on the real renderer (offscreen): drawn into the video area, under the
// captions, gone when the song closes.
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <vector>

#include "fakes/temp_folder.h"
#include "platform/sdl/sdl_screen.h"

namespace vocari {
namespace {

// A solid I420 picture of one colour (BT.601 limited range).
struct SolidFrame final : VideoFrame {
  SolidFrame(int w, int h, std::uint8_t y, std::uint8_t u, std::uint8_t v)
      : Y(static_cast<std::size_t>(w * h), y),
        U(static_cast<std::size_t>(w * h / 4), u),
        V(static_cast<std::size_t>(w * h / 4), v) {
    width = w;
    height = h;
    planes[0] = Y.data(), planes[1] = U.data(), planes[2] = V.data();
    strides[0] = w, strides[1] = w / 2, strides[2] = w / 2;
  }
  std::vector<std::uint8_t> Y, U, V;
};

struct Shot {
  SDL_Surface* s = nullptr;
  ~Shot() {
    if (s) SDL_FreeSurface(s);
  }
  SDL_Color at(int x, int y) const {
    const Uint32 v = static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
    return {static_cast<Uint8>(v >> 16), static_cast<Uint8>(v >> 8), static_cast<Uint8>(v), 255};
  }
};

Shot take(sdl::SdlScreen& screen, const fakes::TempFolder& dir) {
  const auto png = dir / "shot.png";
  EXPECT_TRUE(screen.screenshot(png));
  SDL_Surface* loaded = IMG_Load(png.c_str());
  Shot shot;
  if (loaded) {
    shot.s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
  }
  return shot;
}

TEST(VideoLayer, DrawsTheNewestFrameInTheVideoAreaUnderTheCaptions) {
  sdl::SdlScreen screen(/*headless=*/true);
  ASSERT_TRUE(screen.open(800, 600));
  int wakes = 0;
  screen.video().on_frame = [&wakes] { ++wakes; };
  screen.video().push_video_frame(std::make_shared<SolidFrame>(64, 36, 41, 240, 110));  // red
  screen.video().push_video_frame(std::make_shared<SolidFrame>(64, 36, 145, 54, 34));   // green, the newest
  EXPECT_EQ(wakes, 2);
  EXPECT_EQ(screen.video().sequence(), 2u);

  DrawList frame;
  frame.background = 0;  // black form
  frame.video = {100, 50, 400, 300};
  CaptionDraw box;  // an opaque white caption over part of the picture
  box.name = "LblTitle";
  box.text = " ";
  box.left = 15 * 300, box.top = 15 * 200, box.width = 15 * 100, box.height = 15 * 40;
  box.transparent = false;
  box.back_color = 0xFFFFFF;
  frame.captions.push_back(box);
  screen.present(frame);
  fakes::TempFolder dir;
  Shot shot = take(screen, dir);
  ASSERT_NE(shot.s, nullptr);
  const SDL_Color in = shot.at(150, 100);
  EXPECT_LT(in.r, 60);
  EXPECT_GT(in.g, 200) << "the newest frame, stretched over the area";
  EXPECT_LT(in.b, 60);
  const SDL_Color right_edge = shot.at(495, 345);
  EXPECT_GT(right_edge.g, 200);
  const SDL_Color outside = shot.at(510, 360);
  EXPECT_LT(outside.g, 30) << "nothing outside the video area";
  const SDL_Color covered = shot.at(320, 210);
  EXPECT_GT(covered.r, 240) << "captions are drawn over the picture";
  EXPECT_GT(covered.b, 240);

  screen.video().clear_video();
  screen.present(frame);
  Shot cleared = take(screen, dir);
  EXPECT_LT(cleared.at(150, 100).g, 30) << "a closed song leaves no picture";
}

// A stream whose picture is far taller or wider than any screen (a damaged or hostile file):
// the scaler must not read outside the frame, and the picture still fills the video area.
TEST(VideoLayer, AFrameWithAVeryLongSideIsNeverDrawnFromOutsideItself) {
  sdl::SdlScreen screen(/*headless=*/true);
  ASSERT_TRUE(screen.open(320, 200));
  fakes::TempFolder dir;
  for (const auto& [w, h] : {std::pair{4, 40000}, std::pair{40000, 4}}) {
    screen.video().push_video_frame(std::make_shared<SolidFrame>(w, h, 145, 54, 34));  // green
    DrawList frame;
    frame.background = 0;
    frame.video = {10, 10, 300, 180};
    screen.present(frame);
    Shot shot = take(screen, dir);
    ASSERT_NE(shot.s, nullptr);
    int green = 0, other = 0;
    for (int y = 10; y < 190; ++y)
      for (int x = 10; x < 310; ++x) {
        const SDL_Color c = shot.at(x, y);
        (c.g > 200 && c.r < 60 && c.b < 60 ? green : other) += 1;
      }
    EXPECT_EQ(other, 0) << w << "x" << h;
    EXPECT_EQ(green, 300 * 180) << w << "x" << h << ": stretched over the whole area";
  }
}

}  // namespace
}  // namespace vocari
