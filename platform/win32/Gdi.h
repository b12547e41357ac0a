// GDI bitmaps as pictures: device-independent bitmaps (DIB) decoded, and bitmap objects
// (HBITMAP, freed by DeleteObject) made from pictures and read back as pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/winapi/Windows.h"

// A decoded picture: Pixels holds Width * Height colours, top row first.
struct TGdiImage {
  LONG Width = 0;
  LONG Height = 0;
  WORD BitsPerPixel = 0;
  std::vector<COLORREF> Pixels;

  COLORREF Pixel(LONG X, LONG Y) const { return Pixels[static_cast<size_t>(Y) * Width + X]; }
};

// Decodes a packed DIB (BITMAPINFOHEADER or a later header, palette, bits): uncompressed
// 1, 4, 8, 24 or 32 bits per pixel, bottom-up or top-down. Empty for anything else,
// whatever the bytes.
std::optional<TGdiImage> DecodeDIB(const BYTE* Data, size_t Size);

// A new bitmap object holding the picture; the caller owns it (DeleteObject).
HBITMAP CreateBitmapFromImage(TGdiImage Image);

// A copy of a live bitmap's picture; empty for a handle that is no live bitmap.
std::optional<TGdiImage> GetBitmapImage(HBITMAP Bitmap);
