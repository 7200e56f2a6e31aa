#pragma once
// The caption controls placed on the main window, with their design values. Places and
// sizes for the screen mode come from the layout step.
#include <vector>

#include "osd/caption.h"

namespace vocari::osd {

struct FormControls {
  FormControls();

  // Status line and messages.
  Caption LblTitle{"LblTitle", ""};
  Caption LblTitle2{"LblTitle2", ""};
  Caption LblTitle3{"LblTitle3", ""};
  Caption CaptionGoodBye{"CaptionGoodBye", "歌曲播畢"};
  Caption CaptionPaPaHand{"CaptionPaPaHand", "請掌聲鼓勵 "};
  Caption CaptionStartWord{"CaptionStartWord", ""};

  // Every caption in drawing order, back to front.
  std::vector<Caption*> all_captions();
  const Caption* find(const std::string& name) const;
};

}  // namespace vocari::osd
