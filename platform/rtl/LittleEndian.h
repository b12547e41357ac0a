// Numbers as the resource, bitmap and registry formats store them: little-endian whatever the
// machine, and DWORD-aligned where a format pads to the next four bytes.
#pragma once

#include <cstddef>

#include "platform/winapi/Windows.h"

// The caller checks that the two or four bytes at p lie within its data.
inline WORD WordAt(const BYTE* p) {
  return static_cast<WORD>(p[0] | (p[1] << 8));
}
inline DWORD DwordAt(const BYTE* p) {
  return WordAt(p) | (static_cast<DWORD>(WordAt(p + 2)) << 16);
}
inline void PutWordAt(BYTE* p, WORD value) {
  p[0] = static_cast<BYTE>(value & 0xFF);
  p[1] = static_cast<BYTE>(value >> 8);
}

constexpr size_t AlignDword(size_t offset) {
  return (offset + 3) & ~size_t{3};
}
