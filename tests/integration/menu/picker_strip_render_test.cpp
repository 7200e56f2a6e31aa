// The picker strip drawn by the real renderer, offscreen, over a picture: its pure-blue cell
// backgrounds are see-through, the red texts and the dark-blue highlight box are drawn.
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include "integration/app/screenshot_pixels.h"
#include "platform/sdl/sdl_screen.h"
#include "unit/menu/menu_fixture.h"

namespace vocari::menu {
namespace {

struct Counts {
  int picture = 0, red = 0, key_blue = 0, zoom_blue = 0, white = 0, other = 0;
};

TEST(PickerStripRender, CellBackgroundsAreSeeThroughAndTextsAndHighlightShow) {
  MenuFixture fx;
  fx.keys({"Ctrl+A", "Down", "Down", "Enter"});  // the phonetic picker: a full first row
  ASSERT_TRUE(fx.m().frmPhonSong.Visible());
  DrawList frame = fx.f().compose_frame();

  // A green picture under everything, where the video would be.
  fakes::TempFolder dir;
  const auto green = dir / "green.png";
  SDL_Surface* pic = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(pic, nullptr, SDL_MapRGBA(pic->format, 0, 160, 0, 255));
  ASSERT_EQ(IMG_SavePNG(pic, green.c_str()), 0);
  SDL_FreeSurface(pic);
  frame.picture = green.string();
  frame.picture_area = {0, 0, frame.logical_width, frame.logical_height};
  frame.tone.clear();  // exact colours: no brightness table over the frame

  const CaptionDraw *strip = nullptr, *zoom = nullptr;
  for (const CaptionDraw& c : frame.captions) {
    if (c.name == "frmPhonSong") strip = &c;
    if (c.name == "frmPhonSong.Zoom") zoom = &c;
  }
  ASSERT_NE(strip, nullptr);
  ASSERT_NE(zoom, nullptr);
  EXPECT_TRUE(strip->color_key);
  EXPECT_FALSE(zoom->color_key);
  const SDL_Rect s{strip->left / 15, strip->top / 15, strip->width / 15, strip->height / 15};
  const SDL_Rect z{zoom->left / 15, zoom->top / 15, zoom->width / 15, zoom->height / 15};

  sdl::SdlScreen screen(/*headless=*/true);
  ASSERT_TRUE(screen.open(frame.logical_width, frame.logical_height));
  screen.present(frame);
  const auto png = dir / "shot.png";
  ASSERT_TRUE(screen.screenshot(png));
  const ScreenshotPixels shot(png);
  ASSERT_TRUE(shot.ok());
  Counts cells, box;
  for (int y = s.y; y < s.y + s.h; ++y)
    for (int x = s.x; x < s.x + s.w; ++x) {
      const Pixel p = shot.at(x, y);
      const bool in_zoom = x >= z.x && x < z.x + z.w && y >= z.y && y < z.y + z.h;
      Counts& c = in_zoom ? box : cells;
      if (p.r == 0 && p.g == 160 && p.b == 0)
        ++c.picture;
      else if (p.r == 0 && p.g == 0 && p.b == 255)
        ++c.key_blue;
      else if (p.r == 0 && p.g == 0 && p.b == 192)
        ++c.zoom_blue;
      else if (p.r > 200 && p.g < 80)
        ++c.red;
      else if (p.r > 200 && p.g > 200 && p.b > 200)
        ++c.white;
      else
        ++c.other;
    }
  const int cell_area = s.w * s.h - z.w * z.h;
  EXPECT_EQ(cells.key_blue, 0) << "no cell background is drawn";
  EXPECT_GT(cells.picture, cell_area * 6 / 10) << "the picture shows between the texts";
  EXPECT_GT(cells.red, 100) << "the red symbols float over it";
  EXPECT_GT(box.zoom_blue, z.w * z.h / 2) << "the highlight box is opaque";
  EXPECT_GT(box.white, 20) << "with its white symbol";
  EXPECT_EQ(box.picture, 0);
}

}  // namespace
}  // namespace vocari::menu
