// 8-bit text in the system ANSI code page, converted to and from UTF-16 as the platform's
// MultiByteToWideChar and WideCharToMultiByte do.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/rtl/System.h"
#include "platform/winapi/Windows.h"

inline constexpr UINT CP_WINDOWS_1252 = 1252;

class TCodePageConverter;

bool IsCodePageSupported(UINT CodePage);

// Bytes that form no character of the code page come out as U+FFFD.
String AnsiToString(std::string_view Bytes, UINT CodePage = GetACP());
// The same conversion without the fast paths (1252 byte by byte through its table, other code
// pages whole through the converter), kept as the reference the fast paths are tested against.
String AnsiToStringPlain(std::string_view Bytes, UINT CodePage = GetACP());
// Characters the code page lacks go out as '?'.
std::string StringToAnsi(const String& Text, UINT CodePage = GetACP());
// Bytes from the start of Text below 0x80: ASCII, whatever the code page or UTF-8.
size_t AsciiRunLength(std::string_view Text);

// Converts text into the code page in parts, with one converter for all of them. A part must
// not end between the two halves of a surrogate pair.
class TAnsiEncoder {
 public:
  explicit TAnsiEncoder(UINT CodePage = GetACP());
  ~TAnsiEncoder();
  TAnsiEncoder(const TAnsiEncoder&) = delete;
  TAnsiEncoder& operator=(const TAnsiEncoder&) = delete;

  // Appends Text in the code page to Out, '?' for each character the code page lacks (a
  // surrogate pair counts as two), and gives how many those were.
  size_t Encode(std::u16string_view Text, std::string& Out);
  // For Windows-1252, whose characters are one byte each and one UTF-16 unit: the byte of
  // every unit, '?' where the code page lacks it, for a caller that converts one at a time.
  // Null for any other code page.
  const char* UnitBytes() const { return unitBytes_; }

 private:
  std::unique_ptr<TCodePageConverter> converter_;  // null for 1252
  const char* unitBytes_ = nullptr;
};

// Converts text that arrives in blocks: a multi-byte character cut by the end of a block is
// held back and completed by the next one. The code page is fixed at construction.
class TAnsiDecoder {
 public:
  explicit TAnsiDecoder(UINT CodePage = GetACP());
  ~TAnsiDecoder();
  TAnsiDecoder(const TAnsiDecoder&) = delete;
  TAnsiDecoder& operator=(const TAnsiDecoder&) = delete;

  // Every byte becomes one UTF-16 unit by itself and ASCII bytes stay ASCII, so a line break
  // can be found among the bytes without converting them.
  bool IsByteForByte() const { return !converter_; }
  // Appends the UTF-16 form of Block to Out.
  void Decode(std::string_view Block, String& Out);
  // Appends U+FFFD for a character still held back, and starts afresh.
  void Finish(String& Out);

 private:
  void DecodeMultiByte(std::string_view Block, String& Out);
  // Converts Part, giving the count of bytes at its end that form no whole character.
  size_t ConvertPart(std::string_view Part, String& Out);
  // Converts Block, holding back a character cut by its end.
  void ConvertRest(std::string_view Block, String& Out);
  bool ConvertsAsciiToItself();

  std::unique_ptr<TCodePageConverter> converter_;  // null for 1252, which goes through a table
  std::string heldBack_;
  bool asciiRuns_ = false;  // runs of ASCII are widened without the converter
};
