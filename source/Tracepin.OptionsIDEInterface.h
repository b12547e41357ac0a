// The handler through which the IDE's options dialog shows and stores the plug-in's settings.
#pragma once

#include "ide/ToolsAPI.h"
#include "source/Tracepin.OptionsFrame.h"

// The page "Tracepin" of the IDE's options dialog. Counted: once registered, the IDE's
// reference is its lifetime.
class TTRPNIDEOptionsHandler : public TInterfaced<INTAAddInOptions> {
  DECLARE_CLASS(TTRPNIDEOptionsHandler)
 public:
  // Holds its own reference to PluginOptions.
  explicit TTRPNIDEOptionsHandler(const ComPtr<ITRPNPluginOptions>& PluginOptions);
  ~TTRPNIDEOptionsHandler() override;

  // Creates a handler and registers it with the IDE's environment options services. Without
  // that service the handler is not kept, so it frees the reference to the options at once.
  static void AddOptionsFrameHandler(const ComPtr<ITRPNPluginOptions>& PluginOptions);
  // Unregisters the handler that AddOptionsFrameHandler made, if there is one.
  static void RemoveOptionsFrameHandler();

  String GetArea() override { return u""; }
  String GetCaption() override { return u"Tracepin"; }
  TClass GetFrameClass() override { return TframeTRPNOptions::StaticClass(); }
  // EInvalidCast when AFrame is of another class.
  void FrameCreated(TCustomFrame* AFrame) override;
  // On acceptance stores and saves what the page shows. Either way the frame is forgotten,
  // since it goes with its dialog.
  void DialogClosed(bool Accepted) override;
  bool ValidateContents() override { return true; }
  int32_t GetHelpContext() override { return 0; }
  bool IncludeInIDEInsight() override { return true; }

 private:
  // The frame of the open dialog, which owns it: the reference empties itself when the
  // frame is freed.
  TComponentReference<TframeTRPNOptions> FTRPNOptionsFrame;
  ComPtr<ITRPNPluginOptions> FTRPNPluginOptions;
};
