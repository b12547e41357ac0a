// GDI bitmap objects off Windows: a bitmap is a picture held by the platform behind an
// HBITMAP, created from a device-independent bitmap (DIB) and freed by DeleteObject.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/win32/Windows.h"

using COLORREF = DWORD;  // 0x00BBGGRR

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}

// A decoded picture: Pixels holds Width * Height colours, top row first.
struct TGdiImage {
  LONG Width = 0;
  LONG Height = 0;
  WORD BitsPerPixel = 0;
  std::vector<COLORREF> Pixels;

  COLORREF Pixel(LONG x, LONG y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
};

// Decodes a packed DIB (BITMAPINFOHEADER or a later header, palette, bits): uncompressed
// 1, 4, 8, 24 or 32 bits per pixel, bottom-up or top-down. Empty for anything else,
// whatever the bytes.
std::optional<TGdiImage> DecodeDIB(const BYTE* Data, size_t Size);

// A new bitmap object holding the picture; the caller owns it (DeleteObject).
HBITMAP CreateBitmapFromImage(TGdiImage Image);

// A copy of a live bitmap's picture; empty for a handle that is no live bitmap.
std::optional<TGdiImage> GetBitmapImage(HBITMAP Bitmap);

// Bitmap objects created and not yet deleted, so the host can name leftovers.
size_t LiveBitmapCount();
