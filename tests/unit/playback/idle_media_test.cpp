/*
 * Checks the idle media of a loaded form. This covers the zoom factors and the background video
 * rectangle for each screen width, the picture chosen and zoomed for the slideshow, the MIDI
 * pieces the idle tick starts and how mute, volume and hotkeys reach them, and the background
 * video window that plays under a song. The fixture's install folder holds the logo files and the
 * media folders. Its fake screen, sound, MIDI and video player record what the form asked of them.
 * Each test loads the form first, which seeds the random picks, and then advances the event loop
 * to reach the idle tick.
 */
#include <gtest/gtest.h>

#include <map>

#include "fakes/form_fixture.h"
#include "playback/idle_media.h"

namespace vocari {
namespace {

using fakes::FormFixture;
using playback::IdleMedia;

// The start of a baseline JPEG: enough for its size to be read.
std::string jpeg_header(int w, int h) {
  std::string b = "\xFF\xD8\xFF\xE0";
  b += std::string("\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 16);
  b += "\xFF\xC0";
  b += std::string("\x00\x11\x08", 3);
  b += static_cast<char>(h >> 8);
  b += static_cast<char>(h & 255);
  b += static_cast<char>(w >> 8);
  b += static_cast<char>(w & 255);
  b += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
  return b;
}

const std::string kMidi = std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14) + std::string("MTrk\0\0\0\4\0\xFF\x2F\0", 12);

class IdleMediaTest : public ::testing::Test {
 protected:
  void load() {
    f.form->Form_Load();
    // A fixed seed makes the random file picks come out the same on every run.
    idle().seed(7);
  }
  IdleMedia& idle() { return f.form->idle; }
  std::string in_install(const std::string& name) { return (f.install.path() / name).string(); }
  // A picture file the renderer (the fake screen) can show at w x h.
  void picture(const std::string& name, int w, int h) {
    // Both the file on disk and the fake screen's size entry are needed; the screen draws the
    // picture at the size registered here.
    f.install.write(name, jpeg_header(w, h));
    f.fake.screen.pictures[f.install.path() / name] = {w, h};
  }
  FormFixture f;
};

TEST(IdleZoom, FactorsPerScreenWidth) {
  // 700 gets the 640 factors and 1280 gets the 1024 factors. The box multiplier used below is zoom
  // + extra: 1.25 + 0.36 = 1.61 at 800, and 2.65 at 1024.
  const struct {
    int width;
    double zoom, extra;
  } cases[] = {{640, 1.0, 0.0}, {800, 1.25, 0.36}, {1024, 1.65, 1.0}, {700, 1.0, 0.0}, {1280, 1.65, 1.0}};
  for (const auto& c : cases) {
    const auto z = playback::ZoomFactorsFor(c.width);
    EXPECT_DOUBLE_EQ(z.zoom, c.zoom) << c.width;
    EXPECT_DOUBLE_EQ(z.extra, c.extra) << c.width;
  }
}

TEST(IdleBackgroundVideo, WindowBetweenTheCaptionBandsAndTheNearestLayoutForOddWidths) {
  // Width is the screen width times 15, and 1920 gets 19200, the same as 1280. Height is the
  // screen height times 15 less 1950, so 800 x 600 gives 12000 x 7050. Only 1920 x 1080 is flagged
  // nearest.
  const struct {
    int w, h;
    int width, height;
    bool nearest;
  } cases[] = {{640, 480, 9600, 7200 - 1950, false},       {800, 600, 12000, 9000 - 1950, false},
               {1024, 768, 15360, 11520 - 1950, false},    {1280, 1024, 19200, 1024 * 15 - 1950, false},
               {1152, 864, 17280, 864 * 15 - 1950, false}, {1920, 1080, 19200, 1080 * 15 - 1950, true}};
  for (const auto& c : cases) {
    const auto r = playback::BackgroundVideoRect(c.w, c.h);
    EXPECT_EQ(r.top, 1300) << c.w;
    EXPECT_EQ(r.width, c.width) << c.w;
    EXPECT_EQ(r.height, c.height) << c.w;
    EXPECT_EQ(r.nearest, c.nearest) << c.w;
  }
}

TEST_F(IdleMediaTest, StartupShowsTheLogoPictureZoomedPlaysTheLogoSoundAndStartsTheSlideshow) {
  f.install.write("LOGO.WAV", "RIFF");
  picture("LOGO.JPG", 200, 100);
  load();
  // The logo sound plays once as the form loads.
  EXPECT_EQ(f.fake.sound.played.size(), 1u);
  EXPECT_EQ(idle().picture(), in_install("LOGO.JPG"));
  // 800 wide: the box is 1.61 times as wide and 1.25 times as high as stored; the stored width
  // spans 1.25 of it, so the picture itself is 1.61 / 1.25 times as wide.
  EXPECT_EQ(idle().picture_box().w, 322);
  EXPECT_EQ(idle().picture_box().h, 125);
  // 322 / 1.25 = 257.6, which rounds to 258.
  EXPECT_EQ(idle().picture_area().w, 258);
  EXPECT_EQ(idle().picture_area().h, 125);
  EXPECT_TRUE(f.form->Timer3.Enabled());
}

TEST_F(IdleMediaTest, APictureOfTheScreenModesStoredSizeFillsTheScreen) {
  picture("LOGO.JPG", 640, 480);
  // At 800 a stored 640 x 480 picture is drawn 640 x 1.61 / 1.25 = 824 wide (rounded) and 480 x
  // 1.25 = 600 high. At 1024 it is 640 x 2.65 / 1.65 = 1028 wide and 480 x 1.65 = 792 high.
  const struct {
    int width;  // screen
    int w, h;   // the picture as drawn
  } cases[] = {{640, 640, 480}, {800, 824, 600}, {1024, 1028, 792}};
  load();
  for (const auto& c : cases) {
    idle().zoom = playback::ZoomFactorsFor(c.width);
    idle().IdleMediaFile = in_install("LOGO.JPG");
    // Setting zoom directly lets one loaded form be checked at every width.
    idle().loadZoomPicture();
    EXPECT_EQ(idle().picture_area().w, c.w) << c.width;
    EXPECT_EQ(idle().picture_area().h, c.h) << c.width;
  }
}

TEST_F(IdleMediaTest, FirstPickIsTheLogoThenRandomFromThePictureFolderOrTheLogoWhenEmpty) {
  picture("LOGO.JPG", 64, 48);
  load();
  idle().ShowLogoFirst = true;
  idle().IdleMediaKind = IdleMedia::kPictureKind;
  idle().ReadDirectAllFile();
  EXPECT_EQ(idle().IdleMediaFile, in_install("LOGO.JPG"));
  EXPECT_FALSE(idle().ShowLogoFirst);
  EXPECT_EQ(idle().IdleMediaKind, IdleMedia::kPictureKind) << "a logo fallback keeps the kind";
  idle().ReadDirectAllFile();
  // Without a PIC folder, the random pick falls back to the logo again.
  EXPECT_EQ(idle().IdleMediaFile, in_install("LOGO.JPG")) << "no picture folder";
  picture("PIC/a.jpg", 64, 48);
  f.install.write("PIC/notes.txt", "x");
  idle().ReadDirectAllFile();
  EXPECT_EQ(idle().IdleMediaFile, in_install("PIC/a.jpg"));
  // A pick from the folder sets the kind to 0.
  EXPECT_EQ(idle().IdleMediaKind, 0);
}

TEST_F(IdleMediaTest, EachKindFallsBackToItsLogoFile) {
  load();
  const struct {
    int kind;
    const char* logo;
  } cases[] = {{IdleMedia::kMidiKind, "LOGO.MID"}, {IdleMedia::kVideoKind, "LOGO.AVI"}};
  for (const auto& c : cases) {
    idle().IdleMediaKind = c.kind;
    idle().ReadDirectAllFile();
    EXPECT_EQ(idle().IdleMediaFile, in_install(c.logo));
  }
  idle().IdleMediaKind = 9;
  idle().ReadDirectAllFile();
  EXPECT_EQ(idle().IdleMediaFile, "") << "any other kind picks nothing";
}

TEST_F(IdleMediaTest, ThreeMidiFilesAreEachPickedAboutAThirdOfTheTime) {
  for (const char* n : {"MIDI/a.mid", "MIDI/b.MID", "MIDI/c.Mid"}) f.install.write(n, kMidi);
  f.install.write("MIDI/readme.txt", "x");
  load();
  std::map<std::string, int> seen;
  // 3000 picks give about 1000 per file, and a 10% tolerance means each count must lie between 900
  // and 1100.
  constexpr int kPicks = 3000;
  for (int i = 0; i < kPicks; ++i) {
    idle().IdleMediaKind = IdleMedia::kMidiKind;
    idle().ReadDirectAllFile();
    ++seen[idle().IdleMediaFile];
  }
  // Exactly three distinct results show that readme.txt was never picked and that each mixed-case
  // .mid extension was accepted.
  ASSERT_EQ(seen.size(), 3u);
  for (const auto& [file, n] : seen) {
    EXPECT_NEAR(n, kPicks / 3, kPicks / 3 * 0.1) << file;
  }
}

TEST_F(IdleMediaTest, IdleTickShowsAPictureAndStartsOneMidiPieceOnANewPerformance) {
  picture("LOGO.JPG", 64, 48);
  picture("PIC/p.jpg", 64, 48);
  f.install.write("MIDI/only.mid", kMidi);
  load();
  auto& midi = f.fake.midi;
  EXPECT_FALSE(midi.open);
  // Waiting 7.01 s reaches the first idle tick after loading.
  f.loop.WaitSeconds(7.01);
  EXPECT_EQ(idle().picture(), in_install("LOGO.JPG")) << "the first idle picture is the logo";
  EXPECT_TRUE(f.form->TmrFlashWord.Enabled());
  EXPECT_TRUE(midi.open);
  ASSERT_EQ(midi.played.size(), 1u);
  EXPECT_EQ(midi.played[0], f.install.path() / "MIDI/only.mid");
  // The next tick finds the performance open: a new picture but no new piece.
  midi.playing = false;  // the piece ended
  f.loop.WaitSeconds(7.0);
  EXPECT_EQ(idle().picture(), in_install("PIC/p.jpg")) << "then random from the picture folder";
  // Still one piece: the open performance blocks a new one even though playing is false.
  EXPECT_EQ(midi.played.size(), 1u);
  // Closing it (a number entry does) lets the next tick open a new one.
  idle().StopMidi();
  f.loop.WaitSeconds(7.0);
  // StopMidi closed the performance, so the tick opened a second one and played again.
  EXPECT_EQ(midi.played.size(), 2u);
  EXPECT_EQ(midi.opens, 2);
}

TEST_F(IdleMediaTest, TheTickDoesNothingWhileASongIsSetAndNoMusicWithAQueueOrAfterMute) {
  f.install.write("MIDI/only.mid", kMidi);
  load();
  f.form->CurrentSongPath = "/songs/x.mpg";
  f.loop.WaitSeconds(7.01);
  EXPECT_FALSE(f.fake.midi.open);
  EXPECT_TRUE(idle().ShowLogoFirst) << "no pick at all";
  f.form->CurrentSongPath.clear();
  f.form->QueueCount = 1;
  f.loop.WaitSeconds(7.0);
  // With a song queued the picture still changes, but no MIDI opens.
  EXPECT_EQ(idle().IdleMediaFile, in_install("LOGO.JPG")) << "the picture still changes";
  EXPECT_FALSE(f.fake.midi.open);
  f.form->QueueCount = 0;
  // MidiPaused on its own also keeps the tick from opening MIDI.
  idle().MidiPaused = true;
  f.loop.WaitSeconds(7.0);
  EXPECT_FALSE(f.fake.midi.open);
}

TEST_F(IdleMediaTest, AMissingPictureIsLoggedAndTheSlideshowGoesOn) {
  load();  // no LOGO.JPG
  EXPECT_EQ(idle().picture(), "");
  idle().IdleMediaFile = in_install("LOGO.JPG");
  idle().loadZoomPicture();
  const std::string log = fakes::TempFolder::read(f.install / "Vocari_Error.log");
  // The failure is written to the install folder's error log under the method's name.
  EXPECT_NE(log.find("loadZoomPicture"), std::string::npos);
  EXPECT_TRUE(f.form->Timer3.Enabled());
}

TEST_F(IdleMediaTest, TheFirstHotkeyEndsTheSlideshowForTheRun) {
  f.install.write("MIDI/only.mid", kMidi);
  load();
  f.loop.WaitSeconds(7.01);
  ASSERT_TRUE(f.fake.midi.playing);
  f.key(0x26);  // any hotkey
  f.loop.WaitSeconds(0.1);
  // Timer3 drives the slideshow, and the hotkey turns it off.
  EXPECT_FALSE(f.form->Timer3.Enabled());
  f.loop.WaitSeconds(30);
  // 30 s covers several tick periods, yet no second piece starts.
  EXPECT_EQ(f.fake.midi.played.size(), 1u);
}

TEST_F(IdleMediaTest, MuteUnmuteAndTheVolumeCoupling) {
  f.install.write("MIDI/a.mid", kMidi);
  load();
  auto& midi = f.fake.midi;
  idle().SetMidiVolume(80);
  EXPECT_TRUE(midi.volumes.empty()) << "no performance: nothing written";
  f.loop.WaitSeconds(7.01);
  ASSERT_TRUE(midi.playing);
  // The written level is linear, v x 42 - 3000, so 0 gives -3000, 80 gives 360 and 100 gives 1200.
  const struct { int v1, expected; } volumes[] = {{0, -3000}, {80, 360}, {100, 1200}};
  for (const auto& v : volumes) {
    idle().SetMidiVolume(v.v1);
    EXPECT_EQ(midi.volume, v.expected) << v.v1;
  }
  idle().MuteMidi();
  EXPECT_TRUE(idle().MidiPaused);
  EXPECT_FALSE(midi.playing);
  idle().RestartMidi();
  EXPECT_FALSE(idle().MidiPaused);
  EXPECT_TRUE(midi.playing);
  EXPECT_EQ(midi.opens, 2) << "a new performance";
  f.form->QueueCount = 1;
  idle().RestartMidi();
  EXPECT_EQ(midi.opens, 2) << "not with songs queued";
}

TEST_F(IdleMediaTest, TheVolumeAndMuteKeysReachTheBackgroundMusic) {
  f.install.write("MIDI/a.mid", kMidi);
  load();
  auto& midi = f.fake.midi;
  f.loop.WaitSeconds(7.01);
  ASSERT_TRUE(midi.playing);
  f.key(0x6B);  // keypad +
  f.loop.DoEvents();
  // 80 x 42 - 3000 = 360 is the level written by the step.
  EXPECT_EQ(midi.volume, 80 * 42 - 3000) << "the music's level as it was before the step";
  f.key(0x6A);  // keypad *: mute
  f.loop.DoEvents();
  EXPECT_FALSE(midi.playing);
  EXPECT_TRUE(idle().MidiPaused);
}

TEST_F(IdleMediaTest, PlayMidiWithoutAPerformanceIsSilentButClearsThePausedFlag) {
  load();
  idle().MidiPaused = true;
  idle().PlayMIDI();
  EXPECT_FALSE(idle().MidiPaused);
  EXPECT_TRUE(f.fake.midi.played.empty());
}

TEST_F(IdleMediaTest, TheBackgroundVideoWindowPlaysMutedInTheVideoBandAndGoesWithTheNextSong) {
  f.install.write("AVI/clip.avi", "x");
  f.install.write("AVI/.hidden", "x");
  load();
  auto& player = f.fake.idle_video;
  f.form->CurrentSongPath = "/songs/a.wav";
  idle().IdleMediaKind = IdleMedia::kVideoKind;
  idle().ReadDirectAllFile();
  ASSERT_EQ(idle().IdleMediaFile, in_install("AVI/clip.avi")) << "hidden files are no videos";
  const long t0 = f.ms();
  idle().LoadBackgroundVideo();
  // The loop's clock moves 4000 ms inside LoadBackgroundVideo.
  EXPECT_EQ(f.ms() - t0, 4000) << "shown after the player's start-up wait";
  EXPECT_TRUE(player.is_open());
  EXPECT_EQ(player.status().state, "playing");
  DrawList frame = f.form->compose_frame();
  // 800 x 600: the window is 12000 x (9000 - 1950) twips at top 1300; the picture is laid out
  // over the whole screen and only its middle band shows.
  EXPECT_EQ(frame.overlay_clip.y, 1300 / 15);
  EXPECT_EQ(frame.overlay_clip.w, 800);
  EXPECT_EQ(frame.overlay_clip.h, (9000 - 1950) / 15);
  EXPECT_EQ(frame.overlay_video.h, 600);
  idle().StopIdleVideo();
  EXPECT_NE(player.status().state, "playing");
  EXPECT_TRUE(idle().background_video_shown) << "stopping keeps the window";
  idle().UnloadBackgroundVideo();
  EXPECT_FALSE(player.is_open());
  // Unloading removes the window, so the frame's clip width drops to 0.
  EXPECT_EQ(f.form->compose_frame().overlay_clip.w, 0);
}

TEST_F(IdleMediaTest, TheBackgroundVideoRunsAgainFromTheTopUntilItsWindowGoes) {
  f.install.write("AVI/clip.avi", "x");
  load();
  auto& player = f.fake.idle_video;
  // The player reports the clip as 10 s of video, so 25 s of loop time makes it end and start
  // again at least twice.
  player.by_path[in_install("AVI/clip.avi")] = {OpenResult::WithVideo, 10.0};
  f.form->CurrentSongPath = "/songs/a.wav";
  idle().IdleMediaFile = in_install("AVI/clip.avi");
  idle().LoadBackgroundVideo();
  ASSERT_EQ(player.status().state, "playing");
  f.loop.run_for(std::chrono::seconds(25));  // a long song under a 10 s clip
  EXPECT_GE(idle().background_video_loops, 2);
  EXPECT_EQ(player.status().state, "playing");
  EXPECT_LT(player.CurrentPosition(), 10.0);
  idle().UnloadBackgroundVideo();
  const int loops = idle().background_video_loops;
  f.loop.run_for(std::chrono::seconds(15));
  EXPECT_EQ(idle().background_video_loops, loops) << "an unloaded window does not start again";
}

TEST_F(IdleMediaTest, TheBackgroundVideoWindowShowsNothingWithoutASong) {
  load();
  idle().IdleMediaFile = in_install("LOGO.AVI");
  idle().LoadBackgroundVideo();  // CurrentSongPath empty
  EXPECT_TRUE(idle().background_video_shown);
  // The window is marked shown, but no player opens without a song.
  EXPECT_FALSE(f.fake.idle_video.is_open());
  EXPECT_EQ(f.form->compose_frame().overlay_clip.w, 0);
}

}  // namespace
}  // namespace vocari
