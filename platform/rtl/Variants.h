// Variants: a value whose type is known only at run time, as project options report them.
#pragma once

#include <variant>

#include "platform/rtl/System.h"

DECLARE_EXCEPTION(EVariantError, Exception)

enum class TVarType { varEmpty, varNull, varBoolean, varInteger, varDouble, varString };

class Variant {
 public:
  Variant() = default;  // empty (unassigned)
  Variant(bool Value) : value_(Value) {}
  Variant(int32_t value) : value_(static_cast<int64_t>(value)) {}
  Variant(int64_t value) : value_(value) {}
  Variant(double Value) : value_(Value) {}
  Variant(String Value) : value_(std::move(Value)) {}
  Variant(const char16_t* value) : value_(String(value)) {}
  static Variant Null();

  TVarType VarType() const { return static_cast<TVarType>(value_.index()); }
  bool IsEmpty() const { return VarType() == TVarType::varEmpty; }
  bool IsNull() const { return VarType() == TVarType::varNull; }

  // Conversions as the platform's variants make them; EVariantError when there is none.
  bool AsBoolean() const;
  int64_t AsInteger() const;
  double AsDouble() const;
  String AsString() const;

  friend bool operator==(const Variant&, const Variant&) = default;

 private:
  struct NullValue {
    friend bool operator==(NullValue, NullValue) = default;
  };
  std::variant<std::monostate, NullValue, bool, int64_t, double, String> value_;
};
