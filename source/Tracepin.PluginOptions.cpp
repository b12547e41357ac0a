/*
 * Copies the template and the check set between the object's fields and two registry values; a
 * changed field is stored only when SaveSettings runs.
 */
#include "source/Tracepin.PluginOptions.h"

#include "platform/rtl/Registry.h"

DEFINE_CLASS(TTRPNPluginOptions, TInterfacedObject)

TTRPNPluginOptions::TTRPNPluginOptions()
    : FChecksOptions(DefaultChecks), FCodeSiteTemplate(DefaultCodeSiteTemplate) {
  // Both fields must be set by now: LoadSettings passes them as the fallback for values not
  // stored.
  LoadSettings();
}

void TTRPNPluginOptions::LoadSettings() {
  TRegIniFile iniFile(TracepinRegistryKey);
  FCodeSiteTemplate = iniFile.ReadString(SetupSection, CodeSiteMsgValue, FCodeSiteTemplate);
  // Only the low byte is the set; bits above it are dropped.
  FChecksOptions = TTRPNChecks::FromByte(
      static_cast<uint8_t>(iniFile.ReadInteger(SetupSection, OptionsValue, FChecksOptions.Byte())));
}

void TTRPNPluginOptions::SaveSettings() {
  TRegIniFile iniFile(TracepinRegistryKey);
  iniFile.WriteString(SetupSection, CodeSiteMsgValue, FCodeSiteTemplate);
  // The default set, checks 0 to 4, is written as 31.
  iniFile.WriteInteger(SetupSection, OptionsValue, FChecksOptions.Byte());
}
