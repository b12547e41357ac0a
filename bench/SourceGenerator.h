// Pascal-like source texts of a chosen size, made the same way on every run, for the
// benchmarks to open in the host's editor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class TTextFlavour : uint8_t {
  tfAscii,
  // About 5% of the bytes at 0x80 and above (Windows-1252 letters and signs), in comments
  // and string literals as in a unit written in a European language.
  tfHighBytes
};

// A unit of exactly Size bytes (at least 64), CR LF line ends, whose last line is
// LastUnitLine with no break after it.
std::string GenerateUnit(size_t Size, TTextFlavour Flavour);
inline constexpr char LastUnitLine[] = "  Self.FLastName := AValue;";
// The cursor column on LastUnitLine (the L of FLastName) and what the click takes there.
inline constexpr int16_t LastLineCursorCol = 9;
inline constexpr char LastLineIdentifier[] = "Self.FLastName";
// Where that identifier starts on LastUnitLine, and one past its end.
inline constexpr int16_t LastLineIdentifierFrom = 3;
inline constexpr int16_t LastLineIdentifierTo = 17;

// A project source of about Size bytes in which none of the words uses, CodeSiteLogging
// and begin stands as a whole word in any letter case, so every search scans all of it.
std::string GenerateProjectSourceWithoutWords(size_t Size);
// A small program source whose uses clause lists CodeSiteLogging.
std::string SmallProjectSource();

// Lines of Text, counting a last line without a break.
int32_t CountLines(const std::string& Text);
// The share of bytes at 0x80 and above.
double HighByteShare(const std::string& Text);
