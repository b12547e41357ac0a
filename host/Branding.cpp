/*
 * Keeps the splash screen and About box entries that plug-ins register, and draws a list of such
 * entries as an SVG picture. Both services take over the bitmap handed in with an entry and delete
 * it when the entry goes, so the caller must not delete it afterwards. The drawing reads pixels
 * through those same handles, so it has to run while the service that owns them still exists.
 */
#include "host/Branding.h"

#include <algorithm>
#include <cstdio>

#include "host/Svg.h"
#include "platform/win32/Gdi.h"

namespace idehost {

TSplashScreenServices::~TSplashScreenServices() {
  for (const TBrandingEntry& entry : entries_)
    if (entry.Bitmap) DeleteObject(entry.Bitmap);
}

void TSplashScreenServices::AddPluginBitmap(const String& Caption, HBITMAP Bitmap, bool IsUnRegistered,
                                            const String& LicenseStatus, const String& SKUName) {
  // The -1 stands where an About box entry carries its index; nothing is returned here that could
  // name the entry later.
  entries_.push_back({-1, Caption, {}, Bitmap, IsUnRegistered, LicenseStatus, SKUName});
}

TAboutBoxServices::~TAboutBoxServices() {
  for (const TBrandingEntry& entry : entries_)
    if (entry.Bitmap) DeleteObject(entry.Bitmap);
}

int32_t TAboutBoxServices::AddPluginInfo(const String& Title, const String& Description, HBITMAP Image,
                                         bool IsUnRegistered, const String& LicenseStatus,
                                         const String& SKUName, int32_t) {
  entries_.push_back({nextIndex_, Title, Description, Image, IsUnRegistered, LicenseStatus, SKUName});
  // Removing an entry does not lower the counter, so a later entry does not get the index of a
  // removed one.
  return nextIndex_++;
}

void TAboutBoxServices::RemovePluginInfo(int32_t Index) {
  auto entry = std::find_if(entries_.begin(), entries_.end(),
                            [&](const TBrandingEntry& e) { return e.Index == Index; });
  // An unknown index, or one already removed, changes nothing.
  if (entry == entries_.end()) return;
  if (entry->Bitmap) DeleteObject(entry->Bitmap);
  entries_.erase(entry);
}

std::string BitmapSize(HBITMAP Bitmap) {
  BITMAP info{};
  if (!Bitmap || !GetObjectW(Bitmap, sizeof info, &info)) return "none";
  return std::to_string(info.bmWidth) + "x" + std::to_string(info.bmHeight);
}

namespace {

std::string Colour(COLORREF colour) {
  // Room for '#', six hex digits and the closing NUL.
  char text[8];
  // A COLORREF keeps red in its lowest byte, so 0x00FF8000 gives the parts 00, 80 and ff, and the
  // text #0080ff.
  const auto part = [colour](int shift) { return static_cast<unsigned>((colour >> shift) & 0xFF); };
  std::snprintf(text, sizeof text, "#%02x%02x%02x", part(0), part(8), part(16));
  return text;
}

// The bitmap as rectangles, one for each run of a colour in a row.
std::string BitmapSvg(HBITMAP Bitmap, int x, int y) {
  const std::optional<TGdiImage> image = GetBitmapImage(Bitmap);
  if (!image) return {};
  std::string svg;
  for (LONG row = 0; row < image->Height; ++row) {
    for (LONG col = 0; col < image->Width;) {
      const COLORREF colour = image->Pixel(col, row);
      // The pixel at col matches itself, so end moves at least one past it and the loop always
      // advances. A row of red, red, blue gives rectangles of widths 2 and 1.
      LONG end = col;
      while (end < image->Width && image->Pixel(end, row) == colour) ++end;
      svg += "<rect x=\"" + std::to_string(x + col) + "\" y=\"" + std::to_string(y + row) + "\" width=\"" +
             std::to_string(end - col) + "\" height=\"1\" fill=\"" + Colour(colour) + "\"/>\n";
      col = end;
    }
  }
  return svg;
}

}  // namespace

std::string AboutBoxSvg(const std::vector<TBrandingEntry>& Entries) {
  constexpr int Width = 520, EntryHeight = 72, Top = 40;
  // An empty list gets the height of one entry, 40 + 72 + 16 = 128; two entries give 200.
  const int height = Top + EntryHeight * static_cast<int>(std::max<size_t>(Entries.size(), 1)) + 16;
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(Width) +
                    "\" height=\"" + std::to_string(height) +
                    "\" font-family=\"Tahoma, sans-serif\" font-size=\"12\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#f0f0f0\" stroke=\"#808080\"/>\n";
  svg += "<text x=\"12\" y=\"24\" font-weight=\"bold\" font-size=\"14\">Installed plug-ins</text>\n";
  int y = Top;
  for (const TBrandingEntry& entry : Entries) {
    svg += "<rect x=\"8\" y=\"" + std::to_string(y) + "\" width=\"" + std::to_string(Width - 16) +
           "\" height=\"" + std::to_string(EntryHeight - 8) + "\" fill=\"#ffffff\" stroke=\"#c0c0c0\"/>\n";
    svg += BitmapSvg(entry.Bitmap, 16, y + 8);
    const int textX = 76;
    svg += "<text x=\"" + std::to_string(textX) + "\" y=\"" + std::to_string(y + 20) +
           "\" font-weight=\"bold\" xml:space=\"preserve\">" + XmlEscaped(entry.Title) + "</text>\n";
    svg += "<text x=\"" + std::to_string(textX) + "\" y=\"" + std::to_string(y + 36) + "\">" +
           XmlEscaped(entry.Description) + "</text>\n";
    svg += "<text x=\"" + std::to_string(textX) + "\" y=\"" + std::to_string(y + 52) +
           "\" fill=\"#404040\">" + XmlEscaped(entry.LicenseStatus) + "  " + XmlEscaped(entry.SKUName) +
           "</text>\n";
    y += EntryHeight;
  }
  return svg + "</svg>\n";
}

}  // namespace idehost
