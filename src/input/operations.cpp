/*
 * Maps each operation to its name and holds each operation's handler. kNames lists one entry per
 * enumerator in enumeration order, checked at compile time, so name_of indexes it directly while
 * op_named scans it for a name. Operations::call runs the wired handler or, when there is none,
 * records the operation's name in the unwired-call record. kPending is empty, so is_pending is
 * false for every operation.
 */
#include "input/operations.h"

#include <algorithm>

namespace vocari::input {

namespace {

// One name-table entry; the name is the text key-code files and the dump use.
struct Named {
  Op op;
  std::string_view name;
};

// clang-format off
constexpr std::array<Named, kOpCount> kNames = {{
    {Op::SongMENU, "SongMENU"},             {Op::ShowChangeSong, "ShowChangeSong"},
    {Op::ChangeSong, "ChangeSong"},         {Op::RepeatSong, "RepeatSong"},
    {Op::Slow, "Slow"},                     {Op::HIFI3DOn, "HIFI3DOn"},
    {Op::KeyUp, "KeyUp"},                   {Op::KeyDown, "KeyDown"},
    {Op::KeyNormal, "KeyNormal"},           {Op::TrueBass, "TrueBass"},
    {Op::SlowSpeed, "SlowSpeed"},           {Op::FastSpeed, "FastSpeed"},
    {Op::NormalSpeed, "NormalSpeed"},       {Op::PausePlay, "PausePlay"},
    {Op::ESCControl, "ESCControl"},         {Op::VolumeUp, "VolumeUp"},
    {Op::VolumeDown, "VolumeDown"},         {Op::VolumeMute, "VolumeMute"},
    {Op::MenuUp, "MenuUp"},                 {Op::MenuDown, "MenuDown"},
    {Op::CursorRight, "CursorRight"},       {Op::CursorLeft, "CursorLeft"},
    {Op::RecordSound, "RecordSound"},       {Op::ToggleVolume, "ToggleVolume"},
    {Op::ShowExitDialog, "frmExitMSG.Show"}, {Op::SoundKey, "SoundKey"},
    {Op::SkipSong, "SkipSong"},             {Op::plsNext, "plsNext"},
    {Op::KeyDelSong, "KeyDelSong"},         {Op::InsertPick, "InsertPick"},
    {Op::InsertSong, "InsertSong"},         {Op::DelBack, "DelBack"},
    {Op::Song5File, "Song5File"},           {Op::ChangeF1, "ChangeF1"},
    {Op::MICSong, "MICSong"},               {Op::PageUp, "PageUp"},
    {Op::PageDown, "PageDown"},             {Op::MenuEnter, "MenuEnter"},
    {Op::SoundOK, "SoundOK"},               {Op::RndOnOff, "RndOnOff"},
    {Op::RndSong, "RndSong"},               {Op::MyLove, "MyLove"},
    {Op::TuneBoyGirl, "TuneBoyGirl"},       {Op::ChangeEcho, "ChangeEcho"},
    {Op::Mp3Song, "Mp3Song"},               {Op::BoyKey, "BoyKey"},
    {Op::GirlKey, "GirlKey"},               {Op::ChangeSongMDB, "ChangeSongMDB"},
    {Op::NextScreenRatio, "NextScreenRatio"}, {Op::ChangeWindowResize, "ChangeWindowResize"},
    {Op::GammaAdd, "GammaAdd"},             {Op::GammaSub, "GammaSub"},
    {Op::Restore_Gamma, "Restore_Gamma"},   {Op::ChangeSongSex, "ChangeSongSex"},
    {Op::ChangeSongLang, "ChangeSongLang"}, {Op::ChangeRndSong, "ChangeRndSong"},
    {Op::mnuVocari_Click, "mnuVocari_Click"}, {Op::mnuREADME_Click, "mnuREADME_Click"},
    {Op::mnuUpdate_Click, "mnuUpdate_Click"}, {Op::mnuExit_Click, "mnuExit_Click"},
}};

// The operations of features still to build, by feature. Building a feature wires its
// operations and takes them off this list. Every feature is built: none is left.
constexpr std::array<Op, 0> kPending{};
// clang-format on

constexpr bool names_in_order() {
  // Position i must hold enumerator i and a non-empty name; with the array's size of kOpCount this
  // means each enumerator appears exactly once. Distinct names are not checked here.
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (static_cast<std::size_t>(kNames[i].op) != i || kNames[i].name.empty()) return false;
  return true;
}
static_assert(names_in_order(), "kNames lists every operation once, in the enumeration's order");

}  // namespace

// Precondition: op is one of the enumerators, below kOpCount, since the cast value indexes kNames
// unchecked.
std::string_view name_of(Op op) { return kNames[static_cast<std::size_t>(op)].name; }

// Linear, exact, case-sensitive match where the first hit wins: "frmExitMSG.Show" gives
// ShowExitDialog and "volumeup" gives nullopt.
std::optional<Op> op_named(std::string_view name) {
  for (const Named& n : kNames)
    if (n.name == name) return n.op;
  return std::nullopt;
}

std::span<const Op> pending_operations() { return kPending; }

bool is_pending(Op op) { return std::ranges::find(kPending, op) != std::end(kPending); }

void Operations::call(Op op) {
  // A copy: the operation may re-wire itself while it runs.
  if (const Handler h = handlers_[index(op)]) {
    // Nothing is caught here, so a throwing handler's exception reaches the caller.
    h();
    return;
  }
  unwired_.note(name_of(op));
}

}  // namespace vocari::input
