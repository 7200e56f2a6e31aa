// Build-time generator: reads Unihan_Readings.txt.bz2 and writes a C++ table of the Zhuyin
// initial of each Han character's Mandarin reading (kMandarin). Where Unihan gives two
// readings the second, the one customary in Taiwan, is used.
#include <bzlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/scan/zhuyin.h"

namespace {

std::string ReadBzip2(const char* path) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    std::cerr << path << ": cannot be opened\n";
    std::exit(1);
  }
  int error = BZ_OK;
  BZFILE* bz = BZ2_bzReadOpen(&error, file, 0, 0, nullptr, 0);
  std::string text;
  char buffer[65536];
  while (error == BZ_OK) {
    const int n = BZ2_bzRead(&error, bz, buffer, sizeof buffer);
    if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
  }
  BZ2_bzReadClose(nullptr, bz);
  std::fclose(file);
  if (error != BZ_STREAM_END) {
    std::cerr << path << ": damaged bzip2 data\n";
    std::exit(1);
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: unihan-initials Unihan_Readings.txt.bz2 OUT.cpp\n";
    return 2;
  }
  std::istringstream lines(ReadBzip2(argv[1]));
  std::vector<unsigned long> entries;
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("U+", 0) != 0) continue;
    const auto tab1 = line.find('\t');
    const auto tab2 = line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos || line.compare(tab1 + 1, tab2 - tab1 - 1, "kMandarin") != 0) continue;
    const unsigned long cp = std::strtoul(line.c_str() + 2, nullptr, 16);
    std::string readings = line.substr(tab2 + 1);
    const auto space = readings.rfind(' ');
    const std::string reading = space == std::string::npos ? readings : readings.substr(space + 1);
    const int initial = vocari::catalogue::scan::ZhuyinInitialOfPinyin(reading);
    if (initial < 0) continue;
    entries.push_back((cp << 8) | static_cast<unsigned long>(initial));
  }
  std::sort(entries.begin(), entries.end());
  if (entries.size() < 20000) {
    std::cerr << argv[1] << ": only " << entries.size() << " kMandarin readings\n";
    return 1;
  }
  std::ofstream out(argv[2], std::ios::trunc);
  out << "// Generated from Unihan_Readings.txt (kMandarin) at build time. Do not edit.\n"
         "#include <cstddef>\n#include <cstdint>\n\nnamespace vocari::catalogue::scan {\n\n"
         "// (code point << 8) | index of the Zhuyin initial, sorted by code point.\n"
         "extern const std::uint32_t kMandarinInitials[] = {\n";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    out << "0x" << std::hex << entries[i] << (i % 8 == 7 ? ",\n" : ",");
  }
  out << std::dec << "};\nextern const std::size_t kMandarinInitialCount = " << entries.size()
      << ";\n\n}  // namespace vocari::catalogue::scan\n";
  return out ? 0 : 1;
}
