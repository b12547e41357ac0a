#include "source/Tracepin.OptionsIDEInterface.h"

DEFINE_CLASS(TTRPNIDEOptionsHandler, TInterfacedObject)

namespace {

// Serves only RemoveOptionsFrameHandler; it counts no reference, and the handler empties it
// as it goes, so it never names a freed handler.
TTRPNIDEOptionsHandler* TRPNIDEOptionsHandler = nullptr;

}  // namespace

TTRPNIDEOptionsHandler::TTRPNIDEOptionsHandler(const ComPtr<ITRPNPluginOptions>& PluginOptions)
    : FTRPNPluginOptions(PluginOptions) {}

TTRPNIDEOptionsHandler::~TTRPNIDEOptionsHandler() {
  if (TRPNIDEOptionsHandler == this) TRPNIDEOptionsHandler = nullptr;
}

void TTRPNIDEOptionsHandler::AddOptionsFrameHandler(const ComPtr<ITRPNPluginOptions>& PluginOptions) {
  const ComPtr<INTAAddInOptions> handler(new TTRPNIDEOptionsHandler(PluginOptions));
  TRPNIDEOptionsHandler = static_cast<TTRPNIDEOptionsHandler*>(handler.get());
  if (const auto services = Supports<INTAEnvironmentOptionsServices>(BorlandIDEServices))
    services->RegisterAddInOptions(handler);
}

void TTRPNIDEOptionsHandler::RemoveOptionsFrameHandler() {
  if (!TRPNIDEOptionsHandler) return;
  if (const auto services = Supports<INTAEnvironmentOptionsServices>(BorlandIDEServices))
    services->UnregisterAddInOptions(ComPtr<INTAAddInOptions>(TRPNIDEOptionsHandler));
}

void TTRPNIDEOptionsHandler::FrameCreated(TCustomFrame* AFrame) {
  TframeTRPNOptions* frame = CheckedCast<TframeTRPNOptions>(AFrame);
  FTRPNOptionsFrame.Set(frame);
  const auto page = Supports<ITRPNOptions>(static_cast<TComponent*>(frame));
  if (!page) return;
  // Read one after the other: the order of a call's arguments is not fixed.
  const TTRPNChecks checks = FTRPNPluginOptions->GetChecksOptions();
  const String codeSiteTemplate = FTRPNPluginOptions->GetCodeSiteTemplate();
  page->ShowOptions(checks, codeSiteTemplate);
}

void TTRPNIDEOptionsHandler::DialogClosed(bool Accepted) {
  TframeTRPNOptions* frame = FTRPNOptionsFrame.Get();
  // A later dialog that creates no frame of this page must not read this one.
  FTRPNOptionsFrame.Set(nullptr);
  if (!Accepted) return;
  const auto page = Supports<ITRPNOptions>(static_cast<TComponent*>(frame));
  if (!page) return;
  TTRPNChecks checks;
  String codeSiteTemplate;
  page->ReadOptions(checks, codeSiteTemplate);
  FTRPNPluginOptions->SetCodeSiteTemplate(codeSiteTemplate);
  FTRPNPluginOptions->SetChecksOptions(checks);
  FTRPNPluginOptions->SaveSettings();
}
