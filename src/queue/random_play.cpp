#include "queue/random_play.h"

#include <exception>
#include <filesystem>

#include "app/form1.h"
#include "util/text_encoding.h"

namespace vocari::queue {

namespace {
constexpr int kTrapped = 5;

// The queue was emptied for the random song: an entry now is a number the user typed while
// events ran. It takes over (its own start timer plays it) and keeps its place in the count.
bool PickedMeanwhile(Form1& f) {
  if (f.queue.empty()) return false;
  f.KeyReady = true;
  return true;
}

std::string without_blanks(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}
}  // namespace

RandomPlay::RandomPlay(Form1& form) : f_(form), rng_(std::random_device{}()) {}

void RandomPlay::attach() {
  auto& ops = f_.input.operations;
  ops.wire(input::Op::RndSong, [this] { RndSong(); });
  ops.wire(input::Op::RndOnOff, [this] { RndOnOff(); });
}

SongFilter RandomPlay::FilterFor(const std::string& language) {
  SongFilter filter;
  filter.with_path_only = true;
  const std::string first = without_blanks(text::take_chars(language, 1));
  const std::string two = without_blanks(text::take_chars(language, 2));
  if (first.empty() || first == "0" || two == "全部") {
    filter.kind = SongFilter::Kind::All;
  } else if (two == "最愛") {
    filter.kind = SongFilter::Kind::Favourites;
  } else {
    filter.kind = SongFilter::Kind::Language;
    filter.language = two;
  }
  return filter;
}

void RandomPlay::no_songs() {
  // Nothing random plays any more (this may end a run of random songs whose files went bad).
  f_.RandomPlaying = false;
  f_.ArmAutoClose(8000);
  f_.boxes.MsgBox("無任何相關歌曲.", BoxIcon::Error, Form1::kWarningTitle);
}

void RandomPlay::RndSong() {
  Form1& f = f_;
  struct Depth {
    int& d;
    explicit Depth(int& v) : d(++v) {}
    ~Depth() { --d; }
  } depth(depth_);
  try {
    last_picks = 0;
    if (!f.catalogue.Data1HasRows()) return;
    if (f.settings.RandomOff != 0) {
      f.LblTitle.set_Caption("定義檔關閉隨機播功能");
      f.Timer2keycode.set_Enabled(true);
      return;
    }
    if (f.idle.background_video_shown) f.idle.UnloadBackgroundVideo();
    if (f.CaptionPaPaHand.Visible()) f.CaptionPaPaHand.set_Visible(false);
    f.TmrLabelSong.set_Enabled(false);
    f.Timer3.set_Enabled(false);
    f.menus.CloseTitleFRM();
    f.queue.Clear();
    if (depth_ > kMaxNestedSongs) {
      f.RandomPlaying = false;
      f.KeyReady = true;
      return no_songs();
    }

    CatalogueStore* store = f.catalogue.store();
    if (!store) throw CatalogueError("no catalogue");
    const SongFilter filter = FilterFor(f.settings.RandomLanguage);
    const std::int64_t n = store->CountSongs(filter);
    if (n <= 0) return no_songs();

    // Uniform over the rows that name a file; a row whose file is missing is drawn again, a
    // bounded number of times.
    std::optional<SongRecord> row;
    std::uniform_int_distribution<std::int64_t> draw(0, n - 1);
    while (!row && last_picks < kMaxPicks) {
      ++last_picks;
      auto candidate = store->SongAt(filter, draw(rng_));
      std::error_code ec;
      if (candidate && std::filesystem::is_regular_file(candidate->path, ec)) row = std::move(candidate);
      f.DoEvents();
    }
    if (!row) return no_songs();
    if (PickedMeanwhile(f)) return;

    f.CurrentSongPath = row->path;
    f.queue.RandomCode = row->code;
    f.queue.RandomName = row->title;
    f.TxtSongKey4 = row->channel;

    f.RandomPlaying = true;
    const unsigned moves = f.sequencer.plsNext_calls();
    f.loader.LoadKeyPlayFile();
    // A song that could not be played has moved on by itself, to another random song or to
    // the box that random play gave up with: that call has said what plays now.
    if (f.sequencer.plsNext_calls() != moves) {
      f.KeyReady = true;
      return;
    }
    if (PickedMeanwhile(f)) return;
    f.Timer2keycode.set_Enabled(false);

    f.CurrentSongCode = f.queue.RandomCode;
    f.CurrentSongName = f.queue.RandomName;
    f.TxtSongSum = "1";
    f.QueueCount = 0;
    f.PlayFlag = 1;
    f.QueueShown = false;
    f.queue.Song5File();
  } catch (const std::exception& e) {
    f.KeyReady = true;
    f.errors.raise(kTrapped, e.what());
    f.LogError("RndSong");
  }
}

void RandomPlay::RndOnOff() {
  Form1& f = f_;
  if (!f.KeyReady) return;
  f.CaptionStartWord.set_Visible(false);
  auto& d = f.deffile;
  d.KeySection = "隨機播";
  d.KeyKey = "啟動";
  if (f.settings.RandomOff != 0) {
    f.LblTitle.set_Caption("啟動隨機");
    d.KeyValue = "0";
    d.WriteSetting();
    f.settings.RandomOff = 0;
  } else {
    f.LblTitle.set_Caption("關閉隨機");
    d.KeyValue = "1";
    d.WriteSetting();
    f.RandomPlaying = false;
    f.settings.RandomOff = 1;
  }
  f.Timer2keycode.set_Enabled(true);
  f.KeyReady = true;
}

}  // namespace vocari::queue
