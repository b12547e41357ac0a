/*
 * Gathers the version, licence text, title and picture first, then registers them as one entry if
 * the IDE offers splash-screen services.
 */
#include "source/Tracepin.SplashScreen.h"

#include "ide/ToolsAPI.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/SysInit.h"
#include "source/Tracepin.Common.h"

void AddSplashScreenEntry() {
  int32_t major = 0, minor = 0, release = 0, build = 0;
  ReadVersionNumbers(major, minor, release, build);
  TPendingBitmap bitmap(LoadBitmapW(HInstance(), WideText(u"TRPNSplashScreenBitMap24x24")));
  const String licenceStatus = LicenceStatusText(major, minor, release, build);
  const String title = PluginTitle(major, minor, release, Application->Title());
  // On this return the picture has not been handed over, so bitmap's destructor deletes it.
  if (!SplashScreenServices) return;
  const ComPtr<IOTASplashScreenServices> services = As<IOTASplashScreenServices>(SplashScreenServices);
  services->AddPluginBitmap(title, bitmap.HandOver(), false, licenceStatus, String());
}
