// Colours, fonts and bitmaps of the component library.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/rtl/System.h"
#include "platform/win32/Gdi.h"
#include "platform/winapi/Windows.h"

// A pixel position or size worked out in a wider type, held within int32's range: its ends
// stand for what lies beyond.
inline int32_t ClampedPixels(int64_t Value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(Value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// 0x00BBGGRR for a plain colour; the high byte 0xFF marks a system colour (its index below).
using TColor = int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;

constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// Names as a form resource writes them ("clLime", "clWindowText"); false when unknown.
bool IdentToColor(const String& Ident, TColor& Color);

using TFontCharset = uint8_t;
constexpr TFontCharset ANSI_CHARSET = 0;
constexpr TFontCharset DEFAULT_CHARSET = 1;
constexpr TFontCharset SYMBOL_CHARSET = 2;
constexpr TFontCharset OEM_CHARSET = 255;
bool IdentToCharset(const String& Ident, TFontCharset& Charset);

enum class TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
using enum TFontStyle;

// A control's font. Height is in pixels (negative: the character height without the
// internal leading); Size in points at PixelsPerInch.
class TFont : public TObject {
  DECLARE_CLASS(TFont)
 public:
  TFont() = default;
  void Assign(const TFont& Source);

  const String& Name() const { return name_; }
  void SetName(const String& Value) { name_ = Value; }
  int32_t Height() const { return height_; }
  void SetHeight(int32_t Value) { height_ = Value; }
  int32_t Size() const;
  void SetSize(int32_t Value);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles Value) { style_ = Value; }
  TColor Color() const { return color_; }
  void SetColor(TColor Value) { color_ = Value; }
  TFontCharset Charset() const { return charset_; }
  void SetCharset(TFontCharset Value) { charset_ = Value; }
  int32_t PixelsPerInch() const { return pixelsPerInch_; }

 private:
  String name_ = u"Tahoma";
  int32_t height_ = -11;
  TFontStyles style_;
  TColor color_ = clWindowText;
  TFontCharset charset_ = DEFAULT_CHARSET;
  int32_t pixelsPerInch_ = 96;
};

DECLARE_EXCEPTION(EResNotFound, Exception)

// A picture held by the object itself (no GDI handle stays open).
class TBitmap : public TObject {
  DECLARE_CLASS(TBitmap)
 public:
  TBitmap() = default;

  int32_t Width() const { return image_.Width; }
  int32_t Height() const { return image_.Height; }
  int32_t BitsPerPixel() const { return image_.BitsPerPixel; }
  // The colour of the pixel at column x, row y (row 0 at the top); both must be in range.
  TColor Pixel(int32_t x, int32_t y) const;

  // A 24-bit picture of the given size, every pixel Fill.
  void SetSize(int32_t AWidth, int32_t AHeight, TColor Fill = clWhite);
  // Both must be in range.
  void SetPixel(int32_t x, int32_t y, TColor Color);

  // Replaces the picture with the RT_BITMAP resource Name of the module Instance;
  // EResNotFound when the module has no such bitmap, or it cannot be decoded.
  void LoadFromResourceName(HINSTANCE Instance, const String& Name);

 private:
  TGdiImage image_;
};
