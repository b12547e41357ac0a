// The IDE's splash screen and About box: the entries plug-ins add to them, with the
// bitmaps, which become the IDE's.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ide/ToolsAPI.h"

namespace idehost {

struct TBrandingEntry {
  int32_t Index = -1;  // About box only
  String Title;
  String Description;  // About box only
  HBITMAP Bitmap = nullptr;
  bool IsUnRegistered = false;
  String LicenseStatus;
  String SKUName;
};

class TSplashScreenServices : public TInterfaced<IOTASplashScreenServices> {
 public:
  ~TSplashScreenServices() override;
  void AddPluginBitmap(const String& Caption, HBITMAP Bitmap, bool IsUnRegistered,
                       const String& LicenseStatus, const String& SKUName) override;
  const std::vector<TBrandingEntry>& Entries() const { return entries_; }

 private:
  std::vector<TBrandingEntry> entries_;
};

class TAboutBoxServices : public TInterfaced<IOTAAboutBoxServices> {
 public:
  ~TAboutBoxServices() override;
  int32_t AddPluginInfo(const String& Title, const String& Description, HBITMAP Image, bool IsUnRegistered,
                        const String& LicenseStatus, const String& SKUName, int32_t Reserved) override;
  // An index that names no entry is ignored, as the IDE does.
  void RemovePluginInfo(int32_t Index) override;
  const std::vector<TBrandingEntry>& Entries() const { return entries_; }

 private:
  std::vector<TBrandingEntry> entries_;
  int32_t nextIndex_ = 0;
};

// "WxH" of a bitmap handle, or "none" for a null or dead one.
std::string BitmapSize(HBITMAP Bitmap);
// An SVG picture of the About box's plug-in entries: each bitmap beside its texts.
std::string AboutBoxSvg(const std::vector<TBrandingEntry>& Entries);

}  // namespace idehost
