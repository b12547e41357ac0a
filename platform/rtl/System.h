// The run-time library's core: UTF-16 strings, GUIDs, the interface object model,
// run-time class information, bound methods and the exception hierarchy.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

using String = std::u16string;
// 32 bits; Windows declares it as long, which is 32 bits there.
using HRESULT = std::conditional_t<sizeof(long) == 4, long, int32_t>;
using Pointer = void*;

constexpr HRESULT S_OK = 0;
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);

// ---------------------------------------------------------------------------
// GUIDs

struct TGUID {
  uint32_t D1;
  uint16_t D2;
  uint16_t D3;
  uint8_t D4[8];

  friend constexpr bool operator==(const TGUID&, const TGUID&) = default;
};

// The value of a hexadecimal digit of either letter case; -1 for any other character.
constexpr int HexDigitValue(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return -1;
}

namespace guid_detail {
consteval uint32_t HexDigit(char C) {
  const int value = HexDigitValue(C);
  if (value < 0) throw "invalid hex digit in GUID";
  return static_cast<uint32_t>(value);
}
consteval uint32_t Hex(const char* Text, int First, int Count) {
  uint32_t value = 0;
  for (int i = 0; i < Count; ++i) value = value * 16 + HexDigit(Text[First + i]);
  return value;
}
}  // namespace guid_detail

// Parses the registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" at compile time.
consteval TGUID StringToGUID(const char (&Text)[39]) {
  using guid_detail::Hex;
  if (Text[0] != '{' || Text[9] != '-' || Text[14] != '-' || Text[19] != '-' || Text[24] != '-' ||
      Text[37] != '}')
    throw "malformed GUID";
  return TGUID{Hex(Text, 1, 8),
               static_cast<uint16_t>(Hex(Text, 10, 4)),
               static_cast<uint16_t>(Hex(Text, 15, 4)),
               {static_cast<uint8_t>(Hex(Text, 20, 2)), static_cast<uint8_t>(Hex(Text, 22, 2)),
                static_cast<uint8_t>(Hex(Text, 25, 2)), static_cast<uint8_t>(Hex(Text, 27, 2)),
                static_cast<uint8_t>(Hex(Text, 29, 2)), static_cast<uint8_t>(Hex(Text, 31, 2)),
                static_cast<uint8_t>(Hex(Text, 33, 2)), static_cast<uint8_t>(Hex(Text, 35, 2))}};
}

String GUIDToString(const TGUID& Guid);

// ---------------------------------------------------------------------------
// Interfaces. Every interface type names its GUID (IID) and its base interface (Base), so
// a query for any interface up the chain is answered by the object that implements it.

struct IInterface {
  static constexpr TGUID IID = StringToGUID("{00000000-0000-0000-C000-000000000046}");
  using Base = void;

  // On success *Obj holds an added reference that the caller owns.
  virtual HRESULT QueryInterface(const TGUID& IID, void** Obj) = 0;
  virtual int32_t _AddRef() = 0;
  virtual int32_t _Release() = 0;

 protected:
  ~IInterface() = default;
};

template <class I>
concept Interface = std::is_base_of_v<IInterface, I> && requires { I::IID; };

// The one counted reference: copying adds a reference, destruction releases it. The last
// release runs the object's BeforeDestruction: reset() and assignment pass its error on, the
// destructor cannot, so a reference whose release may fail is dropped with reset().
template <class I>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Adds a reference to Obj (a new TInterfacedObject starts with none).
  explicit ComPtr(I* Obj) : p_(Obj) {
    if (p_) p_->_AddRef();
  }
  ComPtr(const ComPtr& Other) : ComPtr(Other.p_) {}
  ComPtr(ComPtr&& Other) noexcept : p_(std::exchange(Other.p_, nullptr)) {}
  template <class J>
    requires std::is_convertible_v<J*, I*>
  ComPtr(const ComPtr<J>& Other) : ComPtr(static_cast<I*>(Other.get())) {}
  template <class J>
    requires std::is_convertible_v<J*, I*>
  ComPtr(ComPtr<J>&& Other) noexcept : p_(Other.Detach()) {}
  ~ComPtr() { reset(); }

  ComPtr& operator=(ComPtr Other) {
    std::swap(p_, Other.p_);
    Other.reset();
    return *this;
  }

  // Takes over a reference the caller already owns, such as a QueryInterface result.
  static ComPtr Attach(I* Obj) {
    ComPtr result;
    result.p_ = Obj;
    return result;
  }
  I* Detach() { return std::exchange(p_, nullptr); }

  void reset() {
    if (I* old = std::exchange(p_, nullptr)) old->_Release();
  }
  I* get() const { return p_; }
  I* operator->() const { return p_; }
  I& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

  friend bool operator==(const ComPtr& A, const ComPtr& B) { return A.p_ == B.p_; }
  friend bool operator==(const ComPtr& A, std::nullptr_t) { return A.p_ == nullptr; }

 private:
  I* p_ = nullptr;
};

