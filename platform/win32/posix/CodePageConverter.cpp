// The stand-in's code pages: iconv converts them, and the system ANSI code page is the one
// host sets.
#include "platform/winapi/CodePageConverter.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "platform/rtl/CodePages.h"
#include "platform/rtl/PlatformHost.h"

namespace {

constexpr char16_t ReplacementChar = 0xFFFD;

// Naming the byte order keeps iconv from writing or expecting a byte order mark, so the bytes it
// handles are exactly the char16_t units.
constexpr const char* NativeUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

// Code pages whose iconv name is not "CP" and the number.
struct TIconvName {
  UINT CodePage;
  const char* Name;
};
constexpr TIconvName IconvNames[] = {
    {65001, "UTF-8"},  {20127, "ASCII"},  {20866, "KOI8-R"},  {21866, "KOI8-U"},    {20932, "EUC-JP"},
    {51932, "EUC-JP"}, {51949, "EUC-KR"}, {54936, "GB18030"}, {10000, "MACINTOSH"},
};

// The ISO pages sit at 28590 plus the part number, so 28591 gives "ISO-8859-1" and 28605 gives
// "ISO-8859-15". Other unlisted numbers become names such as "CP1252"; one that iconv does not
// know shows up only when iconv_open refuses it.
std::string IconvName(UINT codePage) {
  for (const TIconvName& known : IconvNames)
    if (known.CodePage == codePage) return known.Name;
  if (codePage >= 28591 && codePage <= 28605) return "ISO-8859-" + std::to_string(codePage - 28590);
  return "CP" + std::to_string(codePage);
}

const iconv_t NoConverter = reinterpret_cast<iconv_t>(-1);

// The end of a string that iconv writes into as bytes, grown on demand.
template <class Text>
class TIconvOutput {
 public:
  using Unit = typename Text::value_type;
  // Text already in the string is kept: writing starts at its old end.
  TIconvOutput(Text& text, size_t expectedUnits) : text_(text), start_(text.size()) { Grow(expectedUnits); }

  char** Next() { return &next_; }
  size_t* Left() { return &left_; }
  void Grow(size_t units) {
    // Written() is worked out from the string's size and left_, so it has to be taken before
    // resize changes that size. Resizing can also move the buffer, which is why next_ is rebuilt
    // from Base().
    const size_t written = Written();
    text_.resize(text_.size() + units);
    next_ = Base() + written;
    left_ = Capacity() - written;
  }
  void Put(Unit unit) {
    if (left_ < sizeof unit) Grow(8);
    std::memcpy(next_, &unit, sizeof unit);
    next_ += sizeof unit;
    left_ -= sizeof unit;
  }
  // Cuts off the room that was reserved but not written.
  void Close() { text_.resize(start_ + Written() / sizeof(Unit)); }

 private:
  char* Base() { return reinterpret_cast<char*>(text_.data() + start_); }
  size_t Capacity() const { return (text_.size() - start_) * sizeof(Unit); }
  size_t Written() const { return Capacity() - left_; }

  Text& text_;
  size_t start_;
  char* next_ = nullptr;
  size_t left_ = 0;
};

// Converts as much of the input as forms whole characters; gives the count of bytes left
// over because the last character is incomplete. Bad bytes become Replacement, one each.
template <class Text>
size_t Convert(iconv_t converter, std::string_view input, TIconvOutput<Text>& output,
               typename Text::value_type replacement, size_t badUnitBytes) {
  char* in = const_cast<char*>(input.data());
  size_t inLeft = input.size();
  // iconv moves in and inLeft past what it has converted even when it fails, so each turn resumes
  // at the spot that stopped the last one.
  while (inLeft > 0) {
    if (iconv(converter, &in, &inLeft, output.Next(), output.Left()) != static_cast<size_t>(-1)) break;
    if (errno == EINVAL) return inLeft;
    if (errno == E2BIG) {
      output.Grow(inLeft + 8);
    } else {
      // Decoding skips 1 byte and encoding one 2-byte unit, so UTF-16 input stays aligned on its
      // units.
      const size_t skip = std::min(inLeft, badUnitBytes);
      output.Put(replacement);
      in += skip;
      inLeft -= skip;
    }
  }
  return 0;
}

class TIconvConverter : public TCodePageConverter {
 public:
  TIconvConverter(iconv_t decoder, iconv_t encoder) : decoder_(decoder), encoder_(encoder) {}
  ~TIconvConverter() override {
    iconv_close(decoder_);
    iconv_close(encoder_);
  }
  TIconvConverter(const TIconvConverter&) = delete;
  TIconvConverter& operator=(const TIconvConverter&) = delete;

  // Appends to Out. A character cut off at the end is not converted: the UTF-8 bytes E2 82 alone
  // give 2, and the caller has to pass them again in front of the bytes that follow.
  size_t Decode(std::string_view Bytes, std::u16string& Out) override {
    TIconvOutput<std::u16string> output(Out, Bytes.size());
    const size_t incomplete = Convert(decoder_, Bytes, output, ReplacementChar, 1);
    output.Close();
    return incomplete;
  }

  void Reset() override { iconv(decoder_, nullptr, nullptr, nullptr, nullptr); }

  std::string Encode(std::u16string_view Text) override {
    std::string result;
    TIconvOutput<std::string> output(result, Text.size() * 2);
    const std::string_view input(reinterpret_cast<const char*>(Text.data()), Text.size() * sizeof(char16_t));
    // The text is complete here, so a leftover, such as a high surrogate at the end, is replaced
    // instead of reported.
    if (Convert(encoder_, input, output, '?', sizeof(char16_t)) > 0) output.Put('?');
    iconv(encoder_, nullptr, nullptr, output.Next(), output.Left());  // closes a shift state
    output.Close();
    iconv(encoder_, nullptr, nullptr, nullptr, nullptr);
    return result;
  }

 private:
  iconv_t decoder_;
  iconv_t encoder_;
};

}  // namespace

std::unique_ptr<TCodePageConverter> TCodePageConverter::Open(UINT CodePage) {
  const std::string name = IconvName(CodePage);
  const iconv_t decoder = iconv_open(NativeUtf16, name.c_str());
  if (decoder == NoConverter) return nullptr;
  const iconv_t encoder = iconv_open(name.c_str(), NativeUtf16);
  // No converter object owns the decoder yet, so it must be closed by hand.
  if (encoder == NoConverter) {
    iconv_close(decoder);
    return nullptr;
  }
  return std::make_unique<TIconvConverter>(decoder, encoder);
}

UINT GetACP() {
  const TPlatformHost* host = PlatformHost();
  return host ? host->SystemCodePage() : CP_WINDOWS_1252;
}
