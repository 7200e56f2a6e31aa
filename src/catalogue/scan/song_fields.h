#pragma once
// The catalogue fields a scan derives from a song's title and folder names: the
// language, the singer group and channel a folder is named for, the title's character
// count (Num) and its phonetic initial (KtvNote).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/text.h"

namespace vocari::catalogue::scan {

// Num: the title's character count, "多" above nine (the word-count menu's last entry).
std::string TitleNum(std::string_view title);

// KtvNote: read from the first character that is no blank or punctuation: a Han
// character gives the first Zhuyin symbol of its Mandarin reading, a Zhuyin symbol itself,
// a Latin letter its capital, a digit its full-width form, kana the capital of its
// romanisation; anything else (and a Han character without a reading) "無".
std::string PhoneticInitial(std::string_view title);

// The first Zhuyin symbol of the Mandarin reading of one Han character; empty when the
// reading table has none.
std::string_view MandarinInitial(char32_t c);

// Lang by the title's script: any kana 日語, else any Han 國語, else any Latin letter 英語,
// else 其他.
std::string LanguageOfScript(std::string_view title);

// The catalogue value a folder name (or a {lang}/{group} part of a file name) stands for,
// from the words users name their folders with ("國語", "華語", "Mandarin", "男歌手",
// "對唱", "左聲道" ...); a name may hold several ("國語男歌手"). Nothing when it names none.
std::optional<std::string> LanguageOfName(std::string_view name);
std::optional<std::string> GroupOfName(std::string_view name);
std::optional<std::string> ChannelOfName(std::string_view name);

// Title and singer are cut as imports cut them (catalogue::CapChars).
using catalogue::kMaxFieldChars;

}  // namespace vocari::catalogue::scan