namespace intf_detail {
template <class J>
bool MatchChain(J* AsJ, const TGUID& IID, void** Obj) {
  if (J::IID == IID) {
    *Obj = AsJ;
    return true;
  }
  if constexpr (std::is_same_v<typename J::Base, void>)
    return false;
  else
    return MatchChain<typename J::Base>(static_cast<typename J::Base*>(AsJ), IID, Obj);
}
}  // namespace intf_detail

// Answers a query for any interface in Is or up their base chains, with no reference added.
// For IInterface itself the first interface's base is given, so identity is stable.
template <class... Is, class Self>
bool GetInterfaceOf(Self* Object, const TGUID& IID, void** Obj) {
  return (intf_detail::MatchChain<Is>(static_cast<Is*>(Object), IID, Obj) || ...);
}

// The test that skips: an empty reference when Obj is empty or does not offer I.
template <Interface I>
ComPtr<I> Supports(IInterface* Obj) {
  void* out = nullptr;
  if (!Obj || Obj->QueryInterface(I::IID, &out) != S_OK || !out) return {};
  return ComPtr<I>::Attach(static_cast<I*>(out));
}
template <Interface I, class J>
ComPtr<I> Supports(const ComPtr<J>& Obj) {
  return Supports<I>(static_cast<IInterface*>(Obj.get()));
}

[[noreturn]] void RaiseIntfCastError(const TGUID& IID);

// The cast that fails with the platform's error (EIntfCastError); an empty reference
// casts to an empty reference, as the platform's `as` does.
template <Interface I>
ComPtr<I> As(IInterface* Obj) {
  if (!Obj) return {};
  ComPtr<I> result = Supports<I>(Obj);
  if (!result) RaiseIntfCastError(I::IID);
  return result;
}
template <Interface I, class J>
ComPtr<I> As(const ComPtr<J>& Obj) {
  return As<I>(static_cast<IInterface*>(Obj.get()));
}

// ---------------------------------------------------------------------------
// Run-time class information (the platform's TClass).

class TObject;
class TComponent;

struct TMetaClass {
  const char16_t* Name;
  const TMetaClass* Parent;
  // Creates an instance for classes with a virtual component constructor; else null.
  TComponent* (*CreateComponent)(TComponent* AOwner) = nullptr;

  bool InheritsFrom(const TMetaClass* Other) const;
};
using TClass = const TMetaClass*;

// Declares a class's run-time information; DEFINE_CLASS in exactly one .cpp of the
// binary that owns the class gives it one identity across libraries.
#define DECLARE_CLASS(Class)                                   \
 public:                                                       \
  static TClass StaticClass();                                 \
  TClass ClassType() const override { return StaticClass(); } \
                                                               \
 private:

#define DEFINE_CLASS(Class, ParentClass)                                              \
  TClass Class::StaticClass() {                                                       \
    static const TMetaClass meta{u"" #Class, ParentClass::StaticClass(), nullptr}; \
    return &meta;                                                                     \
  }

#define DEFINE_COMPONENT_CLASS(Class, ParentClass)                                     \
  TClass Class::StaticClass() {                                                        \
    static const TMetaClass meta{u"" #Class, ParentClass::StaticClass(),               \
                                 [](TComponent* owner) -> TComponent* { return new Class(owner); }}; \
    return &meta;                                                                      \
  }

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
  // Runs before a counted object is destroyed at its last release. Work of destruction
  // that may fail (a save at shut-down) goes here: its error reaches whoever released the
  // object, which is destroyed all the same.
  virtual void BeforeDestruction() {}

  static TClass StaticClass();
  virtual TClass ClassType() const { return StaticClass(); }
  String ClassName() const { return ClassType()->Name; }
  bool InheritsFrom(TClass AClass) const { return ClassType()->InheritsFrom(AClass); }
};

[[noreturn]] void RaiseInvalidCast();

// The platform's checked class cast: an empty object casts to empty, an object of another
// class raises EInvalidCast.
template <class T>
T* CheckedCast(TObject* Obj) {
  if (!Obj) return nullptr;
  if (!Obj->InheritsFrom(T::StaticClass())) RaiseInvalidCast();
  return static_cast<T*>(Obj);
}

// ---------------------------------------------------------------------------
// Bound methods (the platform's "procedure of object"): a method called on the object it is
// bound to; empty when unset.

template <class... Args>
class TMethod {
 public:
  TMethod() = default;
  template <class C>
  TMethod(C* Obj, void (C::*Method)(Args...))
      : call_([Obj, Method](Args... args) { (Obj->*Method)(args...); }) {}

  explicit operator bool() const { return static_cast<bool>(call_); }
  void operator()(Args... args) const {
    if (call_) call_(args...);
  }
 private:
  std::function<void(Args...)> call_;
};

using TNotifyEvent = TMethod<TObject*>;

// ---------------------------------------------------------------------------
// Sets of a small enumeration, held in one byte: bit i for the member of ordinal i.

template <class E>
  requires std::is_enum_v<E>
