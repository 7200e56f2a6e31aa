/*
 * Gathers the main window's state into one JSON object. Shared flags, counters, sliders, captions,
 * timers, message boxes and settings are written here. Each subsystem's dump function then adds
 * its own keys to the same object. Several values appear twice on purpose: flags both under
 * "flags" and at the top level, and captions both in the "captions" array and under their own
 * names. dump_state_text turns the object into a single line of text.
 */
#include "app/state_dump.h"

#include "app/exit_procedure.h"
#include "app/form1.h"
#include "display/display_dump.h"
#include "effects/effects_dump.h"
#include "input/input_dump.h"
#include "menu/menu_dump.h"
#include "playback/playback_dump.h"
#include "recording/recording_dump.h"
#include "remote/remote.h"

namespace vocari {
namespace {

nlohmann::json caption_json(const osd::Caption& c) {
  // The full appearance of one caption (place, size, font, colours, borders, alignment); each
  // caption is written twice through this.
  return {{"name", c.name()},
          {"visible", c.Visible()},
          {"text", c.text()},
          {"left", c.Left()},
          {"top", c.Top()},
          {"width", c.Width()},
          {"height", c.Height()},
          {"font_size", c.FontSize()},
          {"font_name", c.FontName()},
          {"bold", c.FontBold()},
          {"in_color", c.CaptionINColor()},
          {"out_color", c.CaptionOUTColor()},
          {"borders", c.Borders()},
          {"transparent", c.Transparent()},
          {"display_type", c.DisplayType()},
          {"alignment", c.CaptionAligmend()}};
}

// A slider as its value together with its range.
nlohmann::json slider_json(const Slider& s) { return {{"Value", s.Value}, {"Min", s.Min}, {"Max", s.Max}}; }

}  // namespace

nlohmann::json dump_state(Form1& f) {
  nlohmann::json j;
  j["KeyReady"] = f.KeyReady;
  j["song_picture"] = f.song_picture.dump();
  // Without a remote object the entry still exists, as {"enabled": false}.
  j["remote"] = f.remote ? f.remote->dump() : nlohmann::json{{"enabled", false}};
  j["loaded"] = f.loaded();
  j["InstallFolder"] = f.InstallFolder.string();
  j["TempFolder"] = f.TempFolder.string();
  j["StartupFolder"] = f.StartupFolder.string();

  // Form1 converts to SharedState here, so s reads the shared fields directly.
  const SharedState& s = f;
  j["flags"] = {
      {"SongSkipped", s.SongSkipped},     {"InsertFirst", s.InsertFirst},       {"InsertAllowed", s.InsertAllowed},
      {"HideNameList", s.HideNameList},   {"EnterBlocked", s.EnterBlocked},     {"SkipVideoAttach", s.SkipVideoAttach},
      {"RandomPlaying", s.RandomPlaying}, {"QueueShown", s.QueueShown},         {"SongNotFound", s.SongNotFound},
      {"IsLyricSong", s.IsLyricSong},     {"PlayToggle", s.PlayToggle},         {"KeyIsMale", s.KeyIsMale},
      {"TopMenuOpen", s.TopMenuOpen},     {"LangPanelOpen", s.LangPanelOpen},   {"WordPanelOpen", s.WordPanelOpen},
      {"LoveListOpen", s.LoveListOpen},   {"SingerMenuMode", s.SingerMenuMode}, {"LoveBarOpen", s.LoveBarOpen},
      {"GoodByeFlash", s.GoodByeFlash}};
  // Copies every flag to the top level as well, so j["flags"]["InsertFirst"] and j["InsertFirst"]
  // hold the same value.
  for (auto& [k, v] : j["flags"].items()) j[k] = v;

  j["QueueCount"] = s.QueueCount;
  j["TxtSongSum"] = s.TxtSongSum;
  j["PlayFlag"] = s.PlayFlag;
  j["ExitChoice"] = s.ExitChoice;
  j["CurrentSongCode"] = s.CurrentSongCode;
  j["CurrentSongName"] = s.CurrentSongName;
  j["CurrentSongPath"] = s.CurrentSongPath;
  j["Text1"] = s.Text1;
  j["Text2"] = s.Text2;
  j["Text3"] = s.Text3;
  // The pointer table lets the loop name the eight fields TxtSongKey1 to TxtSongKey8 by index.
  const std::string* keys[] = {&s.TxtSongKey1, &s.TxtSongKey2, &s.TxtSongKey3, &s.TxtSongKey4,
                               &s.TxtSongKey5, &s.TxtSongKey6, &s.TxtSongKey7, &s.TxtSongKey8};
  for (int i = 0; i < 8; ++i) j["TxtSongKey" + std::to_string(i + 1)] = *keys[i];

  j["sldPitch"] = slider_json(s.sldPitch);
  j["sldTempo"] = slider_json(s.sldTempo);
  j["sldVolume"] = slider_json(s.sldVolume);
  j["sldSound3D"] = slider_json(s.sldSound3D);
  j["sldChannelOrder"] = slider_json(s.sldChannelOrder);
  j["SldTrueBass"] = slider_json(s.SldTrueBass);
  j["SliderGamma"] = slider_json(s.SliderGamma);
  j["Check2"] = s.Check2;
  j["Check3"] = s.Check3;

  nlohmann::json captions = nlohmann::json::array();
  // Captions go to the array in all_captions order and then the LblWordCar entries. Each is also
  // keyed by its name, so if two captions share a name, the top-level key keeps only the later one
  // while the array keeps both.
  for (const osd::Caption* c : f.all_captions()) {
    captions.push_back(caption_json(*c));
    j[c->name()] = caption_json(*c);
  }
  for (const osd::Caption& k : f.LblWordCar) {
    captions.push_back(caption_json(k));
    j[k.name()] = caption_json(k);
  }
  j["captions"] = captions;
  j["Frame1"] = {{"visible", f.Frame1.visible},
                 {"left", f.Frame1.left},
                 {"top", f.Frame1.top},
                 {"width", f.Frame1.width},
                 {"height", f.Frame1.height}};
  j["ScreenPixelWidth"] = f.ScreenPixelWidth;
  j["MouseParkY"] = f.MouseParkY;

  nlohmann::json timers = nlohmann::json::object();
  for (const Timer* t : {&f.Timer1keycode, &f.Timer1, &f.TmrTitle, &f.Timer2keycode, &f.TmrLabelSong, &f.TmrFlashWord,
                         &f.Timer3, &f.Timer2, &f.TmrMic, &f.AutoCloseTimer})
    timers[t->name()] = {{"Interval", t->Interval()}, {"Enabled", t->Enabled()}};
  j["timers"] = timers;
  nlohmann::json enabled = nlohmann::json::array();
  // nlohmann's default object type is a sorted map, so this list comes out in name order, not in
  // the order the timers are listed above.
  for (auto& [name, t] : timers.items())
    if (t["Enabled"].get<bool>()) enabled.push_back(name);
  j["enabled_timers"] = enabled;

  // Describes only the top box. With none open, title and text are empty strings.
  j["message_box"] = {{"open", f.boxes.is_open()}, {"title", f.boxes.open_title()}, {"text", f.boxes.open_text()}};
  nlohmann::json shown = nlohmann::json::array();
  // Every box of the run, oldest first, with what answered it.
  for (const auto& r : f.boxes.history())
    shown.push_back({{"title", r.title}, {"text", r.text}, {"answered_by", r.answered_by}});
  j["message_boxes_shown"] = shown;

  const auto& cfg = f.settings;
  j["sWidth"] = cfg.sWidth;
  j["sHigh"] = cfg.sHigh;
  j["sColor"] = cfg.sColor;
  j["sFreq"] = cfg.sFreq;
  j["WelcomeText"] = cfg.WelcomeText;
  j["KeySoundOn"] = cfg.KeySoundOn;
  j["CloseShell"] = cfg.CloseShell;
  j["ScreenRatioStep"] = cfg.ScreenRatioStep;
  j["Picture1"] = {{"left", f.Picture1.x}, {"top", f.Picture1.y}, {"width", f.Picture1.w}, {"height", f.Picture1.h}};
  j["dropped_keys"] = f.dropped_keys;
  j["platform_notes"] = f.platform.shell.notes();
  // These write into j after everything above. Since operator[] assignment replaces a value, any
  // key they reuse overrides what was set earlier.
  input::dump_input(f, j);
  effects::dump_effects(f, j);
  playback::dump_playback(f, j);
  menu::dump_menu(f, j);
  recording::dump_recording(f, j);
  input::dump_popup(f, j);
  display::dump_display(f, j);
  dump_exit(f, j);
  return j;
}

std::string dump_state_text(Form1& f) {
  // An indent of -1 gives one line with no newlines. ensure_ascii false leaves non-ASCII text as
  // UTF-8 instead of escaping it. The replace handler writes U+FFFD where the library would
  // otherwise throw on bad bytes.
  return dump_state(f).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace vocari
