// libFuzzer: what a library scan reads besides the tags: a name pattern, a song's path matched
// against it, the singers.csv file and the list of files the last scan saw ("KTV.scan").
// The input is four pieces cut at "\n--\n": pattern, path, singers.csv, KTV.scan.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "catalogue/scan/name_pattern.h"
#include "catalogue/scan/scanner.h"
#include "catalogue/scan/song_files.h"
#include "catalogue/text.h"
#include "scan_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vocari;
  using namespace vocari::catalogue::scan;
  const auto piece = fuzz::pieces(std::string_view(reinterpret_cast<const char*>(data), size), 4);

  std::vector<NamePattern> patterns;
  try {
    patterns.emplace_back(piece[0]);
  } catch (const BadPattern& e) {
    FUZZ_CHECK(!std::string(e.what()).empty());
  }
  for (auto& p : DefaultPatterns()) patterns.push_back(std::move(p));

  const std::string path = "/songs/" + std::string(piece[1]);
  const ParsedName parsed = ParseFileName(path, patterns);
  if (parsed.fields) {
    const NameFields& f = *parsed.fields;
    FUZZ_CHECK(!f.title.empty());
    FUZZ_CHECK(f.code.size() <= 5);
    for (const char c : f.code) FUZZ_CHECK(c >= '0' && c <= '9');
    for (const std::string* t : {&f.singer, &f.title, &f.lang, &f.group, &f.channel})
      FUZZ_CHECK(catalogue::IsValidUtf8(*t));
  } else {
    FUZZ_CHECK(!parsed.problem.empty());
  }

  std::vector<std::string> warnings;
  const auto groups = ReadSingerGroups(fuzz::put_file("singers.csv", piece[2]), warnings);
  for (const auto& [singer, group] : groups) FUZZ_CHECK(!singer.empty() && !group.empty());

  const DeriveContext context{&patterns, &groups};
  fuzz::check_derived(DeriveSong(path, std::nullopt, context));

  // What the last scan saw is written back and reads the same (paths the format cannot hold
  // are left out, to be read again).
  const KnownFiles known = ReadKnownFiles(fuzz::put_file("KTV.scan", piece[3]));
  const auto copy = fuzz::scratch() / "KTV.scan.copy";
  WriteKnownFiles(copy, known);
  KnownFiles expected;
  for (const auto& [p, k] : known)
    if (p.find_first_of("\t\n\r") == std::string::npos) expected.emplace(p, k);
  const KnownFiles reread = ReadKnownFiles(copy);
  FUZZ_CHECK(reread.size() == expected.size());
  for (const auto& [p, k] : expected) {
    const auto it = reread.find(p);
    FUZZ_CHECK(it != reread.end() && it->second.code == k.code && it->second.size == k.size &&
               it->second.mtime == k.mtime);
  }
  return 0;
}
