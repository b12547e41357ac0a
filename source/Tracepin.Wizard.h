// The wizard the IDE holds for the plug-in's lifetime, and its editor command.
#pragma once

#include "ide/ToolsAPI.h"
#include "source/Tracepin.Interfaces.h"

inline constexpr char16_t NoIdentifierMessage[] = u"There is no identifier at the cursor position!";

// The template with every "%s" (case-sensitive) replaced by Text, left to right; the
// inserted text is never searched again.
String ExpandCodeSiteTemplate(const String& Template, const String& Text);

class TTRPNWizard : public TInterfaced<IOTAWizard> {
  DECLARE_CLASS(TTRPNWizard)
 public:
  // Creates the options object, which loads the stored settings.
  TTRPNWizard();

  void AfterSave() override {}
  void BeforeSave() override {}
  void Destroyed() override {}
  void Modified() override {}
  String GetIDString() override { return u"Corvane Labs.Voskel.Tracepin"; }
  String GetName() override { return u"Tracepin"; }
  TWizardState GetState() override { return {TWizardStateE::wsEnabled}; }
  void Execute() override {}

  // The editor command: a logging breakpoint on the top view's cursor line for the text
  // under the cursor. Sender is not used.
  void TracepinMenuClick(TObject* Sender);

 private:
  ComPtr<ITRPNPluginOptions> FPluginOptions;
};
