/*
 * Stores the splash screen and About box entries that plug-ins add, and draws the About box as
 * SVG. Both services own the bitmaps handed to them and delete each one when its entry is removed
 * or the service is destroyed. The drawing reads the entries without changing them and turns
 * bitmap pixels into coloured rectangles.
 */
#include "host/services/Branding.h"

#include <algorithm>
#include <cstdio>

#include "host/ui/Svg.h"
#include "platform/win32/Gdi.h"

namespace idehost {

namespace {

// The entries' bitmaps became the IDE's when they were added.
void DeleteBitmaps(const std::vector<TBrandingEntry>& Entries) {
  for (const TBrandingEntry& entry : Entries)
    if (entry.Bitmap) DeleteObject(entry.Bitmap);
}

}  // namespace

TSplashScreenServices::~TSplashScreenServices() {
  DeleteBitmaps(entries_);
}

void TSplashScreenServices::AddPluginBitmap(const String& Caption, HBITMAP Bitmap, bool IsUnRegistered,
                                            const String& LicenseStatus, const String& SKUName) {
  // The index stays -1 because splash entries have no removal by index.
  entries_.push_back({-1, Caption, {}, Bitmap, IsUnRegistered, LicenseStatus, SKUName});
}

TAboutBoxServices::~TAboutBoxServices() {
  DeleteBitmaps(entries_);
}

int32_t TAboutBoxServices::AddPluginInfo(const String& Title, const String& Description, HBITMAP Image,
                                         bool IsUnRegistered, const String& LicenseStatus,
                                         const String& SKUName, int32_t) {
  // Indexes are not reused: after 0, 1 and 2 are given and 1 is removed, the next is 3. A
  // plug-in's old index therefore cannot come to name another's entry.
  entries_.push_back({nextIndex_, Title, Description, Image, IsUnRegistered, LicenseStatus, SKUName});
  return nextIndex_++;
}

void TAboutBoxServices::RemovePluginInfo(int32_t Index) {
  auto entry = std::find_if(entries_.begin(), entries_.end(),
                            [&](const TBrandingEntry& e) { return e.Index == Index; });
  if (entry == entries_.end()) return;
  // Deleted before the erase, which drops the handle kept here.
  if (entry->Bitmap) DeleteObject(entry->Bitmap);
  entries_.erase(entry);
}

std::string BitmapSize(HBITMAP Bitmap) {
  BITMAP info{};
  // GetObjectW gives 0 for a handle that is no longer valid.
  if (!Bitmap || !GetObjectW(Bitmap, sizeof info, &info)) return "none";
  return std::to_string(info.bmWidth) + "x" + std::to_string(info.bmHeight);
}

namespace {

std::string Colour(COLORREF colour) {
  char text[8];
  // A COLORREF holds red in its lowest byte, so shifts 0, 8 and 16 give the order SVG wants:
  // 0x000000FF becomes "#ff0000". That is seven characters and the ending null, which fill text
  // exactly.
  const auto part = [colour](int shift) { return static_cast<unsigned>((colour >> shift) & 0xFF); };
  std::snprintf(text, sizeof text, "#%02x%02x%02x", part(0), part(8), part(16));
  return text;
}

// The bitmap as rectangles, one for each run of a colour in a row.
void DrawBitmap(TSvgWriter& Svg, HBITMAP Bitmap, int X, int Y) {
  const std::optional<TGdiImage> image = GetBitmapImage(Bitmap);
  if (!image) return;
  for (LONG row = 0; row < image->Height; ++row) {
    for (LONG col = 0; col < image->Width;) {
      // A row of red, red, blue gives two rectangles, of widths 2 and 1. The run has at least one
      // pixel, so col moves on each time.
      const COLORREF colour = image->Pixel(col, row);
      LONG end = col;
      while (end < image->Width && image->Pixel(end, row) == colour) ++end;
      Svg.Rect(X + col, Y + row, end - col, 1, Colour(colour).c_str());
      col = end;
    }
  }
}

}  // namespace

std::string AboutBoxSvg(const std::vector<TBrandingEntry>& Entries) {
  constexpr int Width = 520, EntryHeight = 72, Top = 40, TextX = 76;
  // An empty list still gets the room of one entry: 40 + 72 + 16 = 128, against 272 for three
  // entries.
  const int height = Top + EntryHeight * static_cast<int>(std::max<size_t>(Entries.size(), 1)) + 16;
  TSvgWriter svg("Tahoma, sans-serif", 12);
  svg.Rect(0, 0, Width, height, "#f0f0f0", "#808080");
  svg.Text(12, 24, u"Installed plug-ins", {.Bold = true, .FontSize = 14});
  int y = Top;
  for (const TBrandingEntry& entry : Entries) {
    svg.Rect(8, y, Width - 16, EntryHeight - 8, "#ffffff", "#c0c0c0");
    DrawBitmap(svg, entry.Bitmap, 16, y + 8);
    // Each text ends where the entry's box does.
    const TSvgRect clip{TextX, y + 1, Width - 8 - 4 - TextX, EntryHeight - 10};
    // The clip is 520 - 8 - 4 - 76 = 432 wide and ends at 508, 4 short of the box's right edge at
    // 512.
    svg.Text(TextX, y + 20, entry.Title, {.Bold = true, .Clip = clip});
    svg.Text(TextX, y + 36, entry.Description, {.Clip = clip});
    svg.Text(TextX, y + 52, entry.LicenseStatus + u"  " + entry.SKUName, {.Fill = "#404040", .Clip = clip});
    y += EntryHeight;
  }
  return svg.Finish(Width, height);
}

}  // namespace idehost
