/*
 * Turns colour and charset names into values, converts font heights between pixels and points, and
 * holds bitmaps as plain pixel arrays. The name lookups share one linear table search. A bitmap
 * gets its pixels either from a fill or from a decoded resource, and the pixel methods then work
 * on that copy in memory.
 */
#include "platform/vcl/Graphics.h"

#include <array>
#include <utility>

DEFINE_CLASS(TFont, TObject)
DEFINE_CLASS(TBitmap, TObject)

namespace {

template <class T, size_t N>
bool FindIdent(const std::array<std::pair<const char16_t*, T>, N>& table, const String& ident, T& value) {
  // The match ignores letter case, and value is left untouched when no entry fits, so a caller's
  // default survives.
  for (const auto& [name, entry] : table)
    if (SameText(ident, name)) {
      value = entry;
      return true;
    }
  return false;
}

}  // namespace

bool IdentToColor(const String& Ident, TColor& Color) {
  static constexpr std::array<std::pair<const char16_t*, TColor>, 23> colors{{
      {u"clBlack", clBlack},     {u"clMaroon", clMaroon},       {u"clGreen", clGreen},
      {u"clOlive", clOlive},     {u"clNavy", clNavy},           {u"clPurple", clPurple},
      {u"clTeal", clTeal},       {u"clGray", clGray},           {u"clSilver", clSilver},
      {u"clRed", clRed},         {u"clLime", clLime},           {u"clYellow", clYellow},
      {u"clBlue", clBlue},       {u"clFuchsia", clFuchsia},     {u"clAqua", clAqua},
      {u"clWhite", clWhite},     {u"clWindow", clWindow},       {u"clWindowText", clWindowText},
      {u"clBtnFace", clBtnFace}, {u"clHighlight", clHighlight}, {u"clHighlightText", clHighlightText},
      {u"clNone", clNone},       {u"clDefault", clDefault},
  }};
  return FindIdent(colors, Ident, Color);
}

bool IdentToCharset(const String& Ident, TFontCharset& Charset) {
  static constexpr std::array<std::pair<const char16_t*, TFontCharset>, 4> charsets{{
      {u"ANSI_CHARSET", ANSI_CHARSET},
      {u"DEFAULT_CHARSET", DEFAULT_CHARSET},
      {u"SYMBOL_CHARSET", SYMBOL_CHARSET},
      {u"OEM_CHARSET", OEM_CHARSET},
  }};
  return FindIdent(charsets, Ident, Charset);
}

void TFont::Assign(const TFont& Source) {
  name_ = Source.name_;
  height_ = Source.height_;
  style_ = Source.style_;
  color_ = Source.color_;
  charset_ = Source.charset_;
  // The resolution is copied along with the height, since Size depends on both.
  pixelsPerInch_ = Source.pixelsPerInch_;
}

// Points and pixels convert at PixelsPerInch, rounding half away from zero.
int32_t TFont::Size() const {
  // The sign flips because a negative height stands for a positive point size. Height -11 at 96
  // pixels per inch: 792 + 48 = 840, and 840 / 96 gives 8 points.
  const int64_t scaled = -static_cast<int64_t>(height_) * 72;
  const int64_t half = scaled >= 0 ? pixelsPerInch_ / 2 : -(pixelsPerInch_ / 2);
  return static_cast<int32_t>((scaled + half) / pixelsPerInch_);
}

void TFont::SetSize(int32_t Value) {
  const int64_t scaled = static_cast<int64_t>(Value) * pixelsPerInch_;
  // Half the divisor, with the sign of the value, makes the truncating division round to nearest.
  // 8 points at 96 pixels per inch: 768 + 36 = 804, 804 / 72 gives 11, stored as -11.
  const int64_t half = scaled >= 0 ? 36 : -36;
  height_ = ClampedPixels(-((scaled + half) / 72));
}

TColor TBitmap::Pixel(int32_t x, int32_t y) const {
  return static_cast<TColor>(image_.Pixel(x, y));
}

void TBitmap::SetSize(int32_t AWidth, int32_t AHeight, TColor Fill) {
  image_.Width = AWidth;
  image_.Height = AHeight;
  image_.BitsPerPixel = 24;
  image_.Pixels.assign(static_cast<size_t>(AWidth) * static_cast<size_t>(AHeight),
                       static_cast<COLORREF>(Fill));
}

void TBitmap::SetPixel(int32_t x, int32_t y, TColor Color) {
  // Rows lie one after another from the top: in a picture 16 wide, column 3 of row 2 is element
  // 35. Nothing is checked here, so the caller must keep x and y in range.
  image_.Pixels[static_cast<size_t>(y) * static_cast<size_t>(image_.Width) + static_cast<size_t>(x)] =
      static_cast<COLORREF>(Color);
}

void TBitmap::LoadFromResourceName(HINSTANCE Instance, const String& Name) {
  const HRSRC info = FindResourceW(Instance, WideText(Name.c_str()), RT_BITMAP);
  const HGLOBAL data = info ? LoadResource(Instance, info) : nullptr;
  // Decoding goes into a local, so a missing or undecodable resource throws with the old picture
  // still in place.
  std::optional<TGdiImage> image;
  if (data) image = DecodeDIB(static_cast<const BYTE*>(LockResource(data)), SizeofResource(Instance, info));
  if (!image) throw EResNotFound(u"Resource " + Name + u" not found");
  image_ = std::move(*image);
}
