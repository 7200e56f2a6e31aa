// The stroke-order collator on ICU (zh-Hant-TW, whose default collation is "stroke").
#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <vector>

#include "util/collation.h"

namespace vocari::util {
namespace {

// Owns the UCollator handle and closes it in the destructor; copying is deleted so that no second
// object can close the same handle.
class IcuCollator final : public Collator {
 public:
  explicit IcuCollator(UCollator* c) : c_(c) {}
  ~IcuCollator() override { ucol_close(c_); }
  IcuCollator(const IcuCollator&) = delete;
  IcuCollator& operator=(const IcuCollator&) = delete;

  std::string SortKey(std::string_view utf8) const override {
    // UTF-16 on the stack for ordinary titles; longer text takes a heap buffer.
    UChar small[256];
    std::vector<UChar> big;
    UChar* u16 = small;
    int32_t len = 0;
    UErrorCode err = U_ZERO_ERROR;
    // Ill-formed UTF-8 becomes U+FFFD instead of failing. When the text needs more than 256 UTF-16
    // units, ICU reports U_BUFFER_OVERFLOW_ERROR and sets len to the length needed, so the second
    // call gets exactly len + 1 units.
    u_strFromUTF8WithSub(u16, 256, &len, utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &err);
    if (err == U_BUFFER_OVERFLOW_ERROR) {
      big.resize(static_cast<std::size_t>(len) + 1);
      u16 = big.data();
      err = U_ZERO_ERROR;
      u_strFromUTF8WithSub(u16, len + 1, &len, utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &err);
    }
    // On any other conversion failure the raw bytes serve as the key, so the text is still
    // ordered, by byte value.
    if (U_FAILURE(err)) return std::string(utf8);
    std::string key(64, '\0');
    // ucol_getSortKey returns the full key length even when the buffer is too small. A key of 90
    // bytes returns 90 > 64, the string grows to 90, and the second call fills it.
    int32_t n = ucol_getSortKey(c_, u16, len, reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
    if (n > static_cast<int32_t>(key.size())) {
      key.resize(static_cast<std::size_t>(n));
      n = ucol_getSortKey(c_, u16, len, reinterpret_cast<uint8_t*>(key.data()), n);
    }
    // The returned length counts ICU's terminating zero (n = 12 leaves 11 bytes). A result of 0 or
    // less leaves an empty key.
    key.resize(n > 0 ? static_cast<std::size_t>(n - 1) : 0);  // without the terminating zero
    return key;
  }

  std::string Locale() const override {
    UErrorCode err = U_ZERO_ERROR;
    const char* name = ucol_getLocaleByType(c_, ULOC_ACTUAL_LOCALE, &err);
    // An empty name means ICU could not report the locale in use.
    return U_SUCCESS(err) && name ? name : "";
  }

 private:
  UCollator* c_;
};

// Code point order: the order UTF-8 bytes already have.
class CodePointCollator final : public Collator {
 public:
  std::string SortKey(std::string_view utf8) const override { return std::string(utf8); }
  std::string Locale() const override { return "root (code points)"; }
};

}  // namespace

std::unique_ptr<Collator> MakeStrokeOrderCollator() {
  UErrorCode err = U_ZERO_ERROR;
  // A fallback to a more general locale is only a warning in ICU, not a U_FAILURE, so it still
  // gives an IcuCollator; Locale() shows which locale was really used.
  UCollator* c = ucol_open("zh_Hant_TW", &err);
  if (U_FAILURE(err) || !c) return std::make_unique<CodePointCollator>();
  return std::make_unique<IcuCollator>(c);
}

}  // namespace vocari::util
