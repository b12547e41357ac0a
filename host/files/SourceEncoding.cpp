#include "host/files/SourceEncoding.h"

#include <bit>
#include <cstring>
#include <string_view>

#include "host/files/TextScan.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/System.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace idehost {

namespace {

constexpr char16_t ReplacementChar = 0xFFFD;
// Characters go to the code page a part at a time, a part small enough to stay in the cache.
constexpr size_t PartUnits = 4096;
// A run of ASCII bytes at least this long is moved as it is instead of going through a part.
constexpr size_t LongAsciiRun = 16;

unsigned char ByteAt(std::string_view text, size_t at) {
  return static_cast<unsigned char>(text[at]);
}

struct TDecoded {
  char32_t Value;
  size_t Length;  // bytes
};

// The character that starts Text[At], its first byte 0x80 or above, by the platform's strict
// rule: a byte that starts no well-formed sequence is U+FFFD by itself.
TDecoded DecodeUtf8Character(std::string_view text, size_t at) {
  char32_t value = 0;
  const size_t length = Utf8SequenceAt(text, at, value);
  return length == 0 ? TDecoded{ReplacementChar, 1} : TDecoded{value, length};
}

// Where the converted text goes: over the bytes already read, or into a copy from the point
// where it would overtake them (a code page that takes more bytes for a character than the
// file did).
class TConvertedText {
 public:
  explicit TConvertedText(std::string& text) : text_(text) {}

  // Appends Piece once the input is read up to Read; Piece may lie in the input itself.
  void Put(std::string_view piece, size_t read) {
    if (!copied_ && written_ + piece.size() > read) {
      copy_.assign(text_, 0, written_);
      copied_ = true;
    }
    if (copied_)
      copy_.append(piece);
    else
      std::memmove(text_.data() + written_, piece.data(), piece.size());
    written_ += piece.size();
  }

  void Finish() {
    if (copied_)
      text_ = std::move(copy_);
    else
      text_.resize(written_);
  }

 private:
  std::string& text_;
  std::string copy_;
  size_t written_ = 0;
  bool copied_ = false;
};

// Converts the part gathered so far and puts it out.
class TPartEncoder {
 public:
  TPartEncoder(UINT codePage, TConvertedText& out) : encoder_(codePage), out_(out) {
    part_.reserve(PartUnits + 2);
  }

  std::u16string& Part() { return part_; }
  bool Full() const { return part_.size() >= PartUnits; }
  void Flush(size_t read) {
    encoded_.clear();
    lacking_ += encoder_.Encode(part_, encoded_);
    part_.clear();
    out_.Put(encoded_, read);
  }
  void AddLacking() { ++lacking_; }
  size_t Lacking() const { return lacking_; }

