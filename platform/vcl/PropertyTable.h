// The properties a class offers the form reader by name (the platform's published
// properties), written out per class since C++ keeps no property information.
#pragma once

#include <any>
#include <array>
#include <functional>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/rtl/System.h"
#include "platform/vcl/FormText.h"

class TPropertyTable;

// A property's value as a form gives it. Each conversion raises EConvertError when the
// value is of another kind.
class TPropertyValue {
 public:
  virtual TValueType Type() const = 0;
  virtual int64_t AsInteger() const = 0;
  virtual bool AsBoolean() const = 0;  // True or False
  virtual String AsString() const = 0;
  virtual String AsIdent() const = 0;
  virtual std::vector<String> AsSet() const = 0;  // the identifiers in brackets
  // The method of the form's root that the identifier names, as TPublished::FindMethod
  // gives it; EConvertError when the root publishes none of that name.
  virtual const std::any& AsMethod() const = 0;
  // Reads each item of a collection, by ItemTable, into the object Add makes for it.
  virtual void ReadCollection(const TPropertyTable& ItemTable,
                              const std::function<TObject&()>& Add) const = 0;

 protected:
  ~TPropertyValue() = default;
};

using TPropertySetter = std::function<void(TObject& Instance, const TPropertyValue& Value)>;

class TPropertyTable {
 public:
  // Name may be dotted ("Font.Name") for a property of an object property.
  void Add(const String& Name, TPropertySetter Setter);
  // Letter case ignored; null when the table has no such property.
  const TPropertySetter* Find(const String& Name) const;

 private:
  std::vector<std::pair<String, TPropertySetter>> entries_;
};

// A class's own properties; FindProperty searches the class and then its ancestors.
void RegisterProperties(TClass Class, TPropertyTable Table);
const TPropertySetter* FindProperty(TClass Class, const String& Name);

// The identifiers of an enumeration as forms write them: specialise with a member
// `static constexpr std::array<std::pair<const char16_t*, E>, N> Values`.
template <class E>
struct TEnumIdents;

template <class E>
E IdentToEnum(const String& Ident) {
  for (const auto& [name, value] : TEnumIdents<E>::Values)
    if (SameText(Ident, name)) return value;
  throw EConvertError(u"Invalid property value " + Ident);
}

namespace property_detail {
template <class T>
struct IsSet : std::false_type {};
template <class E>
struct IsSet<TSet<E>> : std::true_type {
  using Element = E;
};
template <class T>
struct IsMethod : std::false_type {};
template <class... Args>
struct IsMethod<TMethod<Args...>> : std::true_type {};
}  // namespace property_detail

// The value as a V: integers, Booleans, strings, enumerations with TEnumIdents, sets of them,
// and events (bound methods) of the form's root.
template <class V>
V PropertyValueAs(const TPropertyValue& Value) {
  if constexpr (std::is_same_v<V, bool>) {
    return Value.AsBoolean();
  } else if constexpr (std::is_integral_v<V>) {
    static_assert(sizeof(V) < sizeof(int64_t) || std::is_signed_v<V>, "the range must fit in int64_t");
    const int64_t number = Value.AsInteger();
    if (number < static_cast<int64_t>(std::numeric_limits<V>::min()) ||
        number > static_cast<int64_t>(std::numeric_limits<V>::max()))
      throw EConvertError(u"Integer out of range");
    return static_cast<V>(number);
  } else if constexpr (std::is_same_v<V, String>) {
    return Value.AsString();
  } else if constexpr (std::is_enum_v<V>) {
    return IdentToEnum<V>(Value.AsIdent());
  } else if constexpr (property_detail::IsSet<V>::value) {
    V result;
    for (const String& ident : Value.AsSet())
      result.Include(IdentToEnum<typename property_detail::IsSet<V>::Element>(ident));
    return result;
  } else {
    static_assert(property_detail::IsMethod<V>::value, "no conversion of form values to this type");
    const V* method = std::any_cast<V>(&Value.AsMethod());
    if (!method) throw EConvertError(u"Method " + Value.AsIdent() + u" does not fit the event");
    return *method;
  }
}

// Builds the table of class T.
template <class T>
class TPropertiesOf {
 public:
  // Converts the value to the setter's parameter type with PropertyValueAs.
  template <class V>
  TPropertiesOf& Add(const char16_t* Name, void (T::*Setter)(V)) {
    using Plain = std::remove_cvref_t<V>;
    table_.Add(Name, [Setter](TObject& instance, const TPropertyValue& value) {
      (static_cast<T&>(instance).*Setter)(PropertyValueAs<Plain>(value));
    });
    return *this;
  }
  TPropertiesOf& Add(const char16_t* Name, void (*Setter)(T& Instance, const TPropertyValue& Value)) {
    table_.Add(Name, [Setter](TObject& instance, const TPropertyValue& value) {
      Setter(static_cast<T&>(instance), value);
    });
    return *this;
  }
  // Both hand the table over; the builder is spent.
  TPropertyTable Table() { return std::move(table_); }
  void Register() { RegisterProperties(T::StaticClass(), std::move(table_)); }

 private:
  TPropertyTable table_;
};
