#pragma once
// Song-number entry: digits collect in LblTitle2; at the fifth the number is either a
// service code (while a song is queued) or looked up and queued. User-interface thread.
#include <optional>
#include <string>

#include "input/operations.h"

namespace vocari {
class Form1;
}

namespace vocari::input {

class NumberEntry {
 public:
  NumberEntry(Form1& form, Operations& operations);

  // Takes the digit the caller put into LblTitle's caption and appends it to the number.
  void xKeycode();

  // The four numbers that run a catalogue edit instead of a lookup while a song is queued;
  // none for any other number. Inline: the phone remote checks numbers with it too.
  static std::optional<Op> service_operation(const std::string& number) {
    if (number == "00000") return Op::ChangeSongMDB;
    if (number == "00001") return Op::ChangeSongSex;
    if (number == "00002") return Op::ChangeSongLang;
    if (number == "00003") return Op::ChangeRndSong;
    return std::nullopt;
  }

  // The hide interval of the status line once a digit has been typed.
  static constexpr int kHideMs = 8000;
  static constexpr int kDigits = 5;

 private:
  void process(const std::string& number);
  // Runs one step; a failing step is skipped.
  template <typename Step>
  void step(Step&& s);

  Form1& f_;
  Operations& ops_;
};

}  // namespace vocari::input
