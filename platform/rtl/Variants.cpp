/*
 * Converts a variant to a Boolean, integer, double or string, whatever type it holds. Each As
 * method switches on VarType, reads the matching alternative of value_ and returns from inside the
 * switch; a case that finds no answer breaks out to the shared RaiseCastError at the end. Strings
 * are tried against several parsers in turn, and these report failure as an empty optional rather
 * than by throwing, so the next can be tried. Empty converts to a zero value or empty text, while
 * Null always raises.
 */
#include "platform/rtl/Variants.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

const char16_t* TypeName(TVarType type) {
  switch (type) {
    case TVarType::varEmpty:
      return u"Empty";
    case TVarType::varNull:
      return u"Null";
    case TVarType::varBoolean:
      return u"Boolean";
    case TVarType::varInteger:
      return u"Integer";
    case TVarType::varDouble:
      return u"Double";
    case TVarType::varString:
      return u"UnicodeString";
  }
  return u"Unknown";
}

[[noreturn]] void RaiseCastError(TVarType from, TVarType to) {
  throw EVariantError(String(u"Could not convert variant of type (") + TypeName(from) + u") into type (" +
                      TypeName(to) + u")");
}

// Number texts are ASCII; anything else in them makes them no number.
std::optional<std::string> TrimmedAscii(const String& text) {
  // Only spaces and tabs at the ends are dropped. Blank text gives an empty string, not nullopt,
  // so callers test for both.
  size_t first = 0;
  size_t last = text.size();
  while (first < last && (text[first] == u' ' || text[first] == u'\t')) ++first;
  while (last > first && (text[last - 1] == u' ' || text[last - 1] == u'\t')) --last;
  std::string result;
  for (size_t i = first; i < last; ++i) {
    if (text[i] >= 0x80) return std::nullopt;
    result += static_cast<char>(text[i]);
  }
  return result;
}

// Decimal with an optional sign, or hexadecimal after '$', as the platform's StrToInt reads.
std::optional<int64_t> ParseInteger(const String& text) {
  const std::optional<std::string> ascii = TrimmedAscii(text);
  if (!ascii || ascii->empty()) return std::nullopt;
  std::string_view digits = *ascii;
  bool negative = false;
  // The sign comes before the '$', so "-$10" is -16. A second sign is refused, since from_chars
  // takes none for an unsigned value.
  if (digits[0] == '+' || digits[0] == '-') {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  int base = 10;
  if (!digits.empty() && digits[0] == '$') {
    base = 16;
    digits.remove_prefix(1);
  }
  // Parsed unsigned so the most negative value fits.
  uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
  // The whole text must be used up: "12a" stops at the "a" and is no number. A lone sign or '$'
  // leaves no digits and fails too.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  // The negative side reaches one further: 2^63 is accepted after a minus and refused without one.
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  if (magnitude > limit) return std::nullopt;
  return negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
}

// Reads decimal and exponent forms, such as ".5" or "1e3". The sign is taken off first because
// from_chars accepts no leading plus. A value out of a double's range, such as "1e400", gives
// nullopt.
std::optional<double> ParseFloat(const String& text) {
  const std::optional<std::string> ascii = TrimmedAscii(text);
  if (!ascii || ascii->empty()) return std::nullopt;
  std::string_view number = *ascii;
  const bool negative = number[0] == '-';
  if (number[0] == '+' || number[0] == '-') number.remove_prefix(1);
  // Only digit forms: the words inf and nan are no numbers here.
  if (number.empty() || !(std::isdigit(static_cast<unsigned char>(number[0])) || number[0] == '.'))
    return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return negative ? -value : value;
}

// Letter case is ignored but blanks are not trimmed, so " True" is no Boolean word although " 1"
// is a number.
std::optional<bool> ParseBooleanWord(const String& text) {
  if (SameText(text, u"True")) return true;
  if (SameText(text, u"False")) return false;
  return std::nullopt;
}

// Round half to even, as the platform rounds a floating value to an integer.
std::optional<int64_t> RoundToInteger(double value) {
  const double rounded = std::nearbyint(value);
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  // The upper bound is exclusive because 2^63 itself does not fit, while -2^63 does. Writing the
  // test as a negation also turns away NaN, for which both comparisons are false.
  if (!(rounded >= -kLimit && rounded < kLimit)) return std::nullopt;
  return static_cast<int64_t>(rounded);
}

// The platform's general float format: 15 significant digits, exponent as "E-5" or "E20".
String FloatToText(double value) {
  if (std::isnan(value)) return u"NAN";
  // Catches negative zero as well, which would otherwise print with a minus sign.
  if (value == 0) return u"0";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.15G", value);
  std::string text = buffer;
  const size_t e = text.find('E');
  if (e != std::string::npos) {
    std::string mantissa = text.substr(0, e);
    std::string exponent = text.substr(e + 1);
    const bool negative = exponent[0] == '-';
    // Strips the sign and the leading zeros: "1E+20" becomes "1E20" and "1E-05" becomes "1E-5". A
    // digit is always left, because %G uses an exponent only below -4 or from 15 up here.
    exponent.erase(0, exponent.find_first_not_of("+-0"));
    text = mantissa + "E" + (negative ? "-" : "") + exponent;
  }
  return Utf8ToString(text);
}

}  // namespace

