#include "catalogue/scan/zhuyin.h"

#include <string>

namespace vocari::catalogue::scan {

namespace {

// Symbol indexes, named for readability of the rules below.
enum Symbol : int {
  // clang-format off
  B, P, M, F, D, T, N, L, G, K, H, J, Q, X, ZH, CH, SH, R, Z, C, S, I, U, YU,
  A, O, E, EH, AI, EI, AO, OU, AN, EN, ANG, ENG, ER
  // clang-format on
};

// Pinyin reduced to plain lower-case ASCII: tone marks dropped, ü as "v", ê as "E".
std::string PlainPinyin(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      const char lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      if (lower >= 'a' && lower <= 'z') out += lower;
      ++i;
      continue;
    }
    std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    char32_t cp = c & (len == 4 ? 0x07 : len == 3 ? 0x0F : 0x1F);
    for (std::size_t k = 1; k < len && i + k < text.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    i += len;
    switch (cp) {
      // clang-format off
      case U'ā': case U'á': case U'ǎ': case U'à': out += 'a'; break;
      case U'ē': case U'é': case U'ě': case U'è': out += 'e'; break;
      case U'ī': case U'í': case U'ǐ': case U'ì': out += 'i'; break;
      case U'ō': case U'ó': case U'ǒ': case U'ò': out += 'o'; break;
      case U'ū': case U'ú': case U'ǔ': case U'ù': out += 'u'; break;
      case U'ü': case U'ǖ': case U'ǘ': case U'ǚ': case U'ǜ': out += 'v'; break;
      case U'ê': case U'ế': case U'ề': out += 'E'; break;
      case U'ḿ': out += 'm'; break;
      case U'ń': case U'ň': case U'ǹ': out += 'n'; break;
      // clang-format on
      default: break;  // combining tone marks and anything else
    }
  }
  return out;
}

}  // namespace

int ZhuyinInitialOfPinyin(std::string_view pinyin) {
  const std::string s = PlainPinyin(pinyin);
  if (s.empty()) return -1;
  const auto starts = [&](std::string_view p) { return std::string_view(s).substr(0, p.size()) == p; };
  if (s == "n" || s == "ng") return EN;  // the interjections 嗯 and 嗯 read as nasal alone
  if (starts("zh")) return ZH;
  if (starts("ch")) return CH;
  if (starts("sh")) return SH;
  switch (s[0]) {
    case 'b': return B;
    case 'p': return P;
    case 'm': return M;
    case 'f': return F;
    case 'd': return D;
    case 't': return T;
    case 'n': return N;
    case 'l': return L;
    case 'g': return G;
    case 'k': return K;
    case 'h': return H;
    case 'j': return J;
    case 'q': return Q;
    case 'x': return X;
    case 'r': return R;
    case 'z': return Z;
    case 'c': return C;
    case 's': return S;
    // y- and w- only spell the medials: yu, yue, yuan, yun and yong start with ㄩ.
    case 'y': return s.size() > 1 && (s[1] == 'u' || s[1] == 'v' || starts("yong")) ? YU : I;
    case 'w': return U;
    case 'E': return EH;
    case 'a':
      if (starts("ang")) return ANG;
      if (starts("an")) return AN;
      if (starts("ai")) return AI;
      if (starts("ao")) return AO;
      return A;
    case 'o': return starts("ou") ? OU : O;
    case 'e':
      if (starts("er")) return ER;
      if (starts("ei")) return EI;
      if (starts("eng")) return ENG;
      if (starts("en")) return EN;
      return E;
    default: return -1;
  }
}

}  // namespace vocari::catalogue::scan
