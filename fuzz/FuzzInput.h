// Fields taken one after another from a fuzzer's input; past its end they read as zero, so
// every input makes a case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/rtl/System.h"

class TFuzzInput {
 public:
  TFuzzInput(const uint8_t* Data, size_t Size) : data_(Data), size_(Size) {}

  template <class T>
  T Take() {
    T value{};
    const size_t count = std::min(sizeof value, size_ - at_);
    std::memcpy(&value, data_ + at_, count);
    at_ += count;
    return value;
  }
  // Up to Count bytes.
  std::string_view Bytes(size_t Count) {
    const size_t count = std::min(Count, size_ - at_);
    const std::string_view bytes(reinterpret_cast<const char*>(data_ + at_), count);
    at_ += count;
    return bytes;
  }
  // The bytes up to the next NUL, which is skipped, or to the end.
  std::string_view Field() {
    const std::string_view rest(reinterpret_cast<const char*>(data_ + at_), size_ - at_);
    const size_t end = rest.find('\0');
    if (end == std::string_view::npos) return Rest();
    at_ += end + 1;
    return rest.substr(0, end);
  }
  std::string_view Rest() { return Bytes(size_ - at_); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Bytes taken as UTF-16 code units, little-endian; a last odd byte is dropped.
inline String Utf16Of(std::string_view bytes) {
  String text(bytes.size() / 2, u'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * 2);
  return text;
}

// A finding the sanitizers would not see: a broken promise of the code under test.
#define FUZZ_CHECK(condition)                                                        \
  do {                                                                               \
    if (!(condition)) {                                                              \
      __builtin_printf("%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      __builtin_trap();                                                              \
    }                                                                                \
  } while (false)
