// The video area of the main window: lyric rows of the playing LRC song over a picture, the
// idle picture when nothing plays, and the frames a moving wipe asks for.
#include <gtest/gtest.h>

#include "app/frame_presenter.h"
#include "fakes/form_fixture.h"

namespace vocari {
namespace {

using fakes::FormFixture;

// Lines start at 2 s and 6 s. The empty line at 10 s ends the second one.
const char* kLrc = "[ti:海風]\n[00:02.00]海風吹過\n[00:06.00]沙灘\n[00:10.00]\n";

const CaptionDraw* row(const DrawList& frame, const std::string& name) {
  // Returns the first caption with that name, or null when the frame has none.
  for (const auto& c : frame.captions)
    if (c.name == name) return &c;
  return nullptr;
}

struct SongPictureTest : ::testing::Test {
  void SetUp() override {
    f.form->Form_Load();
    // Timer3 is switched off after Form_Load so its ticks do not run during these tests.
    f.form->Timer3.set_Enabled(false);
    // A picture in PIC for the LRC song to draw under its rows.
    f.install.write("PIC/p.jpg", "\xFF\xD8");
    song = f.install.write("SONGS/a.lrc", kLrc).string();
    f.fake.media.by_path[song] = {OpenResult::WithVideo, 20.0};
  }
  void play() {
    // The ASSERT here only returns from play; the calling test goes on.
    ASSERT_EQ(f.fake.media.Open(song), OpenResult::WithVideo);
    f.fake.media.Run();
  }
  FormFixture f;
  std::string song;
};

TEST_F(SongPictureTest, TheLyricRowsOfThePlayingSongFollowItsPosition) {
  f.form->CurrentSongPath = "";  // the end-of-song watch may already name the next song
  play();
  const struct {
    double at;
    const char* upper;
    double wipe;  // of the upper row; negative: not wiping
  } cases[] = {{0.5, "海風吹過", -1}, {2.0, "海風吹過", 0}, {4.0, "海風吹過", 0.5}, {8.0, "", -1}};
  double t = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    // The clock is cumulative, so each case advances only by its difference from the last one.
    // From 0.5 to 2.0 that is 1.5e6 µs.
    f.fake.clock.advance(std::chrono::microseconds(static_cast<long>((c.at - t) * 1e6)));
    t = c.at;
    const DrawList frame = f.form->compose_frame();
    EXPECT_EQ(frame.picture, (f.install.path() / "PIC/p.jpg").string()) << "a picture under the rows";
    const CaptionDraw* upper = row(frame, "LyricRow1");
    if (*c.upper) {
      ASSERT_NE(upper, nullptr);
      EXPECT_EQ(upper->text, c.upper);
      EXPECT_NEAR(upper->wipe, c.wipe, 0.02);
    }
  }
  const auto dump = f.form->song_picture.dump();
  // At 8 s the lyrics are still singing and the second line is current.
  EXPECT_EQ(dump["lyrics"]["phase"], "singing");
  EXPECT_EQ(dump["lyrics"]["current_text"], "沙灘");
  EXPECT_EQ(dump["lyrics"]["file"], song);
}

TEST_F(SongPictureTest, TheIdlePictureShowsOnlyWhileNoSongIsOpen) {
  f.form->idle.IdleMediaFile = (f.install.path() / "PIC/p.jpg").string();
  // The length 24 is given explicitly because the bytes contain NULs that would end a plain C
  // string.
  f.install.write("PIC/p.jpg", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x10\0\0\0\x10", 24));
  // The fake screen reports the picture as 16 by 16.
  f.fake.screen.pictures[f.install.path() / "PIC/p.jpg"] = {16, 16};
  f.form->idle.loadZoomPicture();
  EXPECT_EQ(f.form->compose_frame().picture, f.form->idle.IdleMediaFile);
  // A default-constructed entry; the Open below expects it to give WithVideo.
  f.fake.media.by_path[(f.install.path() / "x.mpg").string()] = {};
  f.install.write("x.mpg", "x");
  ASSERT_EQ(f.fake.media.Open(f.install.path() / "x.mpg"), OpenResult::WithVideo);
  const DrawList frame = f.form->compose_frame();
  // An open video song leaves the picture empty and draws no lyric rows.
  EXPECT_EQ(frame.picture, "") << "a video song's own picture";
  EXPECT_EQ(row(frame, "LyricRow1"), nullptr);
}

TEST_F(SongPictureTest, AMovingWipeGetsFramesAndAStillScreenNone) {
  FramePresenter presenter(*f.form);
  f.loop.add_source(&presenter);
  play();
  // After one second the song is still in the lead-in before the first line at 2 s.
  f.loop.WaitSeconds(1.0);  // lead-in: the rows wait, nothing moves
  const int still = presenter.frames_presented();
  f.loop.WaitSeconds(0.9);
  // A still screen gets at most 2 frames in 0.9 s.
  EXPECT_LE(presenter.frames_presented() - still, 2);
  // At 3.0 s the first line is wiping, so frames are counted over one second of that.
  f.loop.WaitSeconds(1.1);  // from 2 s the first line wipes
  const int moving = presenter.frames_presented();
  f.loop.WaitSeconds(1.0);
  const int per_second = presenter.frames_presented() - moving;
  EXPECT_GE(per_second, 30) << "the wipe moves smoothly";
  EXPECT_LE(per_second, 61) << "at most 60 frames a second";
  f.loop.remove_source(&presenter);
}

}  // namespace
}  // namespace vocari
