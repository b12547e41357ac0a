#include "source/Tracepin.Common.h"

#include <utility>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/win32/SysInit.h"

namespace {

// The fixed file information of the named file's version resource, if it has a readable one.
bool ReadFixedFileInfo(LPCWSTR fileName, VS_FIXEDFILEINFO& info) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(fileName, &handle);
  if (size == 0) return false;
  std::vector<BYTE> block(size);
  void* value = nullptr;
  UINT length = 0;
  if (!GetFileVersionInfoW(fileName, handle, size, block.data()) ||
      !VerQueryValueW(block.data(), WideText(u"\\"), &value, &length) || length < sizeof info)
    return false;
  // Copied out because value points into block, which is freed on return.
  info = *static_cast<const VS_FIXEDFILEINFO*>(value);
  return true;
}

String LoadResourceString(UINT id) {
  // Given a buffer size of 0, LoadStringW stores a pointer to the resource text here instead of
  // copying it, hence the cast of the pointer's address.
  LPCWSTR text = nullptr;
  const int length = LoadStringW(HInstance(), id, reinterpret_cast<LPWSTR>(&text), 0);
  return length > 0 ? FromWide(text, static_cast<size_t>(length)) : String();
}

}  // namespace

// On any failure all four numbers stay 0; callers get no other sign of it.
void ReadVersionNumbers(int32_t& Major, int32_t& Minor, int32_t& Release, int32_t& Build) {
  Major = Minor = Release = Build = 0;
  WCHAR fileName[MAX_PATH];
  const DWORD length = GetModuleFileNameW(HInstance(), fileName, MAX_PATH);
  // A cut-off name would name some other file.
  if (length == 0 || length >= MAX_PATH) return;
  VS_FIXEDFILEINFO info{};
  if (!ReadFixedFileInfo(fileName, info)) return;
  // Each DWORD packs two numbers: 0x00010002 gives major 1 and minor 2.
  Major = static_cast<int32_t>(info.dwFileVersionMS >> 16);
  Minor = static_cast<int32_t>(info.dwFileVersionMS & 0xFFFF);
  Release = static_cast<int32_t>(info.dwFileVersionLS >> 16);
  Build = static_cast<int32_t>(info.dwFileVersionLS & 0xFFFF);
}

String ReleaseLetters() {
  return LoadResourceString(ReleaseLettersId);
}
String PluginTitleFormat() {
  return LoadResourceString(PluginTitleFormatId);
}
String LicenceStatusFormat() {
  return LoadResourceString(LicenceStatusFormatId);
}

String LicenceStatusText(int32_t Major, int32_t Minor, int32_t Release, int32_t Build) {
  return Format(LicenceStatusFormat(), {Major, Minor, Release, Build});
}

String SKUText(int32_t Major, int32_t Minor, int32_t Release, int32_t Build) {
  return Format(u"SKU Build %d.%d.%d.%d", {Major, Minor, Release, Build});
}

// Release is a zero-based index: with letters "ab", 1 gives "b", while 2 or a negative number
// gives an empty string.
String ReleaseLetter(int32_t Release) {
  const String letters = ReleaseLetters();
  if (Release < 0 || static_cast<size_t>(Release) >= letters.size()) return String();
  return letters.substr(static_cast<size_t>(Release), 1);
}

String PluginTitle(int32_t Major, int32_t Minor, int32_t Release, const String& AppTitle) {
  return Format(PluginTitleFormat(), {Major, Minor, ReleaseLetter(Release), AppTitle});
}

TPendingBitmap::~TPendingBitmap() {
  if (FBitmap) DeleteObject(FBitmap);
}

HBITMAP TPendingBitmap::HandOver() {
  return std::exchange(FBitmap, nullptr);
}