Variant Variant::Null() {
  Variant result;
  result.value_ = NullValue{};
  return result;
}

// Any nonzero number is true. A string is tried as a word first, then as a number, so "0.0" is
// false and "2" is true.
bool Variant::AsBoolean() const {
  switch (VarType()) {
    case TVarType::varEmpty:
      return false;
    case TVarType::varBoolean:
      return std::get<bool>(value_);
    case TVarType::varInteger:
      return std::get<int64_t>(value_) != 0;
    case TVarType::varDouble:
      return std::get<double>(value_) != 0;
    case TVarType::varString: {
      const String& text = std::get<String>(value_);
      if (const auto word = ParseBooleanWord(text)) return *word;
      if (const auto number = ParseFloat(text)) return *number != 0;
      break;
    }
    case TVarType::varNull:
      break;
  }
  RaiseCastError(VarType(), TVarType::varBoolean);
}

int64_t Variant::AsInteger() const {
  switch (VarType()) {
    case TVarType::varEmpty:
      return 0;
    case TVarType::varBoolean:
      // True is -1 as a number, here and in AsDouble; AsBoolean turns it back into true.
      return std::get<bool>(value_) ? -1 : 0;
    case TVarType::varInteger:
      return std::get<int64_t>(value_);
    case TVarType::varDouble:
      if (const auto rounded = RoundToInteger(std::get<double>(value_))) return *rounded;
      break;
    case TVarType::varString: {
      const String& text = std::get<String>(value_);
      // The integer parser goes first to keep large values exact: 9007199254740993 would lose its
      // last digit through a double. The float parser then takes forms such as "2.5", which rounds
      // to 2, and "1e3".
      if (const auto integer = ParseInteger(text)) return *integer;
      if (const auto number = ParseFloat(text))
        if (const auto rounded = RoundToInteger(*number)) return *rounded;
      if (const auto word = ParseBooleanWord(text)) return *word ? -1 : 0;
      break;
    }
    case TVarType::varNull:
      break;
  }
  RaiseCastError(VarType(), TVarType::varInteger);
}

double Variant::AsDouble() const {
  switch (VarType()) {
    case TVarType::varEmpty:
      return 0;
    case TVarType::varBoolean:
      return std::get<bool>(value_) ? -1 : 0;
    case TVarType::varInteger:
      // Beyond 2^53 not every integer has an exact double, so the result may be a nearby value.
      return static_cast<double>(std::get<int64_t>(value_));
    case TVarType::varDouble:
      return std::get<double>(value_);
    case TVarType::varString: {
      const String& text = std::get<String>(value_);
      if (const auto number = ParseFloat(text)) return *number;
      if (const auto word = ParseBooleanWord(text)) return *word ? -1 : 0;
      break;
    }
    case TVarType::varNull:
      break;
  }
  RaiseCastError(VarType(), TVarType::varDouble);
}

// The words for Booleans are those ParseBooleanWord reads back. A double is cut to 15 significant
// digits, so its text may not give back the identical value: 0.1 + 0.2 becomes "0.3".
String Variant::AsString() const {
  switch (VarType()) {
    case TVarType::varEmpty:
      return String();
    case TVarType::varBoolean:
      return std::get<bool>(value_) ? u"True" : u"False";
    case TVarType::varInteger:
      return IntToStr(std::get<int64_t>(value_));
    case TVarType::varDouble:
      return FloatToText(std::get<double>(value_));
    case TVarType::varString:
      return std::get<String>(value_);
    case TVarType::varNull:
      break;
  }
  RaiseCastError(VarType(), TVarType::varString);
}
