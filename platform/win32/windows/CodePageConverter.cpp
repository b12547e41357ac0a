// Code pages on Windows: the system converts them (MultiByteToWideChar, WideCharToMultiByte),
// and the system ANSI code page is the system's own.
#include "platform/winapi/CodePageConverter.h"

#include "platform/rtl/CodePages.h"

namespace {

constexpr char16_t ReplacementChar = 0xFFFD;
constexpr UINT CP_GB18030 = 54936;

bool IsUtf8Continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// The system converts whole characters only, so the converter finds where each one ends: by
// the code page's lead bytes (double-byte code pages), by the shape of UTF-8 and GB18030.
class TSystemConverter : public TCodePageConverter {
 public:
  TSystemConverter(UINT codePage, const CPINFOEXW& info)
      : codePage_(codePage), maxCharSize_(info.MaxCharSize) {}

  size_t Decode(std::string_view Bytes, std::u16string& Out) override {
    size_t whole = 0;
    while (whole < Bytes.size()) {
      const size_t length = CharLength(Bytes.substr(whole));
      if (length > Bytes.size() - whole) break;
      whole += length;
    }
    if (!Widen(Bytes.substr(0, whole), Out)) DecodeCharByChar(Bytes.substr(0, whole), Out);
    return Bytes.size() - whole;
  }

  // The system's conversion keeps no state between calls.
  void Reset() override {}

  std::string Encode(std::u16string_view Text) override {
    if (Text.empty()) return {};
    const bool utf8 = codePage_ == CP_UTF8;
    // UTF-8 takes neither flags nor a default character; elsewhere no "best fit" stands in.
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const char* fallback = utf8 ? nullptr : "?";
    const auto* text = WideText(Text.data());
    const int length = static_cast<int>(Text.size());
    const int size = WideCharToMultiByte(codePage_, flags, text, length, nullptr, 0, fallback, nullptr);
    std::string result(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(codePage_, flags, text, length, result.data(), size, fallback, nullptr);
    return result;
  }

 private:
  // The bytes the character starting Rest takes, which may be more than Rest holds.
  size_t CharLength(std::string_view rest) const {
    const auto lead = static_cast<unsigned char>(rest[0]);
    if (lead < 0x80 || maxCharSize_ == 1) return 1;
    if (codePage_ == CP_UTF8) return Utf8Length(rest);
    if (codePage_ == CP_GB18030) return Gb18030Length(rest);
    return IsDBCSLeadByteEx(codePage_, lead) ? 2 : 1;
  }

  // A sequence cut short counts only while its continuation bytes are right so far;
  // otherwise its lead byte stands alone and is refused.
  static size_t Utf8Length(std::string_view rest) {
    const auto lead = static_cast<unsigned char>(rest[0]);
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    for (size_t i = 1; i < length && i < rest.size(); ++i)
      if (!IsUtf8Continuation(static_cast<unsigned char>(rest[i]))) return 1;
    return length;
  }

  // Two bytes, or four when the second is a digit.
  static size_t Gb18030Length(std::string_view rest) {
    const auto lead = static_cast<unsigned char>(rest[0]);
    if (lead == 0x80 || lead == 0xFF) return 1;
    if (rest.size() < 2) return 2;
    const auto second = static_cast<unsigned char>(rest[1]);
    return second >= 0x30 && second <= 0x39 ? 4 : 2;
  }

  // False, with Out untouched, when some character of Bytes is none of the code page.
  bool Widen(std::string_view bytes, std::u16string& out) const {
    if (bytes.empty()) return true;
    const int length = static_cast<int>(bytes.size());
    const int units = MultiByteToWideChar(codePage_, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
    if (units <= 0) return false;
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(codePage_, MB_ERR_INVALID_CHARS, bytes.data(), length, wide.data(), units);
    out += FromWide(wide.data(), wide.size());
    return true;
  }

  // A byte that starts no character becomes U+FFFD, and the next character starts after it.
  void DecodeCharByChar(std::string_view bytes, std::u16string& out) const {
    while (!bytes.empty()) {
      const size_t length = std::min(CharLength(bytes), bytes.size());
      if (Widen(bytes.substr(0, length), out)) {
        bytes.remove_prefix(length);
      } else {
        out += ReplacementChar;
        bytes.remove_prefix(1);
      }
    }
  }

  UINT codePage_;
  UINT maxCharSize_;
};

}  // namespace

std::unique_ptr<TCodePageConverter> TCodePageConverter::Open(UINT CodePage) {
  CPINFOEXW info{};
  if (!GetCPInfoExW(CodePage, 0, &info)) return nullptr;
  // Where characters end is known for single-byte and double-byte code pages, UTF-8 and
  // GB18030; the stateful ones (ISO-2022) and other multi-byte ones are refused.
  const bool known = info.MaxCharSize <= 2 || CodePage == CP_UTF8 || CodePage == CP_GB18030;
  if (!known || (CodePage >= 50220 && CodePage <= 50229)) return nullptr;
  return std::make_unique<TSystemConverter>(CodePage, info);
}

