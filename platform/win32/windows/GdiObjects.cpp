// Bitmap objects as pictures, through GDI's device-independent bitmaps.
#include <cstring>

#include "platform/win32/Gdi.h"

namespace {

// A top-down 32-bit BGRX layout, the one the pixels are read in.
BITMAPINFO TopDown32(LONG width, LONG height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height marks the rows as top-down; with a positive one row 0 would be the bottom of
  // the picture.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

}  // namespace

// Depth 24 is kept and any other becomes 32. The caller owns the bitmap returned, which is null
// when GDI cannot create it.
HBITMAP CreateBitmapFromImage(TGdiImage Image) {
  const WORD bits = Image.BitsPerPixel == 24 ? 24 : 32;
  BITMAPINFO info = TopDown32(Image.Width, Image.Height);
  info.bmiHeader.biBitCount = bits;
  void* pixels = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (!bitmap) return nullptr;
  // Rows are padded to whole DWORDs: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 * 4 = 12
  // bytes for 9 bytes of colour.
  const size_t stride = (static_cast<size_t>(Image.Width) * bits + 31) / 32 * 4;
  auto* rows = static_cast<BYTE*>(pixels);
  for (LONG y = 0; y < Image.Height; ++y) {
    BYTE* out = rows + stride * static_cast<size_t>(y);
    for (LONG x = 0; x < Image.Width; ++x, out += bits / 8) {
      const COLORREF colour = Image.Pixel(x, y);
      out[0] = GetBValue(colour);
      out[1] = GetGValue(colour);
      out[2] = GetRValue(colour);
    }
  }
  return bitmap;
}

std::optional<TGdiImage> GetBitmapImage(HBITMAP Bitmap) {
  BITMAP header{};
  if (!Bitmap || GetObjectType(Bitmap) != OBJ_BITMAP || !GetObjectW(Bitmap, sizeof header, &header))
    return std::nullopt;
  // Records the bitmap's own depth, although the pixels are fetched as 32-bit whatever it is.
  TGdiImage image{header.bmWidth, header.bmHeight, header.bmBitsPixel, {}};
  std::vector<DWORD> bgrx(static_cast<size_t>(image.Width) * image.Height);
  BITMAPINFO info = TopDown32(image.Width, image.Height);
  const HDC dc = CreateCompatibleDC(nullptr);
  const int rows =
      GetDIBits(dc, Bitmap, 0, static_cast<UINT>(image.Height), bgrx.data(), &info, DIB_RGB_COLORS);
  DeleteDC(dc);
  // A partial read counts as failure, so no half-filled picture gets out.
  if (rows != image.Height) return std::nullopt;
  image.Pixels.reserve(bgrx.size());
  // BGRX read as a DWORD has red at bits 16 to 23, while COLORREF has it lowest: 0x00123456
  // becomes 0x00563412.
  for (const DWORD pixel : bgrx)
    image.Pixels.push_back(RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF));
  return image;
}
