#pragma once
// Zhuyin (Bopomofo) initials of Mandarin syllables. Pure functions, no tables of readings:
// the readings of Han characters come from the table generated out of Unihan at build time.
#include <array>
#include <string_view>

namespace vocari::catalogue::scan {

// The 37 symbols in the order the phonetic picker lists them (ㄧ ㄨ ㄩ follow ㄙ).
inline constexpr std::array<std::string_view, 37> kZhuyinSymbols = {
    "ㄅ", "ㄆ", "ㄇ", "ㄈ", "ㄉ", "ㄊ", "ㄋ", "ㄌ", "ㄍ", "ㄎ", "ㄏ", "ㄐ", "ㄑ", "ㄒ", "ㄓ", "ㄔ", "ㄕ", "ㄖ", "ㄗ",
    "ㄘ", "ㄙ", "ㄧ", "ㄨ", "ㄩ", "ㄚ", "ㄛ", "ㄜ", "ㄝ", "ㄞ", "ㄟ", "ㄠ", "ㄡ", "ㄢ", "ㄣ", "ㄤ", "ㄥ", "ㄦ"};

// Index in kZhuyinSymbols of the first symbol of the Zhuyin spelling of one pinyin
// syllable, written with tone marks ("hàn", "lǜ") or plain letters ("lv", "yong"); -1 when
// the text is no pinyin syllable.
int ZhuyinInitialOfPinyin(std::string_view pinyin);

}  // namespace vocari::catalogue::scan
