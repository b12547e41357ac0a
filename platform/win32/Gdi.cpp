#include "platform/win32/Gdi.h"

#include "platform/rtl/LittleEndian.h"

namespace {

constexpr size_t kInfoHeaderSize = 40;

COLORREF FromBgr(const BYTE* p) {
  return RGB(p[2], p[1], p[0]);
}

}  // namespace

std::optional<TGdiImage> DecodeDIB(const BYTE* Data, size_t Size) {
  if (!Data || Size < kInfoHeaderSize) return std::nullopt;
  const DWORD headerSize = DwordAt(Data);
  const auto width = static_cast<LONG>(DwordAt(Data + 4));
  const auto rawHeight = static_cast<LONG>(DwordAt(Data + 8));
  const WORD planes = WordAt(Data + 12);
  const WORD bits = WordAt(Data + 14);
  const DWORD compression = DwordAt(Data + 16);
  const DWORD colorsUsed = DwordAt(Data + 32);
  if (headerSize < kInfoHeaderSize || headerSize > Size || planes != 1 || compression != BI_RGB)
    return std::nullopt;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
  // Negative height: the rows are stored top-down.
  if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) return std::nullopt;
  // Negating cannot overflow, since INT32_MIN was refused above.
  const LONG height = rawHeight < 0 ? -rawHeight : rawHeight;
  if (width > 0x8000 || height > 0x8000) return std::nullopt;

  // Deeper pictures may carry a colour table too, which the bits follow.
  const size_t paletteCount = colorsUsed ? colorsUsed : bits > 8 ? 0 : size_t{1} << bits;
  if (bits <= 8 && paletteCount > (size_t{1} << bits)) return std::nullopt;
  const size_t paletteOffset = headerSize;
  // Dividing the space left, rather than multiplying the count, keeps a huge colorsUsed from
  // overflowing.
  if ((Size - paletteOffset) / 4 < paletteCount) return std::nullopt;
  const size_t bitsOffset = paletteOffset + paletteCount * 4;
  // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 * 4 = 16
  // bytes.
  const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  if ((Size - bitsOffset) / stride < static_cast<size_t>(height)) return std::nullopt;

  TGdiImage image{width, height, bits, {}};
  image.Pixels.reserve(static_cast<size_t>(width) * height);
  for (LONG y = 0; y < height; ++y) {
    // Bottom-up with height 3, y = 0 reads stored row 2.
    const LONG stored = rawHeight < 0 ? y : height - 1 - y;
    const BYTE* row = Data + bitsOffset + stride * static_cast<size_t>(stored);
    for (LONG x = 0; x < width; ++x) {
      if (bits == 24 || bits == 32) {
        image.Pixels.push_back(FromBgr(row + static_cast<size_t>(x) * (bits / 8)));
        continue;
      }
      const size_t bitIndex = static_cast<size_t>(x) * bits;
      // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by 0.
      const unsigned index = (row[bitIndex / 8] >> (8 - bits - bitIndex % 8)) & ((1u << bits) - 1);
      // An index past a short palette shows black.
      image.Pixels.push_back(index < paletteCount ? FromBgr(Data + paletteOffset + index * 4) : RGB(0, 0, 0));
    }
  }
  return image;
}
