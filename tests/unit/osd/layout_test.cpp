/*
 * Checks how TitleWordPostion lays out the form's captions for a screen width. At 640, 800 and
 * 1024 pixels it moves the status line, the menu captions and the mouse park row, and it sizes
 * their fonts from the settings. Any other width keeps the positions that a fresh FormControls
 * starts with. Each test runs the placement once on one FormControls and compares it against a
 * table of expected values or against a second, untouched FormControls. With the marquee flag set,
 * the status line's in-colour comes out 255 instead of 65280, and a base size that cannot be read
 * leaves the fonts alone.
 */
#include "osd/layout.h"

#include <gtest/gtest.h>

#include "settings/settings.h"

namespace vocari::osd {
namespace {

// Positions in the case table are written in pixels, but the controls report them 15 times larger,
// so each expected coordinate is multiplied by this factor: a title_left of 45 is compared with
// 675.
constexpr int kPx = 15;

// Sizes and colours are decimal strings, as the settings store them; a test changes single fields
// of this copy to reach other branches.
settings::Settings base_settings() {
  settings::Settings s;
  s.fntNameBig2 = "20";
  s.fntColor2 = "65280";
  s.fntColorOut2 = "255";
  s.fntColor = "16711680";
  s.fntColorOut = "0";
  s.fntNameBig = "40";
  return s;
}

TEST(Layout, EachWidthPlacesTheStatusLineMenusAndParkRow) {
  struct Case {
    int width;
    // park is compared unscaled, because MouseParkY is read back in the same units the table uses.
    int title_left, title_top, opt3_top, onoff11_left, onoff11_top, love2_left, park;
    double opt_size, papahand, title2_size;
  } cases[] = {
      {640, 45, 45, 168, 185, 270, 220, 485, 20, 72, 40},
      {800, 95, 55, 220, 240, 300, 300, 605, 28, 96, 28},
      {1024, 115, 50, 260, 280, 455, 360, 770, 44, 128, 44},
  };
  for (const Case& k : cases) {
    FormControls c;
    TitleWordPostion(c, base_settings(), k.width, false);
    EXPECT_EQ(c.ScreenPixelWidth, k.width);
    EXPECT_EQ(c.LblTitle.Left(), k.title_left * kPx) << k.width;
    EXPECT_EQ(c.LblTitle.Top(), k.title_top * kPx) << k.width;
    EXPECT_EQ(c.lblopt3.Top(), k.opt3_top * kPx) << k.width;
    EXPECT_EQ(c.LblOnOff(11).Left(), k.onoff11_left * kPx) << "item 11: column 1, row 3";
    EXPECT_EQ(c.LblOnOff(11).Top(), k.onoff11_top * kPx);
    EXPECT_EQ(c.CaptionLOVE99(2).Left(), k.love2_left * kPx);
    EXPECT_EQ(c.MouseParkY, k.park);
    EXPECT_EQ(c.lblopt1.FontSize(), k.opt_size);
    EXPECT_EQ(c.CaptionPaPaHand.FontSize(), k.papahand);
    EXPECT_EQ(c.imgselect.Left(), c.lblopt1.Left());
    EXPECT_EQ(c.imgselect.Width(), c.lblopt1.Width()) << "the highlight takes its first item's size";
    EXPECT_EQ(c.LblTitle.CaptionINColor(), 65280u);
    EXPECT_EQ(c.LblTitle2.FontSize(), k.title2_size) << "number-entry size, then the table's";
    EXPECT_FALSE(c.lblopt1.Visible());
  }
}

TEST(Layout, OtherWidthsKeepDesignPlacesAndMarqueeKeepsTheStatusLineFont) {
  FormControls design;
  FormControls c;
  TitleWordPostion(c, base_settings(), 1280, true);
  EXPECT_EQ(c.LblTitle.Left(), design.LblTitle.Left());
  EXPECT_EQ(c.lblopt2.Top(), design.lblopt2.Top());
  EXPECT_EQ(c.LblTitle.CaptionINColor(), 255u) << "marquee running: step 2 skipped";
  EXPECT_EQ(c.lblopt1.FontSize(), design.lblopt1.FontSize());
}

TEST(Layout, ABadBaseSizeKeepsDesignFontsButStillPlacesCaptions) {
  FormControls design;
  FormControls c;
  auto s = base_settings();
  // A base size that is not a number: the fonts must keep their design sizes, while the 800-pixel
  // positions are still applied.
  s.fntNameBig2 = "大";
  TitleWordPostion(c, s, 800, false);
  EXPECT_EQ(c.lblopt1.FontSize(), design.lblopt1.FontSize());
  EXPECT_EQ(c.LblTitle.Left(), 95 * kPx);
}

TEST(Layout, EveryMenuCaptionExistsAndStartsHidden) {
  FormControls c;
  for (const char* name : {"lblopt6", "imgselect", "lblTitleMenu2", "LblLang(7)", "LblLangBack", "LblWord(10)",
                           "CaptionSex(3)", "CaptionSexBack", "LblOnOff(11)", "LblOnOffBack", "CaptionSongNane(9)",
                           "CaptionLoveMenu", "CaptionLOVE99(5)", "CaptionLOVE99back", "LblWordCar(23)"}) {
    const Caption* found = c.find(name);
    ASSERT_NE(found, nullptr) << name;
    // rfind with position 0 is a starts-with test, so LblWordCar entries are only checked to
    // exist, not to start hidden.
    if (std::string(name).rfind("LblWordCar", 0) != 0) {
      EXPECT_FALSE(found->Visible()) << name;
    }
  }
  EXPECT_EQ(c.LblWordCar(0).text(), "0");
  EXPECT_EQ(c.LblWordCar(0).Borders(), 7);
  EXPECT_FALSE(c.Frame1.Visible());
}

}  // namespace
}  // namespace vocari::osd
