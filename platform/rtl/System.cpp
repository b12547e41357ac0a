#include "platform/rtl/System.h"

#include <cassert>
#include <cstdio>

#include "platform/rtl/PlatformHost.h"

String GUIDToString(const TGUID& Guid) {
  char text[39];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", Guid.D1, Guid.D2,
                Guid.D3, Guid.D4[0], Guid.D4[1], Guid.D4[2], Guid.D4[3], Guid.D4[4], Guid.D4[5], Guid.D4[6],
                Guid.D4[7]);
  return Utf8ToString(text);
}

void RaiseIntfCastError(const TGUID& IID) {
  throw EIntfCastError(u"Interface not supported: " + GUIDToString(IID));
}

void RaiseInvalidCast() {
  throw EInvalidCast(u"Invalid class typecast");
}

bool TMetaClass::InheritsFrom(const TMetaClass* Other) const {
  for (const TMetaClass* cls = this; cls; cls = cls->Parent)
    if (cls == Other) return true;
  return false;
}

// Written out because the root has no parent to give DEFINE_CLASS. Its null Parent ends the walk
// in InheritsFrom.
TClass TObject::StaticClass() {
  static const TMetaClass meta{u"TObject", nullptr, nullptr};
  return &meta;
}

DEFINE_CLASS(TInterfacedObject, TObject)

TInterfacedObject::TInterfacedObject() {
  TellObjectMade(TPlatformObject::poInterfaced, this);
}

TInterfacedObject::~TInterfacedObject() {
  // A counted object may only go at its last release (or before it was ever referenced).
  assert(refCount_ == 0);
  TellObjectFreed(TPlatformObject::poInterfaced, this);
}

int32_t TInterfacedObject::ReleaseCount() {
  assert(refCount_ > 0);
  const int32_t remaining = --refCount_;
  if (remaining == 0) {
    // The guard deletes the object when the block is left, even if BeforeDestruction throws, so
    // the error reaches the releaser and the object still goes.
    struct TDeleter {
      TInterfacedObject* Object;
      ~TDeleter() { delete Object; }
    } deleter{this};
    BeforeDestruction();
  }
  // The object may be gone by now, so only the local copy of the count is read.
  return remaining;
}

// Converts message_, not the parameter, which has been moved from by then. This depends on
// message_ being declared before what_.
Exception::Exception(String Message) : message_(std::move(Message)), what_(StringToUtf8(message_)) {}

void RaiseListIndexError(int64_t Index) {
  throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
}

String IntToStr(int64_t Value) {
  return Utf8ToString(std::to_string(Value));
}

// Needs at < text.size(). Cp may hold a partial value when the result is 0, so test the length
// first.
size_t Utf8SequenceAt(std::string_view text, size_t at, char32_t& cp) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) {
    cp = lead;
    return 1;
  }
  const size_t length = (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || at + length > text.size()) return 0;
  // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E2 82
  // AC starts with 2, becomes 0x82, then 0x20AC.
  cp = lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (next & 0x3F);
  }
  // Indexed by length, the smallest code point that needs that many bytes. C0 80 decodes to 0,
  // below 0x80, and is refused as overlong.
  constexpr char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < shortest[length] || cp > 0x10FFFF || IsSurrogate(cp)) return 0;
  return length;
}

String Utf8ToString(std::string_view Text) {
  String result;
  result.reserve(Text.size());
  for (size_t i = 0; i < Text.size();) {
    char32_t cp = 0;
    const size_t length = Utf8SequenceAt(Text, i, cp);
    if (length == 0) cp = 0xFFFD;
    AppendUtf16(cp, result);
    i += length == 0 ? 1 : length;
  }
  return result;
}

size_t FirstInvalidUtf8(std::string_view Text) {
  for (size_t i = 0; i < Text.size();) {
    char32_t cp = 0;
    const size_t length = Utf8SequenceAt(Text, i, cp);
    if (length == 0) return i;
    i += length;
  }
  return std::string_view::npos;
}

size_t FirstUnpairedSurrogate(std::u16string_view Text) {
  for (size_t i = 0; i < Text.size(); ++i) {
    // A whole pair is stepped over together; otherwise its low half would be reported as unpaired
    // on the next turn.
    if (IsHighSurrogate(Text[i]) && i + 1 < Text.size() && IsLowSurrogate(Text[i + 1]))
      ++i;
    else if (IsSurrogate(Text[i]))
      return i;
  }
  return std::u16string_view::npos;
}

std::string StringToUtf8(const String& Text) {
  std::string result;
  result.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    char32_t cp = Text[i];
    if (IsHighSurrogate(cp) && i + 1 < Text.size() && IsLowSurrogate(Text[i + 1])) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (Text[i + 1] - 0xDC00);
      ++i;
    } else if (IsSurrogate(cp)) {
      cp = 0xFFFD;  // an unpaired surrogate has no UTF-8 form
    }
    if (cp < 0x80) {
      result += static_cast<char>(cp);
    } else if (cp < 0x800) {
      result += static_cast<char>(0xC0 | (cp >> 6));
      result += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      result += static_cast<char>(0xE0 | (cp >> 12));
      result += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      result += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      result += static_cast<char>(0xF0 | (cp >> 18));
      result += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      result += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      result += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return result;
}

String AsciiLowerCase(const String& Text) {
  String result = Text;
  for (char16_t& c : result) c = AsciiLower(c);
  return result;
}

bool SameText(const String& A, const String& B) {
  return AsciiLowerCase(A) == AsciiLowerCase(B);
}
