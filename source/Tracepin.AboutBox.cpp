/*
 * Registers the plug-in with the IDE's About box and takes it out again. Adding gathers the
 * version numbers, builds the texts from them and passes these with a bitmap to the service; the
 * index it returns is kept in AboutBoxIndex, which removal needs.
 */
#include "source/Tracepin.AboutBox.h"

#include "ide/ToolsAPI.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/SysInit.h"
#include "source/Tracepin.Common.h"

int32_t AboutBoxIndex = -1;

namespace {

const String AboutBoxDescription = u"An IDE plug-in to added CodeSite debugging via Breakpoints.";

}  // namespace

void AddAboutBoxEntry() {
  int32_t major = 0, minor = 0, release = 0, build = 0;
  ReadVersionNumbers(major, minor, release, build);
  // Owns the bitmap until HandOver, so the early return below still frees it.
  TPendingBitmap bitmap(LoadBitmapW(HInstance(), WideText(u"TRPNSplashScreenBitMap48x48")));
  const String licenceStatus = LicenceStatusText(major, minor, release, build);
  const String sku = SKUText(major, minor, release, build);
  const String title = PluginTitle(major, minor, release, Application->Title());
  if (!BorlandIDEServices) return;
  const ComPtr<IOTAAboutBoxServices> services = As<IOTAAboutBoxServices>(BorlandIDEServices);
  AboutBoxIndex =
      services->AddPluginInfo(title, AboutBoxDescription, bitmap.HandOver(), false, licenceStatus, sku, 0);
}

void RemoveAboutBoxEntry() {
  if (AboutBoxIndex <= -1) return;
  // Without services the entry went with the IDE's About box.
  if (const ComPtr<IOTAAboutBoxServices> services = As<IOTAAboutBoxServices>(BorlandIDEServices))
    services->RemovePluginInfo(AboutBoxIndex);
  // Back to -1, so a second removal does nothing.
  AboutBoxIndex = -1;
}