class TSet {
 public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> Members) {
    for (E member : Members) Include(member);
  }
  static constexpr TSet FromByte(uint8_t Bits) {
    TSet result;
    result.bits_ = Bits;
    return result;
  }
  constexpr uint8_t Byte() const { return bits_; }
  constexpr bool Contains(E Member) const { return (bits_ >> Ordinal(Member)) & 1u; }
  constexpr void Include(E Member) { bits_ = static_cast<uint8_t>(bits_ | (1u << Ordinal(Member))); }
  constexpr void Exclude(E Member) { bits_ = static_cast<uint8_t>(bits_ & ~(1u << Ordinal(Member))); }
  friend constexpr bool operator==(TSet, TSet) = default;

 private:
  static constexpr unsigned Ordinal(E Member) { return static_cast<unsigned>(Member); }
  uint8_t bits_ = 0;
};

// ---------------------------------------------------------------------------
// Reference-counted objects: created with no references, destroyed at the last release.

class TInterfacedObject : public TObject {
  DECLARE_CLASS(TInterfacedObject)
 public:
  int32_t RefCount() const { return refCount_; }

 protected:
  TInterfacedObject();
  ~TInterfacedObject() override;
  int32_t AddRefCount() { return ++refCount_; }
  int32_t ReleaseCount();

 private:
  int32_t refCount_ = 0;
};

// A counted object implementing the interfaces Is.
template <Interface... Is>
class TInterfaced : public TInterfacedObject, public Is... {
 public:
  HRESULT QueryInterface(const TGUID& IID, void** Obj) override {
    if (GetInterfaceOf<Is...>(this, IID, Obj)) {
      AddRefCount();
      return S_OK;
    }
    *Obj = nullptr;
    return E_NOINTERFACE;
  }
  int32_t _AddRef() override { return AddRefCount(); }
  int32_t _Release() override { return ReleaseCount(); }
};

// ---------------------------------------------------------------------------
// Exceptions: the platform's errors all derive from Exception.

class Exception : public std::exception {
 public:
  explicit Exception(String Message);
  const String& Message() const { return message_; }
  virtual String ClassName() const { return u"Exception"; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  String message_;
  std::string what_;
};

#define DECLARE_EXCEPTION(Class, ParentClass)                \
  class Class : public ParentClass {                         \
   public:                                                   \
    using ParentClass::ParentClass;                          \
    String ClassName() const override { return u"" #Class; } \
  };

DECLARE_EXCEPTION(EIntfCastError, Exception)
DECLARE_EXCEPTION(EInvalidCast, Exception)
DECLARE_EXCEPTION(EConvertError, Exception)
DECLARE_EXCEPTION(EInvalidOperation, Exception)
DECLARE_EXCEPTION(EListError, Exception)
// "List index out of bounds (INDEX)", as every list of the platform raises it.
[[noreturn]] void RaiseListIndexError(int64_t Index);

// ---------------------------------------------------------------------------
// Text helpers used across the platform.

// Text from UTF-8 by the strict rule: a byte that starts no well-formed sequence (a stray
// continuation, a cut sequence, an overlong form, a surrogate, beyond U+10FFFF) becomes U+FFFD.
String Utf8ToString(std::string_view Text);
// An unpaired surrogate, which has no UTF-8 form, becomes U+FFFD.
std::string StringToUtf8(const String& Text);
// The offset of the first byte of Text that Utf8ToString would replace, or npos.
size_t FirstInvalidUtf8(std::string_view Text);
// The length of the well-formed UTF-8 sequence at Text[At], its code point in Cp; 0 when none
// starts there.
size_t Utf8SequenceAt(std::string_view Text, size_t At, char32_t& Cp);

// UTF-16's surrogates: a high one and the low one after it stand for one character; apart,
// neither is a character.
constexpr bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
constexpr bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
// The index of the first surrogate of Text that is no half of a pair, or npos.
size_t FirstUnpairedSurrogate(std::u16string_view Text);
// Appends a character as UTF-16: one unit, or a surrogate pair beyond U+FFFF.
inline void AppendUtf16(char32_t C, String& Out) {
  if (C < 0x10000) {
    Out += static_cast<char16_t>(C);
    return;
  }
  C -= 0x10000;
  Out += static_cast<char16_t>(0xD800 + (C >> 10));
  Out += static_cast<char16_t>(0xDC00 + (C & 0x3FF));
}
// ASCII letter case: only A to Z and a to z change, so every other character of a text, of
// any code page or UTF-16 alike, keeps its value.
template <class Char>
constexpr Char AsciiLower(Char C) {
  return C >= 'A' && C <= 'Z' ? static_cast<Char>(C + ('a' - 'A')) : C;
}
template <class Char>
constexpr Char AsciiUpper(Char C) {
  return C >= 'a' && C <= 'z' ? static_cast<Char>(C - ('a' - 'A')) : C;
}
String AsciiLowerCase(const String& Text);
bool SameText(const String& A, const String& B);  // ASCII letter case ignored
String IntToStr(int64_t Value);
