#include "platform/rtl/CodePages.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string>

#include "platform/winapi/CodePageConverter.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char16_t ReplacementChar = 0xFFFD;

// Windows-1252 as Windows converts it: Latin-1 except 0x80 to 0x9F, where the five bytes
// Windows leaves undefined map to the C1 control of the same value.
constexpr std::array<char16_t, 32> Windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr std::array<char16_t, 256> MakeWindows1252Table() {
  std::array<char16_t, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) table[byte] = static_cast<char16_t>(byte);
  for (unsigned i = 0; i < Windows1252High.size(); ++i) table[0x80 + i] = Windows1252High[i];
  return table;
}
constexpr std::array<char16_t, 256> Windows1252 = MakeWindows1252Table();

[[noreturn]] void RaiseUnsupported(UINT codePage) {
  throw EConvertError(u"Code page " + IntToStr(codePage) + u" is not supported");
}

void Decode1252Plain(std::string_view block, char16_t* target) {
  for (unsigned char byte : block) *target++ = Windows1252[byte];
}

// Widening a byte gives its character for all bytes but 0x80 to 0x9F, so sixteen bytes are
// widened at once and only those few are looked up.
void Decode1252Fast(std::string_view block, char16_t* target) {
  size_t done = 0;
#if defined(__SSE2__)
  const auto* bytes = reinterpret_cast<const unsigned char*>(block.data());
  const __m128i zero = _mm_setzero_si128();
  const __m128i topThreeBits = _mm_set1_epi8(static_cast<char>(0xE0));
  const __m128i from80To9F = _mm_set1_epi8(static_cast<char>(0x80));
  for (; done + 16 <= block.size(); done += 16) {
    const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + done));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + done), _mm_unpacklo_epi8(sixteen, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + done + 8), _mm_unpackhi_epi8(sixteen, zero));
    auto lookedUp = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(sixteen, topThreeBits), from80To9F)));
    for (; lookedUp; lookedUp &= lookedUp - 1) {
      const size_t at = done + static_cast<size_t>(std::countr_zero(lookedUp));
      target[at] = Windows1252[bytes[at]];
    }
  }
#endif
  Decode1252Plain(block.substr(done), target + done);
}

void Decode1252(std::string_view block, String& out) {
  const size_t start = out.size();
  out.resize(start + block.size());
  Decode1252Fast(block, out.data() + start);
}

}  // namespace

size_t AsciiRunLength(std::string_view block) {
  size_t done = 0;
#if defined(__SSE2__)
  for (; done + 16 <= block.size(); done += 16) {
    const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block.data() + done));
    if (const auto high = static_cast<unsigned>(_mm_movemask_epi8(sixteen)))
      return done + static_cast<size_t>(std::countr_zero(high));
  }
#endif
  while (done < block.size() && static_cast<unsigned char>(block[done]) < 0x80) ++done;
  return done;
}

namespace {

void WidenAscii(std::string_view ascii, String& out) {
  const size_t start = out.size();
  out.resize(start + ascii.size());
  // Below 0x80 Windows-1252 is ASCII: its widening serves.
  Decode1252Fast(ascii, out.data() + start);
}

// Code pages whose converters keep no state and whose characters of more than one byte
// start at 0x80 or above: after two bytes below 0x80 in a row a character always starts, so
// runs of ASCII can be widened without the converter.
constexpr UINT AsciiRunCodePages[] = {932, 936, 949, 950, 20932, 51932, 51949, 54936, 65001};

// Where the converter must take over from a run of ASCII: up to the second of the next two
// bytes in a row below 0x80, or all of Block.
size_t ConverterSegmentLength(std::string_view block) {
  for (size_t at = 1; at < block.size(); ++at)
    if (static_cast<unsigned char>(block[at - 1]) < 0x80 && static_cast<unsigned char>(block[at]) < 0x80)
      return at;
  return block.size();
}

// The byte of every UTF-16 unit in Windows-1252, '?' where it has none.
const std::array<char, 0x10000>& Windows1252Bytes() {
  static const std::array<char, 0x10000> bytes = [] {
    std::array<char, 0x10000> table;
    table.fill('?');
    for (unsigned byte = 0; byte < Windows1252.size(); ++byte)
      table[Windows1252[byte]] = static_cast<char>(byte);
    return table;
  }();
  return bytes;
}

}  // namespace

bool IsCodePageSupported(UINT CodePage) {
  return CodePage == CP_WINDOWS_1252 || TCodePageConverter::Open(CodePage) != nullptr;
}

String AnsiToString(std::string_view Bytes, UINT CodePage) {
  String result;
  TAnsiDecoder decoder(CodePage);
  decoder.Decode(Bytes, result);
  decoder.Finish(result);
  return result;
}