 private:
  TAnsiEncoder encoder_;
  TConvertedText& out_;
  std::u16string part_;
  std::string encoded_;
  size_t lacking_ = 0;
};

// Long runs of ASCII are moved as they are; the text between them goes through parts.
size_t ConvertUtf8InParts(std::string& text, UINT codePage) {
  const std::string_view input = text;  // stays valid: what is written stays below what is read
  TConvertedText out(text);
  TPartEncoder encoder(codePage, out);
  size_t at = Utf8ByteOrderMark.size();
  while (at < input.size()) {
    const size_t ascii = AsciiRunLength(input.substr(at));
    out.Put(input.substr(at, ascii), at + ascii);
    at += ascii;
    std::u16string& part = encoder.Part();
    while (at < input.size() && !encoder.Full()) {
      const TDecoded decoded = DecodeUtf8Character(input, at);
      AppendUtf16(decoded.Value, part);
      at += decoded.Length;
      const size_t next = AsciiRunLength(input.substr(at, LongAsciiRun));
      if (next == LongAsciiRun) break;
      for (size_t end = at + next; at < end; ++at) part += static_cast<char16_t>(ByteAt(input, at));
    }
    encoder.Flush(at);
  }
  out.Finish();
  return encoder.Lacking();
}

#if defined(__SSE2__)
// Sixteen bytes of UTF-8 that begin a character, converted a byte a unit when they hold only
// ASCII and well-formed sequences of two and three bytes (a last one may reach two bytes past
// them); the text at Read has eighteen bytes. Returns false, having changed nothing, for any
// other sixteen, which the exact path takes a character at a time.
bool ConvertUtf8Window(char* data, size_t& read, size_t& written, size_t& lacking, const char* unitBytes) {
  const auto load = [&](size_t offset) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + read + offset));
  };
  const auto bytes = [](int value) { return _mm_set1_epi8(static_cast<char>(value)); };
  const auto mask = [](__m128i lanes) { return static_cast<unsigned>(_mm_movemask_epi8(lanes)); };
  const __m128i first = load(0), second = load(1), third = load(2);
  // Signed bytes: continuations are below -64 (0xC0), leads of two bytes -62..-33, of three
  // -32..-17.
  const __m128i continuation = _mm_cmplt_epi8(first, bytes(-64));
  const __m128i ascii = _mm_cmpgt_epi8(first, bytes(-1));
  const __m128i lead2 = _mm_and_si128(_mm_cmpgt_epi8(first, bytes(-63)), _mm_cmplt_epi8(first, bytes(-32)));
  const __m128i lead3 = _mm_and_si128(_mm_cmpgt_epi8(first, bytes(-33)), _mm_cmplt_epi8(first, bytes(-16)));
  // E0 must go on with A0 or above (else overlong), ED below A0 (else a surrogate).
  const __m128i unfit3 =
      _mm_or_si128(_mm_and_si128(_mm_cmpeq_epi8(first, bytes(0xE0)), _mm_cmplt_epi8(second, bytes(-96))),
                   _mm_and_si128(_mm_cmpeq_epi8(first, bytes(0xED)), _mm_cmpgt_epi8(second, bytes(-97))));
  const unsigned known = mask(_mm_or_si128(_mm_or_si128(continuation, ascii), _mm_or_si128(lead2, lead3)));
  const unsigned leads2 = mask(lead2), leads3 = mask(lead3);
  const unsigned expected = (leads2 | leads3) << 1 | leads3 << 2;
  const unsigned continuations = mask(continuation) | (mask(_mm_cmplt_epi8(third, bytes(-64))) >> 14) << 16;
  if (known != 0xFFFF || mask(unfit3) != 0 || (continuations & (0xFFFF | expected)) != expected) return false;

  // Each lane's character as if it began there: a lead keeps five bits, or four before two
  // continuations; the code page's table holds ASCII as it is.
  const __m128i lead = _mm_and_si128(first, _mm_xor_si128(bytes(0x1F), _mm_and_si128(lead3, bytes(0x10))));
  const __m128i low = _mm_and_si128(second, bytes(0x3F)), lower = _mm_and_si128(third, bytes(0x3F));
  const __m128i zero = _mm_setzero_si128();
  alignas(16) uint16_t units[16];
  for (int half = 0; half < 2; ++half) {
    const auto widen = [&](__m128i lanes) {
      return half ? _mm_unpackhi_epi8(lanes, zero) : _mm_unpacklo_epi8(lanes, zero);
    };
    const auto widenMask = [&](__m128i lanes) {
      return half ? _mm_unpackhi_epi8(lanes, lanes) : _mm_unpacklo_epi8(lanes, lanes);
    };
    const __m128i two = _mm_or_si128(_mm_slli_epi16(widen(lead), 6), widen(low));
    const __m128i three = _mm_or_si128(_mm_slli_epi16(two, 6), widen(lower));
    const __m128i isThree = widenMask(lead3), isAscii = widenMask(ascii);
    const __m128i multi = _mm_or_si128(_mm_and_si128(isThree, three), _mm_andnot_si128(isThree, two));
    const __m128i unit = _mm_or_si128(_mm_and_si128(isAscii, widen(first)), _mm_andnot_si128(isAscii, multi));
    // A continuation's lane looks up NUL, which is never a lacking '?'.
    _mm_store_si128(reinterpret_cast<__m128i*>(units + 8 * half),
                    _mm_andnot_si128(widenMask(continuation), unit));
  }

  // Every lane writes its byte where the next character goes; only a character's first lane
  // moves on. The sixteen are already read, so the writes may reach them. Every '?' written
  // lacks its character but one that was ASCII already.
  alignas(16) uint8_t steps[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(steps), _mm_andnot_si128(continuation, bytes(1)));
  size_t at = written, questions = 0;
#pragma GCC unroll 16
  for (int lane = 0; lane < 16; ++lane) {
    const char byte = unitBytes[units[lane]];
    data[at] = byte;
    questions += byte == '?';
    at += steps[lane];
  }
  if (questions > 0)
    lacking += questions - static_cast<size_t>(std::popcount(mask(_mm_cmpeq_epi8(first, bytes('?')))));
  written = at;
  read += 16 + (expected >> 16 & 1) + (expected >> 17 & 1);
  return true;
}
#endif

// In a code page of one byte a unit, each character takes no more bytes than in UTF-8, so the
// text is converted as it is read: sixteen bytes at a time where they are ASCII or plain
// sequences of two and three bytes; otherwise what starts as ASCII is moved as it is, then the
// character after it converted by the exact rule.
size_t ConvertUtf8ByUnit(std::string& text, const char* unitBytes) {
  char* data = text.data();
  const size_t size = text.size();
  size_t read = Utf8ByteOrderMark.size(), written = 0, lacking = 0;
  while (read < size) {
    size_t ascii = 0;
#if defined(__SSE2__)
    if (read + 16 <= size) {
      const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + read));
      const auto high = static_cast<unsigned>(_mm_movemask_epi8(sixteen));
      if (high != 0 && read + 18 <= size && ConvertUtf8Window(data, read, written, lacking, unitBytes))
        continue;
      ascii = high ? static_cast<size_t>(std::countr_zero(high)) : 16;
      // All sixteen may be stored where they reach no byte still to be read.
      if (ascii == 16 || read - written >= 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(data + written), sixteen);
      else
        std::memmove(data + written, data + read, ascii);
    }
