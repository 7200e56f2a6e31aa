/*
 * Moves playback through the reservation queue. Timer1keycode starts entry 0 once a first song is
 * queued. TmrTitle reads the remaining-time text each second to announce the next song, play
 * applause, and advance lyric songs near their end. plsNext drops entry 0 and loads the next; with
 * one song or fewer it hands over to random play when enabled, or shows the end screen. plsNext
 * counts its calls: a caller that compares the count before and after a load learns that a failing
 * song already moved the queue on from inside it. Random play compares the same count.
 */
#include "queue/sequencer.h"

#include <exception>

#include "app/folders.h"
#include "app/form1.h"

namespace vocari::queue {

namespace {
constexpr int kTrapped = 5;
const std::string kNextUp = "【下首準備】- ";

// Takes a by value and appends to it, so neither argument changes.
std::string join(std::string a, const std::string& b) { return a.append(b); }

// An index past the end yields a static empty string. Reading entry 1 of a one-song queue
// therefore gives "" instead of indexing out of range.
const std::string& entry(const Column& column, std::size_t i) {
  static const std::string empty;
  return i < column.size() ? column[i] : empty;
}

// Changes ASCII letters only; bytes of multi-byte characters are left alone.
std::string upper_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// A case-insensitive test of the last three characters: "song.kar" and "a.Lrc" both match.
bool is_lyric_path(const std::string& path) {
  const std::string u = upper_ascii(path);
  return u.size() >= 3 && (u.compare(u.size() - 3, 3, "KAR") == 0 || u.compare(u.size() - 3, 3, "LRC") == 0);
}

std::string without_blanks(std::string s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}
}  // namespace

void Sequencer::attach() {
  f_.Timer1keycode.on_tick([this] { Timer1keycode_Timer(); });
  f_.TmrTitle.on_tick([this] { TmrTitle_Timer(); });
  auto& ops = f_.input.operations;
  ops.wire(input::Op::plsNext, [this] { plsNext(); });
  ops.wire(input::Op::KeyDelSong, [this] { KeyDelSong(); });
  ops.wire(input::Op::RepeatSong, [this] { RepeatSong(); });
}

void Sequencer::Timer1keycode_Timer() {
  // Returns before disabling the timer, so during random play the timer keeps ticking and does
  // nothing.
  if (f_.RandomPlaying) return;
  f_.Timer1keycode.set_Enabled(false);
  // A second song queued before this tick (two numbers typed by a script, two phones at once)
  // must not strand the first: it still starts while no song is loaded.
  const int sum = SongSum(f_.TxtSongSum);
  // For example, sum 2 with CurrentSongPath empty still plays entry 0. Sum 2 with a song loaded
  // waits for plsNext.
  const bool first_still_waits = sum > 1 && f_.CurrentSongPath.empty();
  if ((sum <= 1 || first_still_waits) && f_.PlayFlag == 1) {
    try {
      selected_path = entry(f_.queue.LstSongPath, 0);
      AutoPressPlay();
    } catch (const std::exception& e) {
      f_.errors.raise(kTrapped, e.what());
      f_.LogError("Timer1keycode_Timer");
    }
  }
}

void Sequencer::AutoPressPlay() {
  f_.CurrentSongPath = selected_path;
  f_.TxtSongKey4 = entry(f_.queue.LstChannel, 0);
  f_.loader.LoadKeyPlayFile();
}

void Sequencer::KeyDelSong() {
  const auto random_off = f_.settings.RandomOff;
  // With random play turned off, the key does nothing unless PlayFlag is 1.
  if (random_off != 0 && f_.PlayFlag != 1) return;
  // While random play is on and running, the key draws another random song instead of advancing
  // the queue.
  if (!f_.RandomPlaying || random_off != 0) {
    f_.KeyReady = false;
    f_.Timer2keycode.set_Enabled(false);
    f_.LblTitle.set_Caption("");
    f_.LblTitle.set_Visible(true);
    const std::string& next = entry(f_.queue.LstSongName, 1);
    if (!next.empty()) f_.LblTitle.set_Caption(join("【下首準備】 - ", next));
    plsNext();
  } else {
    f_.random.RndSong();
  }
}

void Sequencer::plsNext() {
  Form1& f = f_;
  // The count is taken before any load. A nested plsNext run from inside LoadKeyPlayFile raises
  // it, which the check after the load detects.
  const unsigned call = ++plsNext_calls_;
  try {
    f.LblTitle.set_Caption("");
    f.KeyReady = false;
    // These timers are stopped first, so the end-of-song watch and the marquee cannot fire during
    // the switch.
    for (Timer* t : {&f.Timer1, &f.TmrTitle, &f.TmrLabelSong, &f.TmrMic}) t->set_Enabled(false);
    f.LblTitle3.set_Caption("");
    f.LblTitle3.set_Visible(false);
    f.CaptionStartWord.set_Visible(false);
    // Vocal removal set for the old song is switched off before the next loads.
    if (f.Check3) {
      f.Check3 = false;
      f.effects.channels.VocalRemovalOn = false;
      f.effects.ApplyVocalRemoval();
    }

    // For example, with sum 3 DelSong leaves two entries, and the new entry 0 is loaded.
    if (SongSum(f.TxtSongSum) > 1 && f.PlayFlag == 1) {
      f.LblTitle.set_Caption(join(kNextUp, entry(f.queue.LstSongName, 1)));
      if (f.CaptionPaPaHand.Visible()) f.CaptionPaPaHand.set_Visible(false);
      f.queue.DelSong();
      f.CurrentSongPath = entry(f.queue.LstSongPath, 0);
      f.loader.LoadKeyPlayFile();
      // A song that could not be played has moved the queue on by itself, and that call has
      // said what plays now (or that all songs have played).
      if (plsNext_calls_ != call) return;
      f.LblTitle.set_Caption(join("【本歌開始】- ", entry(f.queue.LstSongName, 0)));
      f.Timer2keycode.set_Enabled(true);
      f.KeyReady = true;
      return;
    }
    // Reached with one song or fewer, or with PlayFlag not 1. If random play is enabled, it takes
    // over.
    if (f.settings.RandomOff == 0) {
      f.TmrLabelSong.set_Enabled(false);
      f.random.RndSong();
      f.KeyReady = true;
      return;
    }
    // More songs but PlayFlag not 1, or random play still running after being switched off: input
    // is released and nothing else changes.
    if (SongSum(f.TxtSongSum) > 1 || f.RandomPlaying) {
      f.KeyReady = true;
      return;
    }
    end_of_queue();
  } catch (const std::exception&) {
    f.KeyReady = true;
    f.errors.Err = {};
  }
}

void Sequencer::centre(osd::Caption& c) {
  // The screen size in pixels is converted to twips, the unit of the caption's Width and Height,
  // before halving the difference.
  const int form_w = f_.settings.sWidth * osd::kTwipsPerPixel, form_h = f_.settings.sHigh * osd::kTwipsPerPixel;
  c.move((form_w - c.Width()) / 2, (form_h - c.Height()) / 2);
}

void Sequencer::end_of_queue() {
  Form1& f = f_;
  f.CaptionPaPaHand.set_Visible(false);
  f.player.set_Text1("00:00:00");
  f.player.set_Text2("00:00:00");
  f.player.set_Text3("00:00:00");
  f.CurrentSongPath.clear();
  f.queue.Clear();  // QueueCount 0, TxtSongSum "0"
  f.LblTitle2.set_Caption("");
  f.catalogue.TxtSongCode.clear();

  f.LblTitle.set_Visible(true);
  f.menus.CloseTitleFRM();
  f.menus.CloseOtherMenu();

  f.CaptionGoodBye.set_FontSize(96);
  f.CaptionGoodBye.set_AutoSize(true);
  // Centring follows the font change, autosize and refresh, because it reads the caption's
  // resulting Width and Height.
  f.CaptionGoodBye.Refresh();
  centre(f.CaptionGoodBye);
  f.CaptionGoodBye.set_Visible(true);
  f.TmrFlashWord.set_Enabled(true);
  f.GoodByeFlash = true;

  f.LblTitle.set_Caption("【 全部歌曲播完 】");
  f.TmrLabelSong.set_Enabled(true);
  f.KeyReady = true;
}

void Sequencer::TmrTitle_Timer() {
  Form1& f = f_;
  try {
    // The code treats this as "hh:mm:ss", blanks allowed. For example, "00:00:15" is the last
    // minute with s = 15. Non-digit seconds leave s at 99, so no threshold below is met.
    const std::string& r = f.player.Label2;
    // A song whose length is unknown has no last minute.
    const bool known = f.player.Label4 != "00:00:00";
    const bool last_minute = known && without_blanks(r.substr(0, 5)) == "00:00";
    int s = 99;
    if (r.size() >= 8 && r[6] >= '0' && r[6] <= '9' && r[7] >= '0' && r[7] <= '9') s = (r[6] - '0') * 10 + (r[7] - '0');

    if (last_minute && s < 10) f.TmrLabelSong.set_Enabled(false);
    if (f.PlayFlag != 1) return;
    const auto& q = f.queue;
    // Every tick with PlayFlag 1 sets CurrentSongPath to entry 1's path, empty when there is none.
    f.CurrentSongPath = entry(q.LstSongPath, 1);
    f.IsLyricSong = is_lyric_path(entry(q.LstSongPath, 0));

    // In the last 20 seconds of a lyric song, the next title replaces the marquee.
    if (last_minute && s < 20 && f.IsLyricSong) {
      f.TmrLabelSong.set_Enabled(false);
      f.LblTitle.set_Caption(join(kNextUp, entry(q.LstSongName, 1)));
    }
    // Under 10 seconds with more songs waiting: TmrTitle stops, so this runs once. Applause plays
    // unless the song was skipped or applause is off, and a lyric song is advanced here.
    if (last_minute && s < 10 && SongSum(f.TxtSongSum) > 1 && !f.RandomPlaying) {
      f.TmrLabelSong.set_Enabled(false);
      f.TmrTitle.set_Enabled(false);
      f.LblTitle.set_Caption(join(kNextUp, entry(q.LstSongName, 1)));
      f.menus.CloseTitleFRM();

      f.CaptionPaPaHand.set_Caption("請掌聲鼓勵");
      centre(f.CaptionPaPaHand);
      f.CaptionPaPaHand.set_Visible(true);
      // Folder and file are found case-insensitively; either one missing leaves an empty path and
      // no sound.
      std::filesystem::path sound = find_nocase(f.InstallFolder, "SOUND");
      if (!sound.empty()) sound = find_nocase(sound, "PAPAHand.WAV");
      if (!sound.empty() && !f.SongSkipped && f.settings.ApplauseOff == 0) f.platform.sound.PlayWave(sound);
      if (f.IsLyricSong) plsNext();
    } else if (last_minute && s < 3 && SongSum(f.TxtSongSum) <= 1 && f.settings.RandomOff == 0) {
      if (f.RandomPlaying) {
        f.TmrTitle.set_Enabled(false);
        f.Timer1.set_Enabled(false);
        f.random.RndSong();
      } else if (f.IsLyricSong) {
        f.TmrTitle.set_Enabled(false);
        f.Timer1.set_Enabled(false);
        plsNext();
      }
    }
  } catch (const std::exception& e) {
    f.errors.raise(kTrapped, e.what());
    f.LogError("TmrTitle_Timer");
  }
}

void Sequencer::RepeatSong() {
  Form1& f = f_;
  // Needs a count of at least 1. The message shows even when no graph is loaded.
  if (SongSum(f.TxtSongSum) < 1) return;
  f.ShowMessage("【重唱】");
  if (!f.player.has_graph()) return;
  // Rewinds to the start and tells the player it restarted before playing again.
  f.platform.media.SetCurrentPosition(0);
  f.player.restarted();
  f.player.Play();
  f.ShowMessage(join(join("【重唱】", f.CurrentSongCode), " " + f.CurrentSongName));
}

}  // namespace vocari::queue
