#include "platform/sdl/sdl_screen.h"

#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "fakes/temp_folder.h"
#include "integration/app/screenshot_pixels.h"

namespace vocari {
namespace {

TEST(SdlScreen, DrawsALetterboxedFrameAndAScreenshotAtLogicalSize) {
  sdl::SdlScreen screen(/*headless=*/true);
  ASSERT_TRUE(screen.open(800, 600));
  DrawList frame;
  frame.logical_width = 800;
  frame.logical_height = 600;
  CaptionDraw c;
  c.name = "LblTitle";
  c.text = "月亮代表我的心";
  c.font_name = "標楷體";
  c.font_size = 27.75;
  c.bold = true;
  c.in_color = 255;     // red
  c.out_color = 65535;  // yellow
  c.left = 15 * 20;
  c.top = 15 * 30;
  int w = 0, h = 0;
  screen.measure_text(c.text, c.font_name, c.font_size, c.bold, w, h);
  ASSERT_GT(w, 7 * 20) << "a CJK font must be found for the Kai face";
  c.width = (w + 2) * 15;
  c.height = (h + 2) * 15;
  frame.captions.push_back(c);
  screen.present(frame);

  fakes::TempFolder dir;
  const auto png = dir / "shot.png";
  ASSERT_TRUE(screen.screenshot(png));
  const ScreenshotPixels shot(png);
  ASSERT_TRUE(shot.ok());
  EXPECT_EQ(shot.w(), 800);
  EXPECT_EQ(shot.h(), 600);
  int red = 0, yellow = 0, other = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const Pixel p = shot.at(x, y);
      if (p.r > 200 && p.g < 60 && p.b < 60)
        ++red;
      else if (p.r > 200 && p.g > 200 && p.b < 60)
        ++yellow;
      else if (p.r + p.g + p.b > 60 && (x < 20 || y < 30 || x > 20 + w + 8 || y > 30 + h + 8))
        ++other;
    }
  EXPECT_GT(red, 200) << "letters in the inner colour";
  EXPECT_GT(yellow, 200) << "an outline in the outer colour";
  EXPECT_EQ(other, 0) << "nothing drawn outside the caption";
}

// Picture sizes come from the loader that draws them: whatever it cannot decode has no size.
TEST(SdlScreen, SizesThePicturesItCanDrawAndNothingElse) {
  sdl::SdlScreen screen(/*headless=*/true);
  const std::filesystem::path demo = std::filesystem::path(VOCARI_TEST_SOURCE_DIR) / "demo";
  int pictures = 0;
  for (const auto& e : std::filesystem::directory_iterator(demo / "PIC")) {
    if (e.path().extension() != ".jpg") continue;
    const auto size = screen.picture_size(e.path());
    ASSERT_TRUE(size) << e.path();
    EXPECT_EQ(size->width, 640) << e.path();
    ++pictures;
  }
  EXPECT_GE(pictures, 3);
  EXPECT_TRUE(screen.picture_size(demo / "LOGO.JPG"));

  fakes::TempFolder dir;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 33, 21, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_EQ(IMG_SavePNG(s, (dir / "small.png").c_str()), 0);
  SDL_FreeSurface(s);
  const auto png = screen.picture_size(dir / "small.png");
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, 33);
  EXPECT_EQ(png->height, 21);

  dir.write("garbage.jpg", "not a picture");
  EXPECT_FALSE(screen.picture_size(dir / "garbage.jpg"));
  // A JPEG cut after its frame header: the size is in the header, but it cannot be drawn.
  dir.write("cut.jpg", std::string("\xFF\xD8\xFF\xC0\x00\x11\x08\x00\xF0\x01\x40", 11));
  EXPECT_FALSE(screen.picture_size(dir / "cut.jpg"));
  EXPECT_FALSE(screen.picture_size(dir / "missing.png"));
}

// A picture's header says how large it is, and the decoder allocates that before it reads a
// pixel: a damaged file of a few bytes must not make the slideshow take gigabytes.
TEST(SdlScreen, RefusesAPictureWhoseHeaderClaimsGigabytes) {
  sdl::SdlScreen screen(/*headless=*/true);
  fakes::TempFolder dir;
  // A BMP of 90 bytes whose header says 4 x 134217731 pixels of 24 bits (1.6 GB decoded).
  std::string bmp = "BM";
  const auto u32 = [&bmp](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  const auto u16 = [&bmp](std::uint16_t v) {
    bmp += static_cast<char>(v & 0xFF);
    bmp += static_cast<char>(v >> 8);
  };
  u32(90), u32(0), u32(54);                          // file size, reserved, pixel offset
  u32(40), u32(4), u32(134217731), u16(1), u16(24);  // info header: width, height, planes, bits
  u32(0), u32(36), u32(2835), u32(2835), u32(0), u32(0);
  bmp.resize(90, '\x80');
  dir.write("bomb.jpg", bmp);
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  EXPECT_FALSE(screen.picture_size(dir / "bomb.jpg"));
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "kilobytes more at the peak";

  // A large picture within the limit still loads (3000 x 2000, 24 MB decoded).
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 3000, 2000, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(IMG_SavePNG(s, (dir / "large.png").c_str()), 0);
  SDL_FreeSurface(s);
  const auto large = screen.picture_size(dir / "large.png");
  ASSERT_TRUE(large);
  EXPECT_EQ(large->width, 3000);
}

}  // namespace
}  // namespace vocari
