// The system's conversion between one code page and UTF-16: MultiByteToWideChar and
// WideCharToMultiByte on Windows, iconv in the stand-in.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/winapi/Windows.h"

class TCodePageConverter {
 public:
  // Null when the code page cannot be converted here.
  static std::unique_ptr<TCodePageConverter> Open(UINT CodePage);
  virtual ~TCodePageConverter() = default;

  // Appends the UTF-16 form of the characters of Bytes to Out, U+FFFD for each byte that
  // starts none. Gives the count of bytes at the end that begin a character Bytes cuts
  // short; those are left unconverted.
  virtual size_t Decode(std::string_view Bytes, std::u16string& Out) = 0;
  // Forgets what Decode kept of the text so far (a shift state), to start a new text.
  virtual void Reset() = 0;
  // Text in the code page; characters it lacks become '?'.
  virtual std::string Encode(std::u16string_view Text) = 0;
};
