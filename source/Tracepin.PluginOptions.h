// The plug-in's settings, kept in the current user's registry.
#pragma once

#include "source/Tracepin.Interfaces.h"

inline constexpr char16_t DefaultCodeSiteTemplate[] = u"CodeSite.Send('%s', %s)";
inline constexpr char16_t TracepinRegistryKey[] = u"Software\\Corvane\\Tracepin\\";
inline constexpr char16_t SetupSection[] = u"Setup";
inline constexpr char16_t CodeSiteMsgValue[] = u"CodeSiteMsg";
inline constexpr char16_t OptionsValue[] = u"Options";

// Registry errors pass to the caller of the constructor, LoadSettings and SaveSettings.
class TTRPNPluginOptions : public TInterfaced<ITRPNPluginOptions> {
  DECLARE_CLASS(TTRPNPluginOptions)
 public:
  // Starts from the defaults, then loads what is stored.
  TTRPNPluginOptions();

  String GetCodeSiteTemplate() override { return FCodeSiteTemplate; }
  void SetCodeSiteTemplate(const String& Value) override { FCodeSiteTemplate = Value; }
  TTRPNChecks GetChecksOptions() override { return FChecksOptions; }
  void SetChecksOptions(TTRPNChecks Value) override { FChecksOptions = Value; }
  void LoadSettings() override;
  void SaveSettings() override;

 private:
  TTRPNChecks FChecksOptions;
  String FCodeSiteTemplate;
};
