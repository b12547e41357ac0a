// Formatted strings, as the platform's Format builds them.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>

#include "platform/rtl/System.h"

// One argument of Format: an integer or a string. The strings must outlive the call.
class TVarRec {
 public:
  enum class TKind : uint8_t { vtInteger, vtInt64, vtUnicodeString };

  // 32-bit signed and smaller integers are Integers; wider or unsigned 32-bit ones Int64.
  template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char16_t> && !std::same_as<T, char>) TVarRec(T Value)
      : kind_(Narrow<T>() ? TKind::vtInteger : TKind::vtInt64), integer_(static_cast<int64_t>(Value)) {}
  TVarRec(const String& Value) : kind_(TKind::vtUnicodeString), string_(&Value) {}
  TVarRec(const char16_t* Value) : kind_(TKind::vtUnicodeString), literal_(Value) {}

  TKind Kind() const { return kind_; }
  int64_t Integer() const { return integer_; }
  std::u16string_view Text() const {
    return string_ ? std::u16string_view(*string_) : std::u16string_view(literal_);
  }

 private:
  template <class T>
  static constexpr bool Narrow() {
    return sizeof(T) < sizeof(int32_t) || (sizeof(T) == sizeof(int32_t) && std::is_signed_v<T>);
  }

  TKind kind_;
  int64_t integer_ = 0;
  const String* string_ = nullptr;
  const char16_t* literal_ = u"";
};

// Fmt with each specifier replaced by its argument, in order: "%d" a signed decimal
// integer, "%u" an unsigned one, "%x" hexadecimal, "%s" a string, "%%" a percent sign.
// A specifier may carry an index ("%1:s"), "-" for left justification, a width and a
// precision, each a number or "*" taken from the arguments. EConvertError when an
// argument is missing or of the wrong kind, or the format is malformed.
String Format(const String& Fmt, std::initializer_list<TVarRec> Args);
