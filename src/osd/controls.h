#pragma once
// The caption controls placed on the main window, with their design values. Places and
// sizes for the screen mode come from the layout step (TitleWordPostion).
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "osd/caption.h"

namespace vocari::osd {

// A control array: CaptionSongNane(3) is element 3, named "CaptionSongNane(3)".
class CaptionArray {
 public:
  CaptionArray(const std::string& name, std::initializer_list<const char*> texts);
  CaptionArray(const std::string& name, std::size_t count);
  Caption& operator()(std::size_t i) { return items_.at(i); }
  const Caption& operator()(std::size_t i) const { return items_.at(i); }
  std::size_t size() const { return items_.size(); }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<Caption> items_;
};

// A container of captions (the on-screen keypad); its children's places are relative to it.
struct Panel {
  bool visible = false;
  int left = 0, top = 0, width = 0, height = 0;  // twips
  bool Visible() const { return visible; }
  void set_Visible(bool v) { visible = v; }
};

// A window laid over the main one (a picker strip): its captions are drawn after the form's.
class OverlayWindow {
 public:
  virtual ~OverlayWindow() = default;
  // Every caption the window shows, back to front, in form twips.
  virtual void for_each_visible(const std::function<void(const Caption&)>& fn) const = 0;
};

struct FormControls {
  FormControls();
  FormControls(const FormControls&) = delete;
  FormControls& operator=(const FormControls&) = delete;

  // Status line and messages.
  Caption LblTitle{"LblTitle", ""};
  Caption LblTitle2{"LblTitle2", ""};
  Caption LblTitle3{"LblTitle3", ""};
  Caption CaptionGoodBye{"CaptionGoodBye", "歌曲播畢"};
  Caption CaptionPaPaHand{"CaptionPaPaHand", "請掌聲鼓勵 "};
  Caption CaptionStartWord{"CaptionStartWord", ""};

  // Top menu and its highlight.
  Caption lblopt1{"lblopt1", "語系點歌"};
  Caption lblopt2{"lblopt2", "歌星點歌"};
  Caption lblopt3{"lblopt3", "拼音點歌"};
  Caption lblopt4{"lblopt4", "我的最愛"};
  Caption lblopt5{"lblopt5", "功能選項"};
  Caption lblopt6{"lblopt6", "退出操作"};
  Caption imgselect{"imgselect", ""};
  // Menu titles.
  Caption lblTitleMenu{"lblTitleMenu", ""};
  Caption lblTitleMenu2{"lblTitleMenu2", ""};
  // Panels: items and highlights.
  CaptionArray LblLang{"LblLang", {"台語", "國語", "日語", "英語", "客語", "童謠", "其他", "粵語"}};
  Caption LblLangBack{"LblLangBack", ""};
  // Element 0 is the highlight.
  CaptionArray LblWord{"LblWord", {"", "１", "２", "３", "４", "５", "６", "７", "８", "９", "多"}};
  CaptionArray CaptionSex{"CaptionSex", {"男唱", "女唱", "合唱", "團體"}};
  Caption CaptionSexBack{"CaptionSexBack", ""};
  CaptionArray LblOnOff{
      "LblOnOff", {"立體", "重音", "擴音", "錄音", "平衡", "消聲", "聲道", "接唱", "迴音", "鎖定", "螢幕", "最愛"}};
  Caption LblOnOffBack{"LblOnOffBack", ""};
  // The five-line result page: singers in 0..4, titles in 5..9.
  CaptionArray CaptionSongNane{"CaptionSongNane", 10};
  // Favourites bar.
  Caption CaptionLoveMenu{"CaptionLoveMenu", "選擇加入最愛 類別 或 移除"};
  CaptionArray CaptionLOVE99{"CaptionLOVE99", {"99", "01", "02", "03", "04", "移除"}};
  Caption CaptionLOVE99back{"CaptionLOVE99back", ""};
  // On-screen keypad.
  Panel Frame1;
  CaptionArray LblWordCar{"LblWordCar", {"0",      "1",    "2",     "3",     "4",    "5",      "6",    "7",
                                         "8",      "9",    "關閉",  "伴/原", "大聲", "小聲",   "插歌", "刪歌",
                                         "男女調", "已點", "唱/聽", "更正",  "靜音", "隨機播", "重唱", "練唱"}};

  // Screen width in pixels as the layout read it, and the row the mouse is parked on.
  std::int16_t ScreenPixelWidth = 0;
  std::int16_t MouseParkY = 0;

  // Windows over the form, drawn in this order after its captions.
  std::vector<const OverlayWindow*> overlays;

  // Every top-level caption in drawing order, back to front (keypad keys not included).
  std::vector<Caption*> all_captions();
  // Hands every caption the renderer's text measurer.
  void set_measurer(const TextMeasurer* m);
  // Every visible caption as drawn, back to front, with the offset of its container (twips).
  void for_each_visible(const std::function<void(const Caption&, int dx, int dy)>& fn);
  const Caption* find(const std::string& name) const;

 private:
  void place_keypad();
};

}  // namespace vocari::osd
