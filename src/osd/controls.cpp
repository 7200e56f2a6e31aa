#include "osd/controls.h"

namespace vocari::osd {

namespace {
constexpr std::uint32_t kRed = 255;
constexpr std::uint32_t kYellow = 65535;
constexpr std::uint32_t kWhite = 16777215;
constexpr std::uint32_t kBlack = 0;
}  // namespace

FormControls::FormControls() {
  LblTitle.set_Font("標楷體", 27.75, true);
  LblTitle.set_CaptionINColor(kRed);
  LblTitle.set_CaptionOUTColor(kYellow);
  LblTitle.set_AutoSize(true);

  LblTitle2.set_Font("標楷體", 36, true);
  LblTitle2.set_CaptionINColor(kRed);
  LblTitle2.set_Gradient(0, kBlack, kWhite);
  LblTitle2.set_AutoSize(true);

  LblTitle3.set_Font("標楷體", 27.75, true);
  LblTitle3.set_CaptionAligmend(1);
  LblTitle3.set_CaptionOUTColor(12648447);
  LblTitle3.set_Gradient(0, 32768, kWhite);
  LblTitle3.set_CaptionShadowed(false);
  LblTitle3.set_AutoSize(true);
  LblTitle3.set_Visible(false);

  CaptionGoodBye.set_Font("標楷體", 24, true);
  CaptionGoodBye.set_CaptionINColor(192);
  CaptionGoodBye.set_CaptionOUTColor(kWhite);
  CaptionGoodBye.set_Gradient(0, 12582912, 255);
  CaptionGoodBye.set_AutoSize(true);
  CaptionGoodBye.set_Visible(false);

  CaptionPaPaHand.set_Font("標楷體", 72, true);
  CaptionPaPaHand.set_CaptionINColor(16711680);
  CaptionPaPaHand.set_CaptionOUTColor(kWhite);
  CaptionPaPaHand.set_AutoSize(true);
  CaptionPaPaHand.set_Visible(false);

  CaptionStartWord.set_Font("標楷體", 27.75, true);
  CaptionStartWord.set_CaptionINColor(12583104);
  CaptionStartWord.set_CaptionOUTColor(kWhite);
  CaptionStartWord.set_AutoSize(true);
  CaptionStartWord.set_Visible(false);
}

std::vector<Caption*> FormControls::all_captions() {
  return {&CaptionStartWord, &CaptionGoodBye, &CaptionPaPaHand, &LblTitle, &LblTitle3, &LblTitle2};
}

const Caption* FormControls::find(const std::string& name) const {
  for (Caption* c : const_cast<FormControls*>(this)->all_captions())
    if (c->name() == name) return c;
  return nullptr;
}

}  // namespace vocari::osd
