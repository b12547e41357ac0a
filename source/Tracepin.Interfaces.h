// The plug-in's own interfaces: its options object, and the options page as the handler
// sees it.
#pragma once

#include "source/Tracepin.Types.h"

// The template and the check set, loaded from and saved to the user's registry.
struct ITRPNPluginOptions : IInterface {
  static constexpr TGUID IID = StringToGUID("{C0C072B8-4F4C-4EE1-938A-333FF7BCE881}");
  using Base = IInterface;
  virtual String GetCodeSiteTemplate() = 0;
  virtual void SetCodeSiteTemplate(const String& Value) = 0;
  virtual TTRPNChecks GetChecksOptions() = 0;
  virtual void SetChecksOptions(TTRPNChecks Value) = 0;
  virtual void LoadSettings() = 0;
  virtual void SaveSettings() = 0;

  String CodeSiteTemplate() { return GetCodeSiteTemplate(); }
  TTRPNChecks ChecksOptions() { return GetChecksOptions(); }
};

// The options frame; its references do not count (the dialog owns the frame).
struct ITRPNOptions : IInterface {
  static constexpr TGUID IID = StringToGUID("{2C30AC8E-9C54-4544-A6AD-394DA361341F}");
  using Base = IInterface;
  virtual void ShowOptions(TTRPNChecks Checks, const String& Template) = 0;
  virtual void ReadOptions(TTRPNChecks& Checks, String& Template) = 0;
};