#endif
    if (ascii == 0 && static_cast<unsigned char>(data[read]) < 0x80) {
      data[written] = data[read];
      ascii = 1;
    }
    read += ascii;
    written += ascii;
    if (ascii > 0) continue;
    const TDecoded decoded = DecodeUtf8Character(std::string_view(data, size), read);
    read += decoded.Length;
    if (decoded.Value >= 0x10000) {
      // Its two halves, which no such code page holds.
      data[written++] = '?';
      data[written++] = '?';
      lacking += 2;
    } else {
      const char byte = unitBytes[decoded.Value];
      data[written++] = byte;
      lacking += byte == '?';
    }
  }
  text.resize(written);
  return lacking;
}

size_t ConvertUtf8(std::string& text, UINT codePage) {
  const TAnsiEncoder encoder(codePage);
  if (const char* unitBytes = encoder.UnitBytes()) return ConvertUtf8ByUnit(text, unitBytes);
  return ConvertUtf8InParts(text, codePage);
}

size_t ConvertUtf16(std::string& text, bool littleEndian, UINT codePage) {
  const std::string_view input = text;
  TConvertedText out(text);
  TPartEncoder encoder(codePage, out);
  std::u16string& part = encoder.Part();
  size_t at = 2;
  while (at + 1 < input.size()) {
    for (; at + 1 < input.size() && !encoder.Full(); at += 2) part += Utf16UnitAt(input, at, littleEndian);
    // A pair's first half waits for its second, in the next part.
    if (at + 1 < input.size() && IsHighSurrogate(part.back())) {
      part.pop_back();
      at -= 2;
    }
    encoder.Flush(at);
  }
  // A last unit cut short is no character.
  if (at < input.size()) {
    out.Put("?", input.size());
    encoder.AddLacking();
  }
  out.Finish();
  return encoder.Lacking();
}

TSourceEncoding EncodingByMark(std::string_view text) {
  if (text.starts_with(Utf8ByteOrderMark)) return TSourceEncoding::seUtf8;
  if (text.starts_with("\xFF\xFE")) return TSourceEncoding::seUtf16LE;
  if (text.starts_with("\xFE\xFF")) return TSourceEncoding::seUtf16BE;
  return TSourceEncoding::seBytes;
}

}  // namespace

TSourceConversion ConvertSourceText(std::string& Text, UINT CodePage) {
  switch (const TSourceEncoding encoding = EncodingByMark(Text)) {
    case TSourceEncoding::seUtf8:
      return {encoding, ConvertUtf8(Text, CodePage)};
    case TSourceEncoding::seUtf16LE:
    case TSourceEncoding::seUtf16BE:
      return {encoding, ConvertUtf16(Text, encoding == TSourceEncoding::seUtf16LE, CodePage)};
    case TSourceEncoding::seBytes:
      break;
  }
  return {};
}

std::string SourceTextAsUtf8(std::string_view Bytes, UINT CodePage) {
  switch (const TSourceEncoding encoding = EncodingByMark(Bytes)) {
    case TSourceEncoding::seUtf8:
      return StringToUtf8(Utf8ToString(Bytes.substr(Utf8ByteOrderMark.size())));
    case TSourceEncoding::seUtf16LE:
    case TSourceEncoding::seUtf16BE: {
      String text;
      text.reserve(Bytes.size() / 2);
      for (size_t at = 2; at + 1 < Bytes.size(); at += 2)
        text += Utf16UnitAt(Bytes, at, encoding == TSourceEncoding::seUtf16LE);
      return StringToUtf8(text);
    }
    case TSourceEncoding::seBytes:
      break;
  }
  return StringToUtf8(AnsiToString(Bytes, CodePage));
}

std::string EncodeSourceText(std::string_view Text, TSourceEncoding Encoding, UINT CodePage) {
  if (Encoding == TSourceEncoding::seBytes) return std::string(Text);
  const String text = AnsiToString(Text, CodePage);
  if (Encoding == TSourceEncoding::seUtf8) return std::string(Utf8ByteOrderMark) + StringToUtf8(text);
  const bool littleEndian = Encoding == TSourceEncoding::seUtf16LE;
  std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
  bytes.reserve(2 + 2 * text.size());
  for (const char16_t unit : text) {
    const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
    bytes += littleEndian ? low : high;
    bytes += littleEndian ? high : low;
  }
  return bytes;
}

const char* EncodingName(TSourceEncoding Encoding) {
  switch (Encoding) {
    case TSourceEncoding::seUtf8:
      return "UTF-8";
    case TSourceEncoding::seUtf16LE:
      return "UTF-16 LE";
    case TSourceEncoding::seUtf16BE:
      return "UTF-16 BE";
    case TSourceEncoding::seBytes:
      break;
  }
  return "bytes";
}

}  // namespace idehost