String AnsiToStringPlain(std::string_view Bytes, UINT CodePage) {
  String result;
  if (CodePage == CP_WINDOWS_1252) {
    result.resize(Bytes.size());
    Decode1252Plain(Bytes, result.data());
    return result;
  }
  const std::unique_ptr<TCodePageConverter> converter = TCodePageConverter::Open(CodePage);
  if (!converter) RaiseUnsupported(CodePage);
  if (converter->Decode(Bytes, result) > 0) result += ReplacementChar;
  return result;
}

std::string StringToAnsi(const String& Text, UINT CodePage) {
  std::string result;
  TAnsiEncoder(CodePage).Encode(Text, result);
  return result;
}

TAnsiEncoder::TAnsiEncoder(UINT CodePage) {
  if (CodePage == CP_WINDOWS_1252) {
    unitBytes_ = Windows1252Bytes().data();
    return;
  }
  converter_ = TCodePageConverter::Open(CodePage);
  if (!converter_) RaiseUnsupported(CodePage);
}

TAnsiEncoder::~TAnsiEncoder() = default;

size_t TAnsiEncoder::Encode(std::u16string_view Text, std::string& Out) {
  const size_t start = Out.size();
  if (unitBytes_) {
    Out.resize(start + Text.size());
    char* target = Out.data() + start;
    size_t lacking = 0;
    for (char16_t c : Text) {
      const char byte = unitBytes_[c];
      lacking += byte == '?' && c != u'?';
      *target++ = byte;
    }
    return lacking;
  }
  Out += converter_->Encode(Text);
  // The code pages converted here have no '?' inside a character of more than one byte, so
  // each '?' the text did not hold stands for a character the code page lacks.
  const auto marks = std::count(Out.begin() + static_cast<ptrdiff_t>(start), Out.end(), '?');
  return static_cast<size_t>(marks - std::count(Text.begin(), Text.end(), u'?'));
}

TAnsiDecoder::TAnsiDecoder(UINT CodePage) {
  if (CodePage == CP_WINDOWS_1252) return;
  converter_ = TCodePageConverter::Open(CodePage);
  if (!converter_) RaiseUnsupported(CodePage);
  asciiRuns_ = std::find(std::begin(AsciiRunCodePages), std::end(AsciiRunCodePages), CodePage) !=
                   std::end(AsciiRunCodePages) &&
               ConvertsAsciiToItself();
}

bool TAnsiDecoder::ConvertsAsciiToItself() {
  std::string ascii(0x80, '\0');
  for (size_t byte = 0; byte < ascii.size(); ++byte) ascii[byte] = static_cast<char>(byte);
  String converted;
  ConvertPart(ascii, converted);
  return converted == String(ascii.begin(), ascii.end());
}

TAnsiDecoder::~TAnsiDecoder() = default;

void TAnsiDecoder::Decode(std::string_view Block, String& Out) {
  if (!converter_) {
    Decode1252(Block, Out);
    return;
  }
  if (heldBack_.empty()) {
    DecodeMultiByte(Block, Out);
    return;
  }
  std::string joined = std::move(heldBack_);
  heldBack_.clear();
  joined.append(Block);
  DecodeMultiByte(joined, Out);
}

void TAnsiDecoder::DecodeMultiByte(std::string_view Block, String& Out) {
  // Block starts where a character does; so does each run of ASCII and each segment after it.
  while (asciiRuns_ && !Block.empty()) {
    const size_t ascii = AsciiRunLength(Block);
    WidenAscii(Block.substr(0, ascii), Out);
    Block.remove_prefix(ascii);
    const size_t segment = ConverterSegmentLength(Block);
    // The block's last segment may end in a cut character, which is held back below.
    if (segment == Block.size()) break;
    const size_t cut = ConvertPart(Block.substr(0, segment), Out);
    Block.remove_prefix(segment - cut);
    // A segment that ends inside a character (a lead byte and a digit in GB18030) leaves the
    // rest of the block to the converter as a whole.
    if (cut > 0) break;
  }
  ConvertRest(Block, Out);
}

size_t TAnsiDecoder::ConvertPart(std::string_view Part, String& Out) {
  return converter_->Decode(Part, Out);
}

void TAnsiDecoder::ConvertRest(std::string_view Block, String& Out) {
  heldBack_.assign(Block.substr(Block.size() - ConvertPart(Block, Out)));
}

void TAnsiDecoder::Finish(String& Out) {
  if (!heldBack_.empty()) Out += ReplacementChar;
  heldBack_.clear();
  if (converter_) converter_->Reset();
}
