// Source files as the editor opens them: a file with a byte order mark becomes what its text,
// decoded whole, gives in the code page (1252, 932 or UTF-8), with the characters the code page
// lacks counted; any other file stays as it is.
#include <algorithm>

#include "fuzz/FuzzInput.h"
#include "host/files/SourceEncoding.h"
#include "platform/rtl/CodePages.h"

namespace {

size_t Marks(std::string_view text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '?'));
}

// The units of UTF-16 bytes after the mark; a last byte without its pair is left out.
String Utf16Units(std::string_view bytes, bool littleEndian) {
  String units;
  for (size_t at = 2; at + 1 < bytes.size(); at += 2) {
    const auto first = static_cast<unsigned char>(bytes[at]), second = static_cast<unsigned char>(bytes[at + 1]);
    units += static_cast<char16_t>(littleEndian ? first | second << 8 : first << 8 | second);
  }
  return units;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput input(Data, Size);
  static constexpr UINT CodePages[] = {CP_WINDOWS_1252, 932, 65001};
  const UINT codePage = CodePages[input.Take<uint8_t>() % std::size(CodePages)];
  const std::string file(input.Rest());

  std::string converted = file;
  const idehost::TSourceConversion conversion = idehost::ConvertSourceText(converted, codePage);
  String text;
  bool cutShort = false;
  switch (conversion.From) {
    case idehost::TSourceEncoding::seBytes:
      FUZZ_CHECK(converted == file && conversion.Lacking == 0);
      return 0;
    case idehost::TSourceEncoding::seUtf8:
      FUZZ_CHECK(file.starts_with("\xEF\xBB\xBF"));
      text = Utf8ToString(std::string_view(file).substr(3));
      break;
    case idehost::TSourceEncoding::seUtf16LE:
    case idehost::TSourceEncoding::seUtf16BE:
      text = Utf16Units(file, conversion.From == idehost::TSourceEncoding::seUtf16LE);
      cutShort = file.size() % 2 == 1;
      break;
  }
  const std::string expected = StringToAnsi(text, codePage) + (cutShort ? "?" : "");
  FUZZ_CHECK(converted == expected);
  const size_t own = static_cast<size_t>(std::count(text.begin(), text.end(), u'?'));
  FUZZ_CHECK(conversion.Lacking == Marks(expected) - own);
  return 0;
}
