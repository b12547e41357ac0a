#include "platform/rtl/System.h"

#include <cassert>
#include <cstdio>
#include <mutex>

String GUIDToString(const TGUID& guid) {
  char text[39];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.D1, guid.D2,
                guid.D3, guid.D4[0], guid.D4[1], guid.D4[2], guid.D4[3], guid.D4[4], guid.D4[5], guid.D4[6],
                guid.D4[7]);
  return Utf8ToString(text);
}

void RaiseIntfCastError(const TGUID& iid) {
  throw EIntfCastError(u"Interface not supported: " + GUIDToString(iid));
}

void RaiseInvalidCast() {
  throw EInvalidCast(u"Invalid class typecast");
}

bool TMetaClass::InheritsFrom(const TMetaClass* other) const {
  for (const TMetaClass* cls = this; cls; cls = cls->Parent)
    if (cls == other) return true;
  return false;
}

TClass TObject::StaticClass() {
  static const TMetaClass meta{u"TObject", nullptr, nullptr};
  return &meta;
}

DEFINE_CLASS(TInterfacedObject, TObject)

// An intrusive list under a lock: joining and leaving cost no allocation.
class TLiveObjectList {
 public:
  static void Join(TInterfacedObject* object) {
    const std::lock_guard guard(lock_);
    object->prevLive_ = last_;
    (last_ ? last_->nextLive_ : first_) = object;
    last_ = object;
    ++count_;
  }
  static void Leave(TInterfacedObject* object) {
    const std::lock_guard guard(lock_);
    (object->prevLive_ ? object->prevLive_->nextLive_ : first_) = object->nextLive_;
    (object->nextLive_ ? object->nextLive_->prevLive_ : last_) = object->prevLive_;
    --count_;
  }
  static std::vector<const TInterfacedObject*> Snapshot() {
    const std::lock_guard guard(lock_);
    std::vector<const TInterfacedObject*> objects;
    objects.reserve(count_);
    for (const TInterfacedObject* object = first_; object; object = object->nextLive_)
      objects.push_back(object);
    return objects;
  }
  static size_t Count() {
    const std::lock_guard guard(lock_);
    return count_;
  }

 private:
  static inline std::mutex lock_;
  static inline TInterfacedObject* first_ = nullptr;
  static inline TInterfacedObject* last_ = nullptr;
  static inline size_t count_ = 0;
};

std::vector<const TInterfacedObject*> LiveInterfacedObjects() {
  return TLiveObjectList::Snapshot();
}

size_t LiveInterfacedObjectCount() {
  return TLiveObjectList::Count();
}

TInterfacedObject::TInterfacedObject() {
  TLiveObjectList::Join(this);
}

TInterfacedObject::~TInterfacedObject() {
  // A counted object may only go at its last release (or before it was ever referenced).
  assert(refCount_ == 0);
  TLiveObjectList::Leave(this);
}

int32_t TInterfacedObject::ReleaseCount() {
  assert(refCount_ > 0);
  const int32_t remaining = --refCount_;
  if (remaining == 0) {
    struct TDeleter {
      TInterfacedObject* Object;
      ~TDeleter() { delete Object; }
    } deleter{this};
    BeforeDestruction();
  }
  return remaining;
}

Exception::Exception(String Message) : message_(std::move(Message)), what_(StringToUtf8(message_)) {}

void RaiseListIndexError(int64_t Index) {
  throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
}

String IntToStr(int64_t Value) {
  return Utf8ToString(std::to_string(Value));
}

String Utf8ToString(std::string_view text) {
  String result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    char32_t cp = 0xFFFD;
    size_t length = 1;
    if (byte < 0x80) {
      cp = byte;
    } else if ((byte >> 5) == 0x6 || (byte >> 4) == 0xE || (byte >> 3) == 0x1E) {
      length = (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : 4;
      char32_t value = byte & (0x3F >> (length - 1));
      bool valid = i + length <= text.size();
      for (size_t k = 1; valid && k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        valid = (next & 0xC0) == 0x80;
        value = (value << 6) | (next & 0x3F);
      }
      if (valid)
        cp = value;
      else
        length = 1;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      result += static_cast<char16_t>(0xD800 + (cp >> 10));
      result += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      result += static_cast<char16_t>(cp);
    }
    i += length;
  }
  return result;
}

std::string StringToUtf8(const String& text) {
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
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

String AsciiLowerCase(const String& text) {
  String result = text;
  for (char16_t& c : result)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + (u'a' - u'A'));
  return result;
}

bool SameText(const String& a, const String& b) {
  return AsciiLowerCase(a) == AsciiLowerCase(b);
}
