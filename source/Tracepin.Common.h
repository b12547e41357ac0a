// The plug-in's version numbers, read from its own version resource, its resource strings
// and the texts its splash-screen and About-box entries show.
#pragma once

#include <cstdint>

#include "platform/rtl/System.h"
#include "platform/winapi/Windows.h"

inline constexpr UINT ReleaseLettersId = 65520;
inline constexpr UINT PluginTitleFormatId = 65521;
inline constexpr UINT LicenceStatusFormatId = 65522;

// The file version of the plug-in library's version resource; all four 0 when it has none
// or it cannot be read.
void ReadVersionNumbers(int32_t& Major, int32_t& Minor, int32_t& Release, int32_t& Build);

// Resource strings of the plug-in's own module.
String ReleaseLetters();
String PluginTitleFormat();
String LicenceStatusFormat();

String LicenceStatusText(int32_t Major, int32_t Minor, int32_t Release, int32_t Build);
String SKUText(int32_t Major, int32_t Minor, int32_t Release, int32_t Build);
// One letter of ReleaseLetters for the release (0 a space, 1 to 26 "a" to "z"); empty past them.
String ReleaseLetter(int32_t Release);
// The entries' title, as "Tracepin 1.1a for <AppTitle>".
String PluginTitle(int32_t Major, int32_t Minor, int32_t Release, const String& AppTitle);

// A bitmap handle that is deleted when it goes out of scope, unless handed to the IDE.
class TPendingBitmap {
 public:
  explicit TPendingBitmap(HBITMAP Bitmap) : FBitmap(Bitmap) {}
  ~TPendingBitmap();
  TPendingBitmap(const TPendingBitmap&) = delete;
  TPendingBitmap& operator=(const TPendingBitmap&) = delete;

  // The handle, now the receiver's to free.
  HBITMAP HandOver();

 private:
  HBITMAP FBitmap;
};
