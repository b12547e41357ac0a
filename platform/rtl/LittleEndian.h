// Numbers as the resource, bitmap and registry formats store them: little-endian whatever the
// machine, and DWORD-aligned where a format pads to the next four bytes.
#pragma once

#include <cstddef>

#include "platform/winapi/Windows.h"

// The caller checks that the two or four bytes at p lie within its data.
inline WORD WordAt(const BYTE* P) {
  return static_cast<WORD>(P[0] | (P[1] << 8));
}
inline DWORD DwordAt(const BYTE* P) {
  return WordAt(P) | (static_cast<DWORD>(WordAt(P + 2)) << 16);
}
inline void PutWordAt(BYTE* P, WORD Value) {
  P[0] = static_cast<BYTE>(Value & 0xFF);
  P[1] = static_cast<BYTE>(Value >> 8);
}

constexpr size_t AlignDword(size_t Offset) {
  return (Offset + 3) & ~size_t{3};
}
