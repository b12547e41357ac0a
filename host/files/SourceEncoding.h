// Source files as an IDE with 8-bit editor buffers reads them: a file that starts with a
// UTF-8 or UTF-16 byte order mark is held as its text in the ANSI code page, any other file
// as its bytes; saving writes the text back the way it was read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/winapi/Windows.h"

namespace idehost {

enum class TSourceEncoding : uint8_t { seBytes, seUtf8, seUtf16LE, seUtf16BE };

struct TSourceConversion {
  TSourceEncoding From = TSourceEncoding::seBytes;  // seBytes: left as it was
  size_t Lacking = 0;                               // characters the code page lacks, now '?'
};

// Converts a file's bytes in place, in one pass over them, dropping the byte order mark. A
// byte that starts no well-formed UTF-8 sequence, or a lone surrogate, counts as a character
// the code page lacks. EConvertError when the code page cannot be converted here.
TSourceConversion ConvertSourceText(std::string& Text, UINT CodePage);

// A file's text as UTF-8, by the rule ConvertSourceText follows: a UTF-8 or UTF-16 byte order
// mark decides, else the bytes are in the code page. For files whose text names other files,
// which keep the characters the code page lacks.
std::string SourceTextAsUtf8(std::string_view Bytes, UINT CodePage);

// The file's bytes for Text, in the code page's bytes, as it was read from Encoding: as they
// are, or with the same byte order mark and its characters in UTF-8 or UTF-16. Text that
// reading changed by nothing comes back as the file was.
std::string EncodeSourceText(std::string_view Text, TSourceEncoding Encoding, UINT CodePage);

// "UTF-8", "UTF-16 LE" ...
const char* EncodingName(TSourceEncoding Encoding);

}  // namespace idehost
